// A platform function looked up once per process: the first caller resolves it
// while later ones wait; the answer, found or not, is final.
#pragma once

#include <atomic>

#include "ormel-rt/base.h"

namespace ormel {

enum : u8 { kResolveNotTried = 0, kResolveRunning = 1, kResolveDone = 2, kResolveFailed = 3 };

// Runs `resolve` (returning true when it kept what it found) on the first call only;
// a caller that finds it running spins until it ends. True when resolved.
template <typename Resolve>
bool resolve_once(std::atomic<u8>& state, Resolve&& resolve) {
    u8 seen = state.load(std::memory_order_acquire);
    if (seen == kResolveNotTried) {
        u8 expected = kResolveNotTried;
        if (state.compare_exchange_strong(expected, kResolveRunning, std::memory_order_acq_rel)) {
            const bool ok = resolve();
            state.store(ok ? kResolveDone : kResolveFailed, std::memory_order_release);
            return ok;
        }
        seen = expected;
    }
    while (seen == kResolveRunning) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        seen = state.load(std::memory_order_acquire);
    }
    return seen == kResolveDone;
}

} // namespace ormel
