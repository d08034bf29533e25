#include "standin/host/file_faults.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace standin::file_faults {

namespace {
std::atomic<std::uint64_t> g_calls{0};
std::atomic<std::uint64_t> g_at{0};
std::atomic<Fault> g_fault{Fault::None};
std::atomic<const char*> g_hit{nullptr};
std::atomic<const char*> g_fail_next{nullptr};
std::atomic<std::uint32_t> g_fail_next_in{0};
} // namespace

void reset() {
    g_fault = Fault::None;
    g_at = 0;
    g_calls = 0;
    g_hit = nullptr;
    g_fail_next = nullptr;
}

void fail_next(const char* function, std::uint32_t nth) {
    g_fail_next_in = nth;
    g_fail_next = function;
}

void arm(std::uint64_t at, Fault fault) {
    g_at = g_calls.load() + at;
    g_hit = nullptr;
    g_fault = fault;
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
    const Fault fault = g_fault.load();
    if (fault == Fault::None || n < g_at.load())
        return false;
    if (n == g_at.load())
        g_hit = function;
    switch (fault) {
    case Fault::Fail: return n == g_at.load();
    case Fault::FailFromThen: return true;
    case Fault::WritesFailFromThen: return std::strcmp(function, "WriteFile") == 0;
    case Fault::End:
        if (n == g_at.load()) {
            std::fflush(nullptr);
            _exit(kEndedExitCode);
        }
        return false;
    case Fault::None: break;
    }
    return false;
}

} // namespace standin::file_faults
