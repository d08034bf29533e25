// Calls into the host through the link block's function cells.
#pragma once

#include "ormel-rt/host/link.h"

namespace ormel::host {

// The cells are read on every call: the host may fill the block after load.
inline void* alloc(u64 size) { return (*ORMEL_LINK.alloc)(size); }
inline void free(void* p) { (*ORMEL_LINK.free)(p); }
inline void* realloc(void* p, u64 size) { return (*ORMEL_LINK.realloc)(p, size); }
inline u32 thread_id() { return (*ORMEL_LINK.thread_id)(); }
inline void sleep_ms(u32 ms) { (*ORMEL_LINK.sleep)(ms); }
inline void lock(u64* word) { (*ORMEL_LINK.lock)(word); }
inline void unlock(u64* word) { (*ORMEL_LINK.unlock)(word); }
inline void debug_out(const char* text) { (*ORMEL_LINK.debug_out)(text); }
inline int memcmp(const void* a, const void* b, u64 len) { return (*ORMEL_LINK.memcmp)(a, b, len); }

// True when the block names the cell and the cell holds a function.
template <typename Fn>
inline bool has(Fn* cell) {
    return cell != nullptr && *cell != nullptr;
}

// Scoped host lock on an 8-byte word.
class LockGuard {
public:
    explicit LockGuard(u64* word) : word_(word) { lock(word_); }
    ~LockGuard() { unlock(word_); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    u64* word_;
};

} // namespace ormel::host
