// Windows functions without an import table: the game's own import slots, the
// table of functions found in the loaded system modules, and what is built on
// them (memory regions, code patches, sleep).
#pragma once

#include <array>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel-rt/host/link.h"

namespace ormel {

namespace win {

inline constexpr u32 kInvalidFileAttributes = 0xFFFFFFFF;
inline constexpr u32 kFileAttributeDirectory = 0x10;
inline constexpr u32 kFileAttributeNormal = 0x80;
inline constexpr u32 kGenericRead = 0x80000000;
inline constexpr u32 kGenericWrite = 0x40000000;
inline constexpr u32 kCreateNew = 1;
inline constexpr u32 kCreateAlways = 2;
inline constexpr u32 kOpenExisting = 3;
inline constexpr u32 kMoveFileReplaceExisting = 1;
inline constexpr u32 kMoveFileWriteThrough = 8;
inline constexpr u32 kMemCommit = 0x1000;
inline constexpr u32 kMemReserve = 0x2000;
inline constexpr u32 kPageReadWrite = 0x04;
inline constexpr u32 kPageExecuteReadWrite = 0x40;
inline constexpr u32 kPageGuard = 0x100;
// Protection bits that allow writing: read-write, write-copy and their executable forms.
inline constexpr u32 kPageWritableMask = 0xCC;
// Protection bits that allow running code: execute, execute-read, -read-write, -write-copy.
inline constexpr u32 kPageExecutableMask = 0xF0;

struct FindDataW {
    u32 attributes;
    u32 creation_time[2];
    u32 last_access_time[2];
    u32 last_write_time[2];
    u32 size_high;
    u32 size_low;
    u32 reserved0;
    u32 reserved1;
    char16_t file_name[260];
    char16_t alternate_file_name[14];
};
static_assert(offsetof(FindDataW, size_high) == 28);
static_assert(offsetof(FindDataW, file_name) == 44);
static_assert(sizeof(FindDataW) == 592);

struct MemoryBasicInformation {
    u64 base_address;
    u64 allocation_base;
    u32 allocation_protect;
    u16 partition_id;
    u16 padding0;
    u64 region_size;
    u32 state;
    u32 protect;
    u32 type;
    u32 padding1;
};
static_assert(offsetof(MemoryBasicInformation, region_size) == 24);
static_assert(offsetof(MemoryBasicInformation, state) == 32);
static_assert(offsetof(MemoryBasicInformation, protect) == 36);
static_assert(sizeof(MemoryBasicInformation) == 48);

// From the game's import table.
using GetFileAttributesWFn = u32(ORMEL_MSABI*)(const char16_t* path);
using CreateDirectoryWFn = i32(ORMEL_MSABI*)(const char16_t* path, void* security);
using DeleteFileWFn = i32(ORMEL_MSABI*)(const char16_t* path);
using MoveFileExWFn = i32(ORMEL_MSABI*)(const char16_t* from, const char16_t* to, u32 flags);
using FindFirstFileWFn = void*(ORMEL_MSABI*)(const char16_t* pattern, FindDataW* data);
using FindNextFileWFn = i32(ORMEL_MSABI*)(void* find, FindDataW* data);
using FindCloseFn = i32(ORMEL_MSABI*)(void* find);
using VirtualAllocFn = void*(ORMEL_MSABI*)(void* address, u64 size, u32 type, u32 protect);
using VirtualQueryExFn = u64(ORMEL_MSABI*)(void* process, const void* address, MemoryBasicInformation* info, u64 length);
using GetCurrentProcessFn = void*(ORMEL_MSABI*)();
using LoadLibraryExWFn = void*(ORMEL_MSABI*)(const char16_t* name, void* file, u32 flags);
using LoadLibraryExAFn = void*(ORMEL_MSABI*)(const char* name, void* file, u32 flags);

// From the export tables of kernelbase.dll, kernel32.dll and user32.dll.
using VirtualFreeFn = i32(ORMEL_MSABI*)(void* address, u64 size, u32 type);
using VirtualProtectFn = i32(ORMEL_MSABI*)(void* address, u64 size, u32 protect, u32* old_protect);
using FlushInstructionCacheFn = i32(ORMEL_MSABI*)(void* process, const void* address, u64 size);
using GetCurrentProcessIdFn = u32(ORMEL_MSABI*)();
using GetEnvironmentVariableWFn = u32(ORMEL_MSABI*)(const char16_t* name, char16_t* buffer, u32 capacity);
using GetAsyncKeyStateFn = i16(ORMEL_MSABI*)(i32 vk);
using GetForegroundWindowFn = void*(ORMEL_MSABI*)();
using GetWindowThreadProcessIdFn = u32(ORMEL_MSABI*)(void* window, u32* process_id);
using GetWindowLongPtrWFn = i64(ORMEL_MSABI*)(void* window, i32 index);
using SetWindowLongPtrWFn = i64(ORMEL_MSABI*)(void* window, i32 index, i64 value);
using WindowProcFn = i64(ORMEL_MSABI*)(void* window, u32 message, u64 wparam, i64 lparam);
using CallWindowProcWFn = i64(ORMEL_MSABI*)(WindowProcFn previous, void* window, u32 message, u64 wparam, i64 lparam);
using SleepFn = void(ORMEL_MSABI*)(u32 ms);
using CreateFileWFn = HostCreateFileWFn;
using CreateFileMappingWFn = void*(ORMEL_MSABI*)(void* file, void* security, u32 protect, u32 size_high, u32 size_low,
                                                 const char16_t* name);
using MapViewOfFileFn = void*(ORMEL_MSABI*)(void* mapping, u32 access, u32 offset_high, u32 offset_low, u64 bytes);
using UnmapViewOfFileFn = i32(ORMEL_MSABI*)(const void* view);
using CloseHandleFn = i32(ORMEL_MSABI*)(void* handle);
using LoadLibraryWFn = void*(ORMEL_MSABI*)(const char16_t* name);

} // namespace win

// --- the game's import slots -------------------------------------------------

// The function behind the game's import slot, or null. Needs the link block
// linked; the answer (found or not) is cached for the life of the process, but
// nothing is cached while the block is not linked.
void* game_import(GameImport which);
// By function name (one of the twelve names, exact bytes).
void* game_import(std::string_view name);

template <typename Fn>
Fn game_function(GameImport which) {
    return reinterpret_cast<Fn>(game_import(which));
}

// --- functions found in the loaded system modules ---------------------------

struct Win32Table {
    win::VirtualAllocFn virtual_alloc;
    win::VirtualFreeFn virtual_free;
    win::VirtualProtectFn virtual_protect;
    win::FlushInstructionCacheFn flush_instruction_cache;
    win::GetCurrentProcessFn get_current_process;
    win::GetCurrentProcessIdFn get_current_process_id;
    win::GetEnvironmentVariableWFn get_environment_variable;
    win::GetAsyncKeyStateFn get_async_key_state;
    win::GetForegroundWindowFn get_foreground_window;
    win::GetWindowThreadProcessIdFn get_window_thread_process_id;
    win::GetWindowLongPtrWFn get_window_long_ptr;
    win::SetWindowLongPtrWFn set_window_long_ptr;
    win::CallWindowProcWFn call_window_proc;
};

// Built once, from kernelbase.dll (else kernel32.dll) and user32.dll, which must
// already be loaded; all thirteen functions or none, for the rest of the process.
// Null while the link block is not linked (then nothing is decided yet).
const Win32Table* win32_table();

// One function of kernel32.dll, looked up anew (null when the module or the
// function is missing, or the block is not linked).
void* kernel32_function(std::string_view name);

// Sleeps through kernel32's Sleep; does nothing when it cannot be found.
void sleep_ms(u32 ms);

// --- memory ------------------------------------------------------------------

enum class RegionState : u8 { NotCommitted = 0, Committed = 1, Unknown = 2 };

struct MemoryRegion {
    u64 base = 0;
    u64 size = 0;
    u32 protection = 0;
    RegionState state = RegionState::Unknown;
};

// What the game's VirtualQueryEx says of the region holding `address`; Unknown
// when the query is unavailable or fails.
MemoryRegion memory_region(const void* address);

// Committed, without a guard page, and writable / executable.
bool region_writable(const MemoryRegion& r);
bool region_executable(const MemoryRegion& r);

using PatchBytes = std::array<u8, 8>;
enum class PatchDirection : u8 { Restore = 0, Install = 1 };
enum class PatchOutcome : u8 { Changed, AlreadyInPlace };

// Replaces the 8 bytes at image_base + offset: Install expects `a` and writes `b`,
// Restore expects `b` and writes `a`. Errors carry the texts the log shows.
Result<PatchOutcome> patch_bytes(u64 image_base, u64 offset, const PatchBytes& a, const PatchBytes& b,
                                 PatchDirection direction);

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Forgets every cached import slot and the Windows function table.
void reset_win32_cells();
} // namespace testing_only
#endif

} // namespace ormel
