// What every fuzz target shares: a check that stops on a broken property with the
// values that broke it, and the time budget of one input.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ormel-rt/text/format.h"

// A property of the reader that the input broke: print what and abort, so libFuzzer
// keeps the input as a finding.
#define FUZZ_CHECK(cond, ...)                                                                                           \
    do {                                                                                                                \
        if (!(cond)) [[unlikely]] {                                                                                     \
            std::fprintf(stderr, "fuzz: %s:%d: %s\n", __FILE__, __LINE__, #cond);                                       \
            ::fuzz::report(__VA_ARGS__);                                                                                \
            std::abort();                                                                                               \
        }                                                                                                               \
    } while (0)

namespace fuzz {

inline void report() {}
template <typename... A>
void report(std::string_view fmt, const A&... args) {
    std::string text = ormel::format(fmt, args...);
    std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(text.size()), text.data());
}

inline std::string_view text_of(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A reader that is linear in its input handles a kilobyte in microseconds even under
// the sanitizers. An input that costs more than the base plus a few milliseconds per
// kilobyte of the thread's own CPU time (not wall time: a loaded machine does not count)
// is a finding: outside input of the largest allowed size would stall the game's frame.
// A run over the budget is timed once more, so a stray page-fault storm is not one.
inline double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename Body>
void run_timed(const uint8_t* data, size_t size, Body body, double base_ms = 20.0, double ms_per_kib = 3.0) {
    const double limit = base_ms + ms_per_kib * static_cast<double>(size) / 1024.0;
    double spent = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const double start = thread_cpu_ms();
        body(data, size);
        spent = thread_cpu_ms() - start;
        if (spent <= limit || std::getenv("ORMEL_FUZZ_NO_TIME_BUDGET") != nullptr)
            return;
    }
    std::fprintf(stderr, "fuzz: slow input: %zu bytes took %.1f ms of CPU time twice (budget %.1f ms)\n", size, spent,
                 limit);
    std::abort();
}

} // namespace fuzz

// The entry libFuzzer calls: `body(const uint8_t*, size_t)` under the time budget.
#define FUZZ_TARGET(body) FUZZ_TARGET_BUDGET(body, 20.0, 3.0)
// The same with a budget of its own, for a target whose input is a list of commands
// rather than a text to read.
#define FUZZ_TARGET_BUDGET(body, base_ms, ms_per_kib)                                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                                           \
        ::fuzz::run_timed(data, size, body, base_ms, ms_per_kib);                                                       \
        return 0;                                                                                                       \
    }
