// The fatal stop: every broken invariant ends here and the thread never returns.
#pragma once

#include <source_location>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/format.h"

namespace ormel {

struct SourcePlace {
    const char* file;
    u32 line;
    u32 column;
    static constexpr SourcePlace here(std::source_location loc = std::source_location::current()) {
        return {loc.file_name(), loc.line(), loc.column()};
    }
};

// Reports `message` with its source place to the host's debug output and the log
// file, calls the host's stop function and spins if it returns.
[[noreturn]] void fatal_stop(std::string_view message, SourcePlace place = SourcePlace::here());

template <typename... A>
[[noreturn]] void fatal_fmt(SourcePlace place, std::string_view fmt, const A&... args) {
    // The report is cut at 512 bytes anyway; format into a fixed buffer so the fatal
    // path never allocates.
    char buf[512];
    FixedTextBuffer sink(buf, sizeof buf);
    format_to(sink, fmt, args...);
    fatal_stop(sink.view(), place);
}

} // namespace ormel

#define ORMEL_VERIFY(cond)                                                                                              \
    do {                                                                                                                \
        if (!(cond)) [[unlikely]]                                                                                       \
            ::ormel::fatal_stop("assertion failed: " #cond);                                                            \
    } while (0)

#define ORMEL_FATAL(...) ::ormel::fatal_fmt(::ormel::SourcePlace::here(), __VA_ARGS__)
