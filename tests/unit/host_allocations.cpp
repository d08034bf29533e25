/*
 * Replaces the global operator new and delete with malloc and free, and lets a test have one
 * allocation refused. A test arms a size; the next throwing new of that size on the same thread
 * goes to the host's allocator, which has been told to fail, and other requests go to malloc.
 */
#include "tests/unit/host_allocations.h"

#include <cstdlib>
#include <new>

#include "ormel-rt/host/host.h"
#include "ormel-rt/memory.h"
#include "standin/host/native_host.h"

namespace {

// Zero means nothing is armed, so a zero-byte request can't be the one refused.
thread_local std::size_t t_refused_size = 0;

void* allocate(std::size_t n) {
    if (t_refused_size != 0 && n == t_refused_size) {
        // Disarmed first, so that later allocations of this size on the way through the fatal stop
        // come from malloc.
        t_refused_size = 0;
        standin::NativeHost::current()->fail_allocation_in(1);
        return ormel::mem_alloc(n, 16); // refused: the library's fatal stop
    }
    // malloc(0) may return null, which would look like a failure here, so zero bytes ask for one.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace host_allocations {

void refuse_next_of_size(std::size_t bytes) { t_refused_size = bytes; }

} // namespace host_allocations

// Every plain form, so that no block of ours meets another allocator's delete.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
// The nothrow forms bypass allocate(): they report failure as null and leave an armed refusal
// waiting.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
