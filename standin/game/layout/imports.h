// The stand-in game's own description of its import slots: where the game's loader
// leaves the addresses of the Windows functions it imports, and the time stamp that
// names the build. Kept apart from the library's table so that a test can compare
// the two entry by entry.
#pragma once

#include <array>
#include <cstdint>

namespace standin::layout::imports {

inline constexpr std::uint32_t kTimeStamp = 0x6af783d4;

inline constexpr std::array<std::uint32_t, 12> kSlots = {
    0x6793950, // GetFileAttributesW
    0x67938F8, // CreateDirectoryW
    0x6793908, // DeleteFileW
    0x6793D88, // MoveFileExW
    0x6793920, // FindFirstFileW
    0x6793928, // FindNextFileW
    0x6793918, // FindClose
    0x6793A68, // VirtualAlloc
    0x6793A78, // VirtualQueryEx
    0x67934A8, // GetCurrentProcess
    0x6793540, // LoadLibraryExW
    0x6793538, // LoadLibraryExA
};

} // namespace standin::layout::imports
