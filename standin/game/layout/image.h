// Where the stand-in puts what the game build does not place: its PE headers, its
// own code (stand-in-only methods, handlers found by hash), the host's section and
// the heap that holds pools, objects and records.
#pragma once

#include <cstdint>

namespace standin::layout {

inline constexpr std::uint32_t kNtHeaderRva = 0x80;
inline constexpr std::uint32_t kPrivateCodeRva = 0x05F00000;
inline constexpr std::uint32_t kPrivateCodeEnd = 0x05F40000;
inline constexpr std::uint32_t kHostSectionRva = 0x05F50000; // ".ormel", executable
inline constexpr std::uint32_t kHostSectionSize = 0x1000;
inline constexpr std::uint32_t kHeapRva = 0x0B000000; // pools, objects and records
inline constexpr std::uint32_t kHeapEnd = 0x0C000000;

} // namespace standin::layout
