// The host link block and the game table: the binary contract with the host program.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// Host function types. The host stores each function in a cell of its own and
// puts the cell's address into the block, so every call loads the cell first.
using HostAllocFn = void*(ORMEL_MSABI*)(u64 size);
using HostFreeFn = void(ORMEL_MSABI*)(void* ptr);
using HostReallocFn = void*(ORMEL_MSABI*)(void* ptr, u64 size);
using HostStopFn = void(ORMEL_MSABI*)();
using HostMemcpyFn = void*(ORMEL_MSABI*)(void* dst, const void* src, u64 len);
using HostMemsetFn = void*(ORMEL_MSABI*)(void* dst, int byte, u64 len);
using HostMemcmpFn = int(ORMEL_MSABI*)(const void* a, const void* b, u64 len);
using HostThreadStartFn = u32(ORMEL_MSABI*)(void* param);
using HostCreateThreadFn = void*(ORMEL_MSABI*)(void* attributes, u64 stack_size, HostThreadStartFn start, void* param,
                                               u32 flags, u32* id_out);
using HostThreadIdFn = u32(ORMEL_MSABI*)();
using HostSleepFn = void(ORMEL_MSABI*)(u32 ms);
using HostLockFn = void(ORMEL_MSABI*)(u64* word);
using HostQpcFn = i32(ORMEL_MSABI*)(i64* out);
using HostDebugOutFn = void(ORMEL_MSABI*)(const char* text);
using HostCreateFileWFn = void*(ORMEL_MSABI*)(const char16_t* path, u32 access, u32 share, void* security,
                                              u32 disposition, u32 attributes, void* template_file);
using HostReadFileFn = i32(ORMEL_MSABI*)(void* handle, void* buffer, u32 len, u32* done, void* overlapped);
using HostWriteFileFn = i32(ORMEL_MSABI*)(void* handle, const void* buffer, u32 len, u32* done, void* overlapped);
using HostHandleFn = i32(ORMEL_MSABI*)(void* handle);
using HostModuleFileNameFn = u32(ORMEL_MSABI*)(void* module, char16_t* buffer, u32 capacity);

inline constexpr char kLinkMagic[8] = {'O', 'R', 'M', 'L', 'L', 'N', 'K', '1'};
inline constexpr u32 kLinkVersion = 2;
inline constexpr usize kEmbeddedSettingsSize = 4096;

struct alignas(4096) LinkBlock {
    char magic[8];
    u32 version;
    u32 filled;
    u64 image_base;
    u64 hook_continuation;
    u64 host_reserved;
    u32 game_timestamp;
    u32 mod_slot; // (framework mod count << 16) | this mod's index
    HostAllocFn* alloc;
    HostFreeFn* free;
    HostReallocFn* realloc;
    HostStopFn* stop;
    HostMemcpyFn* memcpy;
    HostMemcpyFn* memmove;
    HostMemsetFn* memset;
    HostMemcmpFn* memcmp;
    void** frame_handler;
    HostCreateThreadFn* create_thread;
    HostThreadIdFn* thread_id;
    HostSleepFn* sleep;
    HostLockFn* lock;
    HostLockFn* unlock;
    HostQpcFn* query_counter;
    HostQpcFn* query_frequency;
    HostDebugOutFn* debug_out;
    HostCreateFileWFn* create_file;
    HostReadFileFn* read_file;
    HostWriteFileFn* write_file;
    HostHandleFn* flush_file;
    HostHandleFn* close_handle;
    HostModuleFileNameFn* module_file_name;
    char embedded_settings[kEmbeddedSettingsSize];

    u16 mod_count() const { return static_cast<u16>(mod_slot >> 16); }
    u16 mod_index() const { return static_cast<u16>(mod_slot & 0xFFFF); }
};

