// The host's function cells, one per link-block field, and pointing a block at them.
// Both stand-in hosts (native and Windows) fill the block this way.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ormel-rt/host/link.h"
#include "standin/host/host_options.h"

namespace standin {

struct HostCells {
    ormel::HostAllocFn alloc;
    ormel::HostFreeFn free;
    ormel::HostReallocFn realloc;
    ormel::HostStopFn stop;
    ormel::HostMemcpyFn memcpy;
    ormel::HostMemcpyFn memmove;
    ormel::HostMemsetFn memset;
    ormel::HostMemcmpFn memcmp;
    void* frame_handler;
    ormel::HostCreateThreadFn create_thread;
    ormel::HostThreadIdFn thread_id;
    ormel::HostSleepFn sleep;
    ormel::HostLockFn lock;
    ormel::HostLockFn unlock;
    ormel::HostQpcFn query_counter;
    ormel::HostQpcFn query_frequency;
    ormel::HostDebugOutFn debug_out;
    ormel::HostCreateFileWFn create_file;
    ormel::HostReadFileFn read_file;
    ormel::HostWriteFileFn write_file;
    ormel::HostHandleFn flush_file;
    ormel::HostHandleFn close_handle;
    ormel::HostModuleFileNameFn module_file_name;
};

// Every function field of the block takes the address of its cell; the embedded
// settings field takes `settings` (cut to leave its terminating NUL).
inline void point_block_at_cells(ormel::LinkBlock& b, HostCells& c, std::string_view settings) {
    b.alloc = &c.alloc;
    b.free = &c.free;
    b.realloc = &c.realloc;
    b.stop = &c.stop;
    b.memcpy = &c.memcpy;
    b.memmove = &c.memmove;
    b.memset = &c.memset;
    b.memcmp = &c.memcmp;
    b.frame_handler = &c.frame_handler;
    b.create_thread = &c.create_thread;
    b.thread_id = &c.thread_id;
    b.sleep = &c.sleep;
    b.lock = &c.lock;
    b.unlock = &c.unlock;
    b.query_counter = &c.query_counter;
    b.query_frequency = &c.query_frequency;
    b.debug_out = &c.debug_out;
    b.create_file = &c.create_file;
    b.read_file = &c.read_file;
    b.write_file = &c.write_file;
    b.flush_file = &c.flush_file;
    b.close_handle = &c.close_handle;
    b.module_file_name = &c.module_file_name;
    std::memset(b.embedded_settings, 0, sizeof b.embedded_settings);
    std::memcpy(b.embedded_settings, settings.data(), std::min(settings.size(), sizeof b.embedded_settings - 1));
}

// Fills the block as the family host does: the cells, the game's time stamp, the mod slot
// (count in the high half, index in the low), the embedded settings, no image base yet,
// and the game's handler that the hook continues into.
inline void fill_link_block(ormel::LinkBlock& b, HostCells& c, const HostOptions& options, ormel::u64 continuation) {
    b.image_base = 0;
    b.hook_continuation = continuation;
    b.game_timestamp = options.game_timestamp;
    b.mod_slot = (options.mod_count << 16) | (options.mod_index & 0xFFFF);
    point_block_at_cells(b, c, options.embedded_settings);
    b.filled = 1;
}

// The performance counter of a virtual clock `micros` after its start, at `frequency`.
inline ormel::i64 virtual_counter(ormel::u64 micros, ormel::i64 frequency) {
    return static_cast<ormel::i64>(static_cast<__int128>(micros) * frequency / 1000000);
}

} // namespace standin
