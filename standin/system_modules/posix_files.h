// Windows paths of the stand-in game mapped to POSIX files (through the native
// host's game folder), shared by the stand-in system modules and the game imports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace standin::posix_win {

// The POSIX path of a Windows path, or none when no host is installed or the path
// lies outside the stand-in game folder.
std::optional<std::string> native_path(const char16_t* windows_path);

// CreateFileW's access and disposition on open(2); -1 on failure.
int open_file(const std::string& path, std::uint32_t access, std::uint32_t disposition);

} // namespace standin::posix_win
