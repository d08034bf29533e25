/*
 * Writes timestamped lines to a host file and to the host's debug output, and turns the host's
 * performance counter into the time base for them. One static record holds the file handle, the
 * start time and a lock word, and LogLock guards it for opening, closing and writing. The fatal
 * stop reports through the same record, but first checks the stored owner so that it cannot
 * deadlock on its own thread.
 */
#include "ormel-rt/host/log.h"

#include <atomic>

#include "ormel-rt/fatal.h"
#include "ormel-rt/host/host.h"

namespace ormel {

namespace detail {
namespace {
constinit LogRecord g_log{};
}
LogRecord& log_record() { return g_log; }
} // namespace detail

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_log() { detail::log_record() = detail::LogRecord{}; }
} // namespace testing_only
#endif

namespace {

constexpr u32 kGenericWrite = 0x40000000;
constexpr u32 kShareAll = 7;
constexpr u32 kCreateAlways = 2;
constexpr u32 kAttributeNormal = 0x80;

// CreateFileW reports failure with the all-ones handle, not with null, so both values are refused.
bool valid_handle(void* h) { return h != nullptr && h != reinterpret_cast<void*>(~u64{0}); }

// 0 stands for an unknown thread when the host gives no thread_id function; fatal_stop then takes
// the lock without an owner check.
u32 current_thread() { return host::has(ORMEL_LINK.thread_id) ? host::thread_id() : 0; }

// The log lock, remembering its owner so the fatal stop can tell a thread that
// already holds it.
class LogLock {
public:
    LogLock() {
        host::lock(&detail::g_log.lock);
        __atomic_store_n(&detail::g_log.lock_owner, current_thread(), __ATOMIC_RELAXED);
    }
    ~LogLock() {
        // The owner is cleared while the lock is still held; after the unlock, this store could
        // wipe out the id of the next holder.
        __atomic_store_n(&detail::g_log.lock_owner, 0u, __ATOMIC_RELAXED);
        host::unlock(&detail::g_log.lock);
    }
};

} // namespace

u64 counter_to_micros(i64 count, i64 freq) {
    // Whole seconds and the remainder apart: two 64-bit divisions instead of a 128-bit
    // one, exact while remainder × 10^6 fits (any frequency below 9.2 THz).
    constexpr i64 kMicros = 1000000;
    constexpr i64 kI64Max = static_cast<i64>(~0ull >> 1);
    if (freq <= 0)
        return 0;
    if (freq < kI64Max / kMicros) {
        // At 10,000,000 Hz a count of 25,000,007 gives 2 seconds and a rest of 5,000,007, so
        // 2,000,000 + 500,000 = 2,500,000 microseconds.
        const i64 seconds = count / freq;
        const i64 rest = count % freq;
        return static_cast<u64>(seconds) * kMicros + static_cast<u64>(rest * kMicros / freq);
    }
    return static_cast<u64>(static_cast<__int128>(count) * kMicros / freq);
}

u64 now_micros() {
    i64 freq = 0;
    i64 count = 0;
    (*ORMEL_LINK.query_frequency)(&freq);
    if (freq <= 0)
        return 0;
    (*ORMEL_LINK.query_counter)(&count);
    return counter_to_micros(count, freq);
}

void open_log_file(const char16_t* path) {
    LogLock guard;
    auto& rec = detail::g_log;
    rec.start_ms = now_ms();
    if (!path)
        return;
    void* h = (*ORMEL_LINK.create_file)(path, kGenericWrite, kShareAll, nullptr, kCreateAlways, kAttributeNormal,
                                        nullptr);
    // The old handle is closed even when the new open failed, so a failed reopen leaves no log
    // file at all.
    if (rec.open)
        (*ORMEL_LINK.close_handle)(rec.file);
    if (valid_handle(h)) {
        rec.file = h;
        rec.open = 1;
    } else {
        rec.file = nullptr;
        rec.open = 0;
    }
}

void close_log_file() {
    LogLock guard;
    auto& rec = detail::g_log;
    if (rec.open)
        (*ORMEL_LINK.close_handle)(rec.file);
    rec.file = nullptr;
    rec.open = 0;
}

bool log_file_open() {
    LogLock guard;
    return detail::g_log.open != 0;
}

void log_line(std::string_view message) {
    std::string line;
    // The prefix takes 13 characters while the seconds fit in six digits and the line end takes 2,
    // so 16 spare bytes avoid a second allocation.
    line.reserve(message.size() + 16);
    {
        LogLock guard;
        auto& rec = detail::g_log;
        u64 now = now_ms();
        // A clock reading at or before the start time counts as 0 instead of wrapping round to a
        // huge unsigned value.
        u64 elapsed = now > rec.start_ms ? now - rec.start_ms : 0;
        StringSink sink(line);
        // An elapsed time of 12345 ms prints as 12.345, with the seconds padded to six places.
        format_to(sink, "[{:>6}.{:03}] ", elapsed / 1000, elapsed % 1000);
        line.append(message);
        line.append("\r\n");
        if (rec.open) {
            u32 written = 0;
            u32 len = static_cast<u32>(line.size());
            i32 ok = (*ORMEL_LINK.write_file)(rec.file, line.data(), len, &written, nullptr);
            // A failed or short write gives the file up for good: later lines reach only the debug
            // output until open_log_file runs again.
            if (ok && written == len) {
                (*ORMEL_LINK.flush_file)(rec.file);
            } else {
                (*ORMEL_LINK.close_handle)(rec.file);
                rec.file = nullptr;
                rec.open = 0;
            }
        }
    }
    std::string debug;
    debug.reserve(line.size() + 8);
    debug.append("ormel: ");
    // The debug function takes a C string, so an embedded zero byte would cut the line short
    // there.
    for (char c : line)
        if (c != '\0')
            debug.push_back(c);
    host::debug_out(debug.c_str());
}

[[noreturn]] void fatal_stop(std::string_view message, SourcePlace place) {
    char buf[512] = {};
    FixedTextBuffer sink(buf, sizeof buf);
    sink.put("ormel: FATAL: panicked at ");
    sink.put(place.file);
    format_to(sink, ":{}:{}:\n", place.line, place.column);
    sink.put(message);
    sink.put("\r\n");
    host::debug_out(buf);

    // A thread that already holds the log lock must not wait for it against itself.
    auto& rec = detail::g_log;
    u32 me = current_thread();
    // A relaxed load is enough, because the owner can equal this thread's id only if this thread
    // stored it. In that case the report goes to the debug output alone.
    if (me == 0 || __atomic_load_n(&rec.lock_owner, __ATOMIC_RELAXED) != me) {
        host::lock(&rec.lock);
        if (rec.open) {
            u32 written = 0;
            (*ORMEL_LINK.write_file)(rec.file, buf, static_cast<u32>(sink.size()), &written, nullptr);
            (*ORMEL_LINK.flush_file)(rec.file);
        }
        host::unlock(&rec.lock);
    }
    (*ORMEL_LINK.stop)();
    // Keeps the noreturn promise even if the host's stop function comes back.
    for (;;)
        __builtin_ia32_pause();
}

} // namespace ormel
