#include "standin/host/file_faults.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace standin::file_faults {

namespace {
// Two armed faults at most: the first, and a later one (a pair of faults).
struct Armed {
    std::atomic<std::uint64_t> at{0};
    std::atomic<Fault> fault{Fault::None};
};
std::atomic<std::uint64_t> g_calls{0};
Armed g_armed[2];
std::atomic<const char*> g_hit{nullptr};
std::atomic<const char*> g_fail_next{nullptr};
std::atomic<std::uint32_t> g_fail_next_in{0};

// Whether the armed fault makes call `n` of `function` fail (and ends the process at an
// End call).
bool armed_fails(const Armed& armed, std::uint64_t n, const char* function) {
    const Fault fault = armed.fault.load();
    const std::uint64_t at = armed.at.load();
    if (fault == Fault::None || n < at)
        return false;
    switch (fault) {
    case Fault::Fail: return n == at;
    case Fault::FailFromThen: return true;
    case Fault::WritesFailFromThen: return std::strcmp(function, "WriteFile") == 0;
    case Fault::End:
        if (n == at) {
            // _exit skips the stdio flush of a normal exit, so buffered output is written out
            // first.
            std::fflush(nullptr);
            _exit(kEndedExitCode);
        }
        return false;
    case Fault::None: break;
    }
    return false;
}
} // namespace

void reset() {
    for (Armed& a : g_armed) {
        a.fault = Fault::None;
        a.at = 0;
    }
    g_calls = 0;
    g_hit = nullptr;
    g_fail_next = nullptr;
}

void fail_next(const char* function, std::uint32_t nth) {
    // The count is stored before the name, so a call that sees the name finds its count ready.
    g_fail_next_in = nth;
    g_fail_next = function;
}

void arm(std::uint64_t at, Fault fault) {
    // Numbers become absolute: after 7 calls, `at` 1 stores 8, the number the next call draws.
    g_armed[0].at = g_calls.load() + at;
    g_hit = nullptr;
    g_armed[0].fault = fault;
}

void arm_second(std::uint64_t at, Fault fault) {
    g_armed[1].at = g_calls.load() + at;
    g_armed[1].fault = fault;
}

std::uint64_t calls() { return g_calls.load(); }

const char* hit() { return g_hit.load(); }

bool fail_this_call(const char* function) {
    const std::uint64_t n = ++g_calls;
    const char* named = g_fail_next.load();
    if (named != nullptr && std::strcmp(named, function) == 0 && --g_fail_next_in == 0) {
        g_fail_next = nullptr;
        return true;
    }
    if (g_armed[0].fault.load() != Fault::None && n == g_armed[0].at.load())
        g_hit = function;
    // Both slots are asked before the answers are joined, so an End in the second still ends the
    // process at a call the first already fails.
    const bool first = armed_fails(g_armed[0], n, function);
    const bool second = armed_fails(g_armed[1], n, function);
    return first || second;
}

} // namespace standin::file_faults