static_assert(offsetof(LinkBlock, magic) == 0x000);
static_assert(offsetof(LinkBlock, version) == 0x008);
static_assert(offsetof(LinkBlock, filled) == 0x00C);
static_assert(offsetof(LinkBlock, image_base) == 0x010);
static_assert(offsetof(LinkBlock, hook_continuation) == 0x018);
static_assert(offsetof(LinkBlock, host_reserved) == 0x020);
static_assert(offsetof(LinkBlock, game_timestamp) == 0x028);
static_assert(offsetof(LinkBlock, mod_slot) == 0x02C);
static_assert(offsetof(LinkBlock, alloc) == 0x030);
static_assert(offsetof(LinkBlock, free) == 0x038);
static_assert(offsetof(LinkBlock, realloc) == 0x040);
static_assert(offsetof(LinkBlock, stop) == 0x048);
static_assert(offsetof(LinkBlock, memcpy) == 0x050);
static_assert(offsetof(LinkBlock, memmove) == 0x058);
static_assert(offsetof(LinkBlock, memset) == 0x060);
static_assert(offsetof(LinkBlock, memcmp) == 0x068);
static_assert(offsetof(LinkBlock, frame_handler) == 0x070);
static_assert(offsetof(LinkBlock, create_thread) == 0x078);
static_assert(offsetof(LinkBlock, thread_id) == 0x080);
static_assert(offsetof(LinkBlock, sleep) == 0x088);
static_assert(offsetof(LinkBlock, lock) == 0x090);
static_assert(offsetof(LinkBlock, unlock) == 0x098);
static_assert(offsetof(LinkBlock, query_counter) == 0x0A0);
static_assert(offsetof(LinkBlock, query_frequency) == 0x0A8);
static_assert(offsetof(LinkBlock, debug_out) == 0x0B0);
static_assert(offsetof(LinkBlock, create_file) == 0x0B8);
static_assert(offsetof(LinkBlock, read_file) == 0x0C0);
static_assert(offsetof(LinkBlock, write_file) == 0x0C8);
static_assert(offsetof(LinkBlock, flush_file) == 0x0D0);
static_assert(offsetof(LinkBlock, close_handle) == 0x0D8);
static_assert(offsetof(LinkBlock, module_file_name) == 0x0E0);
static_assert(offsetof(LinkBlock, embedded_settings) == 0x0E8);
static_assert(offsetof(LinkBlock, embedded_settings) + kEmbeddedSettingsSize == 0x10E8);
static_assert(alignof(LinkBlock) == 4096);

inline constexpr char kGameTableMagic[8] = {'O', 'R', 'M', 'L', 'G', 'T', 'B', '1'};
inline constexpr u32 kGameTableVersion = 1;

// Import slots the game table may name, in the table's order.
enum class GameImport : u32 {
    GetFileAttributesW,
    CreateDirectoryW,
    DeleteFileW,
    MoveFileExW,
    FindFirstFileW,
    FindNextFileW,
    FindClose,
    VirtualAlloc,
    VirtualQueryEx,
    GetCurrentProcess,
    LoadLibraryExW,
    LoadLibraryExA,
    Count
};

struct GameTable {
    char magic[8];
    u32 version;
    u8 host_reserved0[0x0C];
    u32 code_start_rva;
    u32 code_end_rva;
    u32 exception_table_rva;
    u32 exception_entry_count;
    u8 host_reserved1[0xE4 - 0x28];
    u32 import_slot_rva[static_cast<u32>(GameImport::Count)];
};

static_assert(offsetof(GameTable, version) == 0x08);
static_assert(offsetof(GameTable, code_start_rva) == 0x18);
static_assert(offsetof(GameTable, code_end_rva) == 0x1C);
static_assert(offsetof(GameTable, exception_table_rva) == 0x20);
static_assert(offsetof(GameTable, exception_entry_count) == 0x24);
static_assert(offsetof(GameTable, import_slot_rva) == 0xE4);
static_assert(sizeof(GameTable) == 0x114);

// True when the record carries the game table's magic and version.
bool game_table_acceptable(const GameTable* table);

// The accepted game table, or null.
const GameTable* game_table();

// Takes the exported slot's record when it is acceptable; an unacceptable one
// never clears a table accepted earlier.
void accept_game_table_slot();

// The exported block and the link pointer (null until start-up first runs).
LinkBlock& link_block_storage();
LinkBlock* link();
void set_link_pointer();

// Linked: the link pointer is set, the magic matches and the host marked the block filled.
bool link_ready();

} // namespace ormel

extern "C" {
extern ormel::LinkBlock ORMEL_LINK;
extern const ormel::GameTable* volatile ORMEL_GAME_TABLE;
}
