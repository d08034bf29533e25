/*
 * Every block comes from the host's allocator, and align decides its layout. mem_free and
 * mem_realloc must get the align the block was allocated with, because it alone tells them whether
 * a host pointer is stored before the block.
 */
#include "ormel-rt/memory.h"

#include "ormel-rt/fatal.h"
#include "ormel-rt/host/host.h"

#include <cstring>

namespace ormel {

namespace {
constexpr u64 kHostAlignment = 16;

[[noreturn]] void refused(u64 size) { ORMEL_FATAL("memory allocation of {} bytes failed", size); }
} // namespace

void* mem_alloc(u64 size, u64 align) {
    if (align <= kHostAlignment) {
        void* p = host::alloc(size);
        if (!p)
            refused(size);
        return p;
    }
    u64 total = 0;
    if (__builtin_add_overflow(size, align + 8, &total))
        refused(size);
    void* raw = host::alloc(total);
    if (!raw)
        refused(total);
    // The result lies 8 to align + 7 bytes past raw, leaving room for the stored pointer and size
    // bytes after it. With align 32, raw 0x1010 gives 0x1020.
    u64 addr = (reinterpret_cast<u64>(raw) + align + 7) & ~(align - 1);
    reinterpret_cast<void**>(addr)[-1] = raw;
    return reinterpret_cast<void*>(addr);
}

void mem_free(void* p, u64 align) {
    if (!p)
        return;
    if (align <= kHostAlignment) {
        host::free(p);
        return;
    }
    host::free(static_cast<void**>(p)[-1]);
}

void* mem_realloc(void* p, u64 old_size, u64 new_size, u64 align) {
    if (align <= kHostAlignment) {
        void* q = host::realloc(p, new_size);
        if (!q)
            refused(new_size);
        return q;
    }
    // The host cannot move an over-aligned block: allocate, copy, free.
    void* q = mem_alloc(new_size, align);
    if (p) {
        std::memcpy(q, p, old_size < new_size ? old_size : new_size);
        mem_free(p, align);
    }
    return q;
}

} // namespace ormel
