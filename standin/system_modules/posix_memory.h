// Windows memory functions on mmap/mprotect, shared by the stand-in system modules
// and the stand-in game's import slots. Regions are read back from /proc/self/maps,
// so what they report is what the process really has mapped.
#pragma once

#include <cstdint>

#include "ormel-rt/windows/win32.h"

namespace standin::posix_win {

void* virtual_alloc(void* address, std::uint64_t size, std::uint32_t type, std::uint32_t protect);
std::int32_t virtual_free(void* address, std::uint64_t size, std::uint32_t type);
std::int32_t virtual_protect(void* address, std::uint64_t size, std::uint32_t protect, std::uint32_t* old_protect);
// Fills `info` for the page holding `address`; answers the bytes written (0 on failure).
std::uint64_t virtual_query(const void* address, ormel::win::MemoryBasicInformation* info, std::uint64_t length);

} // namespace standin::posix_win
