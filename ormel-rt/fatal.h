// The fatal stop: every broken invariant ends here and the thread never returns.
#pragma once

#if defined(__clang__) && __clang_major__ < 15
// libstdc++'s source_location needs a builtin that clang gained in 15 (the fuzz build
// may use an older clang); the older builtins give the same place.
#define ORMEL_OLD_CLANG_SOURCE_PLACE 1
#else
#include <source_location>
#endif
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/text/format.h"

namespace ormel {

struct SourcePlace {
    const char* file;
    u32 line;
    u32 column;
#if ORMEL_OLD_CLANG_SOURCE_PLACE
    static constexpr SourcePlace here(const char* file = __builtin_FILE(), u32 line = __builtin_LINE(),
                                      u32 column = __builtin_COLUMN()) {
        return {file, line, column};
    }
#else
    static constexpr SourcePlace here(std::source_location loc = std::source_location::current()) {
        return {loc.file_name(), loc.line(), loc.column()};
    }
#endif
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
