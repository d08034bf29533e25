// Fixed-width names and the calling-convention marker used across the library.
#pragma once

#include <cstddef>
#include <cstdint>

// Test seams (resets to the state at load, the registration override, the tick
// counter) exist in every build but the shipped DLL, which defines
// ORMEL_FREESTANDING_DLL. The DLL's shape check fails when one slips into it.
#if defined(ORMEL_FREESTANDING_DLL)
#define ORMEL_TEST_SEAMS 0
#else
#define ORMEL_TEST_SEAMS 1
#endif

namespace ormel {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using usize = std::size_t;

} // namespace ormel

// Every function pointer into the host, the game or Windows uses the Microsoft x64
// convention, in both builds, so native tests exercise the very calls the DLL makes.
#if defined(_WIN32)
#define ORMEL_MSABI
#else
#define ORMEL_MSABI __attribute__((ms_abi))
#endif

// Symbols shared with the assembly stubs and the exports.
#if defined(_WIN32)
#define ORMEL_EXPORT extern "C" __declspec(dllexport)
#else
#define ORMEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif
