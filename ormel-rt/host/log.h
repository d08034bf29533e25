// The process-wide log and the clock every time of the library comes from.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/text/format.h"

namespace ormel {

// A performance-counter reading in microseconds, truncated as count × 10^6 / freq; 0 for a
// frequency that is not positive.
u64 counter_to_micros(i64 count, i64 freq);
// Microseconds of the host's performance counter; 0 when its frequency is not positive.
u64 now_micros();
inline u64 now_ms() { return now_micros() / 1000; }

// Sets the log's time base to now and, with a path, (re)opens the log file
// (truncating it). Without a path only the time base moves.
void open_log_file(const char16_t* path);
// Whether a log file is open (read under the log lock).
bool log_file_open();
// Closes the log file (unload: the handle goes back to the host); later lines reach
// only the host's debug output.
void close_log_file();

void log_line(std::string_view message);

template <typename... A>
void log_fmt(std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        log_line(fmt);
    } else {
        log_line(format(fmt, args...));
    }
}

namespace detail {
// Shared with the fatal stop, which writes its report under the same lock.
struct LogRecord {
    u64 lock;
    u64 open;
    void* file;
    u64 start_ms;
    u32 lock_owner; // host thread id holding the lock, 0 when free
};
LogRecord& log_record();
} // namespace detail

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Puts the log record back to its state at load.
void reset_log();
} // namespace testing_only
#endif

} // namespace ormel
