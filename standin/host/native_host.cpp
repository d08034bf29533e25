/*
 * Serves the library's calls on a POSIX system: memory, threads, locks, clock, debug text and
 * files. fill points a link block at g_cells, whose functions carry no host argument and so find
 * the state through g_host, set by the constructor. The cells obey the switches that NativeHost
 * methods set, such as a failing allocation or a short write, and update the counts those methods
 * report. Time is virtual by default, moved by the advance methods and by sleeps on threads the
 * library did not start. A host has to exist before a cell that uses its state runs.
 */
#include "standin/host/native_host.h"
#include "standin/host/file_faults.h"
#include "standin/host/embedded_settings.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORMEL_LEAK_CHECKS 1
#endif
#endif
#if !defined(ORMEL_LEAK_CHECKS) && defined(__SANITIZE_ADDRESS__)
#define ORMEL_LEAK_CHECKS 1
#endif
#if defined(ORMEL_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "ormel-rt/text/utf8.h"
#include "standin/host/debug_capture.h"
#include "standin/host/link_cells.h"
#include "standin/system_modules/posix_files.h"

namespace standin {

using namespace ormel;

// Everything one host's cells share. `mu` guards the file table, the next handle, the module name
// and the create and write failure switches; the atomics are read without it.
struct NativeHost::State {
    HostOptions options;
    std::atomic<u64> micros{0};
    std::atomic<i64> frequency{10'000'000};
    // Allocations left until one fails, counting that one; 0 is off.
    std::atomic<int> fail_alloc_in{0};
    std::atomic<u64> live_allocs{0};
    std::atomic<u64> total_allocs{0};
    std::atomic<u64> sleeps{0};
    mutable std::mutex mu;
    DebugCapture debug;
    std::string fail_create_needle;
    bool short_write = false;
    bool fail_writes = false;
    std::atomic<bool> fail_threads{false};
    std::u16string module_name{kGameExePath};
    std::map<u64, int> files; // handle -> fd
    u64 next_handle = 0x1000;
    sigjmp_buf* fatal_trap = nullptr;
    std::function<void(u64)> sleep_hook;
    std::string last_fatal;
};

namespace {

NativeHost* g_host = nullptr;

void leak_checks(bool on) {
#if defined(ORMEL_LEAK_CHECKS)
    if (on)
        __lsan_enable();
    else
        __lsan_disable();
#else
    (void)on;
#endif
}
// Thread ids are the process's, not one host's: a thread keeps its id across hosts,
// so two threads never share one.
std::atomic<u32> g_next_thread_id{1000};
thread_local u32 t_thread_id = 0;
// Threads the library started through the host: their sleeps take real time (the
// virtual clock is the game thread's), and a host waits for them before it goes.
thread_local bool t_library_thread = false;
std::atomic<u32> g_library_threads{0};

NativeHost::State& st() { return g_host->state(); }

// --- allocator -------------------------------------------------------------

ORMEL_MSABI void* host_alloc(u64 size) {
    auto& s = st();
    int f = s.fail_alloc_in.load();
    // With the countdown at 3, two allocations succeed, the third takes it from 1 to 0 and fails,
    // and later ones succeed again.
    if (f > 0 && s.fail_alloc_in.fetch_sub(1) == 1)
        return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, 16, size ? size : 1) != 0)
        return nullptr;
    s.live_allocs++;
    s.total_allocs++;
    return p;
}
ORMEL_MSABI void host_free(void* p) {
    if (!p)
        return;
    st().live_allocs--;
    ::free(p);
}
// A null block goes through host_alloc and so is counted and can be made to fail; resizing leaves
// both counts alone. Size 0 asks for 1 byte, because realloc(p, 0) may free a block that
// live_allocs still counts.
ORMEL_MSABI void* host_realloc(void* p, u64 size) {
    if (!p)
        return host_alloc(size);
    void* q = ::realloc(p, size ? size : 1);
    return q;
}

// Must not return to the library: either it jumps back into expect_fatal or the process ends with
// code 70, without running exit handlers.
ORMEL_MSABI void host_stop() {
    auto& s = st();
    if (s.fatal_trap)
        siglongjmp(*s.fatal_trap, 1);
    std::fprintf(stderr, "stand-in host: the library called stop after a fatal error\n");
    std::fflush(stderr);
    _exit(70);
}

// --- memory -----------------------------------------------------------------

ORMEL_MSABI void* host_memcpy(void* d, const void* s, u64 n) { return std::memcpy(d, s, n); }
ORMEL_MSABI void* host_memmove(void* d, const void* s, u64 n) { return std::memmove(d, s, n); }
ORMEL_MSABI void* host_memset(void* d, int b, u64 n) { return std::memset(d, b, n); }
ORMEL_MSABI int host_memcmp(const void* a, const void* b, u64 n) { return std::memcmp(a, b, n); }
ORMEL_MSABI void host_frame_handler() {}

// --- threads ----------------------------------------------------------------

struct ThreadStart {
    HostThreadStartFn fn;
    void* param;
};

void* thread_trampoline(void* arg) {
    // The record belongs to this thread, so it is copied and freed before the start function,
    // which may run long.
    ThreadStart start = *static_cast<ThreadStart*>(arg);
    delete static_cast<ThreadStart*>(arg);
    t_library_thread = true;
    start.fn(start.param);
    g_library_threads.fetch_sub(1);
    return nullptr;
}

ORMEL_MSABI void* host_create_thread(void*, u64, HostThreadStartFn start, void* param, u32, u32* id_out) {
    if (st().fail_threads.load())
        return nullptr;
    pthread_t t;
    auto* arg = new ThreadStart{start, param};
    // Counted before the thread exists, since a thread that finished at once would otherwise lower
    // the count below 0, which wraps in a u32.
    g_library_threads.fetch_add(1);
    if (pthread_create(&t, nullptr, thread_trampoline, arg) != 0) {
        g_library_threads.fetch_sub(1);
        delete arg;
        return nullptr;
    }
    pthread_detach(t);
    if (id_out)
        *id_out = 0;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x7000 + (reinterpret_cast<uintptr_t>(arg) & 0xFFF0)));
}

ORMEL_MSABI u32 host_thread_id() {
    if (t_thread_id == 0)
        t_thread_id = g_next_thread_id.fetch_add(1);
    return t_thread_id;
}

ORMEL_MSABI void host_sleep(u32 ms) {
    auto& s = st();
    u64 calls = ++s.sleeps;
    if (s.sleep_hook)
        s.sleep_hook(calls);
    if (s.options.virtual_clock && !t_library_thread) {
        // A 16 ms sleep adds 16000 microseconds at once, so it costs no real wait while no library
        // thread runs.
        s.micros += u64{ms} * 1000;
        sched_yield();
        // A thread of the library gets real time to run meanwhile.
        if (g_library_threads.load() != 0) {
            struct timespec ts {
                static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L
            };
            nanosleep(&ts, nullptr);
        }
    } else {
        struct timespec ts {
            static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L
        };
        nanosleep(&ts, nullptr);
    }
}

// A spin lock on the library's own word, 0 free and 1 held. It is not recursive: a thread that
// locks twice waits forever. The acquire here pairs with the release in host_unlock, so the next
// holder sees what the last one wrote.
ORMEL_MSABI void host_lock(u64* word) {
    auto* w = reinterpret_cast<std::atomic<u64>*>(word);
    for (;;) {
        u64 expected = 0;
        if (w->compare_exchange_weak(expected, 1, std::memory_order_acquire))
            return;
        sched_yield();
    }
}
ORMEL_MSABI void host_unlock(u64* word) {
    reinterpret_cast<std::atomic<u64>*>(word)->store(0, std::memory_order_release);
}

// --- clock ------------------------------------------------------------------

ORMEL_MSABI i32 host_qpc(i64* out) {
    // The virtual branch converts micros to counts: 1500 microseconds at 10,000,000 counts per
    // second are 15000.
    auto& s = st();
    i64 f = s.frequency.load();
    if (s.options.virtual_clock) {
        *out = virtual_counter(s.micros.load(), f);
    } else {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // At 10,000,000 counts per second, ns * f would pass the i64 range once the clock reads
        // about 922 seconds, hence 128 bits.
        __int128 ns = static_cast<__int128>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        *out = static_cast<i64>(ns * f / 1000000000);
    }
    return 1;
}
ORMEL_MSABI i32 host_qpf(i64* out) {
    *out = st().frequency.load();
    return 1;
}

ORMEL_MSABI void host_debug_out(const char* text) {
    auto& s = st();
    s.debug.add(text, s.options.echo_debug);
}

// --- files ------------------------------------------------------------------


ORMEL_MSABI void* host_create_file(const char16_t* path, u32 access, u32, void*, u32 disposition, u32, void*) {
    // The fault check comes first, so a create that would fail anyway still takes a number. All
    // bits set is INVALID_HANDLE_VALUE, the failure answer of CreateFileW.
    if (file_faults::fail_this_call("CreateFileW"))
        return reinterpret_cast<void*>(~u64{0});
    auto& s = st();
    std::u16string_view wide(path);
    auto mapped = g_host->map_path(wide);
    if (!mapped)
        return reinterpret_cast<void*>(~u64{0});
    {
        std::lock_guard<std::mutex> g(s.mu);
        // The empty needle has to be tested apart, because find of an empty string matches every
        // path.
        if (!s.fail_create_needle.empty() && mapped->find(s.fail_create_needle) != std::string::npos)
            return reinterpret_cast<void*>(~u64{0});
    }
    int fd = posix_win::open_file(*mapped, access, disposition);
    if (fd < 0)
        return reinterpret_cast<void*>(~u64{0});
    std::lock_guard<std::mutex> g(s.mu);
    // Handles run 0x1000, 0x1004 and on without reuse, so one kept past its close finds no newer
    // file.
    u64 h = s.next_handle;
    s.next_handle += 4;
    s.files[h] = fd;
    return reinterpret_cast<void*>(h);
}

int fd_of(void* handle) {
    auto& s = st();
    std::lock_guard<std::mutex> g(s.mu);
    auto it = s.files.find(reinterpret_cast<u64>(handle));
    return it == s.files.end() ? -1 : it->second;
}

ORMEL_MSABI i32 host_read_file(void* handle, void* buffer, u32 len, u32* done, void*) {
    int fd = fd_of(handle);
    if (done)
        *done = 0;
    if (file_faults::fail_this_call("ReadFile"))
        return 0;
    if (fd < 0)
        return 0;
    // At the end of the file read gives 0 bytes, which is a success with *done 0, as ReadFile
    // reports it.
    ssize_t n = ::read(fd, buffer, len);
    if (n < 0)
        return 0;
    if (done)
        *done = static_cast<u32>(n);
    return 1;
}

ORMEL_MSABI i32 host_write_file(void* handle, const void* buffer, u32 len, u32* done, void*) {
    auto& s = st();
    int fd = fd_of(handle);
    if (done)
        *done = 0;
    if (file_faults::fail_this_call("WriteFile"))
        return 0;
    if (fd < 0)
        return 0;
    bool short_write;
    {
        std::lock_guard<std::mutex> g(s.mu);
        if (s.fail_writes)
            return 0;
        short_write = s.short_write;
        s.short_write = false;
    }
    // A short write of 10 bytes puts 9 in the file and still answers 1; only *done shows the loss.
    u32 want = short_write && len > 0 ? len - 1 : len;
    u32 written = 0;
    while (written < want) {
        ssize_t n = ::write(fd, static_cast<const char*>(buffer) + written, want - written);
        if (n <= 0)
            return 0;
        written += static_cast<u32>(n);
    }
    if (done)
        *done = written;
    return 1;
}

ORMEL_MSABI i32 host_flush(void* handle) {
    if (file_faults::fail_this_call("FlushFileBuffers"))
        return 0;
    // Nothing is buffered here, since host_write_file hands its bytes straight to write; the
    // answer only says whether the handle is open.
    int fd = fd_of(handle);
    return fd >= 0 ? 1 : 0;
}

ORMEL_MSABI i32 host_close(void* handle) {
    // A failed close still lets the handle go, as Windows does for a handle it knows.
    const bool fail = file_faults::fail_this_call("CloseHandle");
    auto& s = st();
    std::lock_guard<std::mutex> g(s.mu);
    auto it = s.files.find(reinterpret_cast<u64>(handle));
    if (it == s.files.end())
        return 0;
    ::close(it->second);
    // Removed so that a second close answers 0 instead of closing a descriptor number the system
    // may have given out again.
    s.files.erase(it);
    return fail ? 0 : 1;
}

// With the name "abcd", capacity 5 gives the whole name and answers 4; capacity 4 gives "abc" and
// a NUL and also answers 4. The caller tells them apart by comparing the answer with the capacity.
ORMEL_MSABI u32 host_module_file_name(void*, char16_t* buffer, u32 capacity) {
    auto& s = st();
    std::u16string name;
    {
        std::lock_guard<std::mutex> g(s.mu);
        name = s.module_name;
    }
    if (capacity == 0)
        return 0;
    // As Windows does: a name that does not fit is cut and the answer is the capacity.
    if (name.size() >= capacity) {
        std::memcpy(buffer, name.data(), (capacity - 1) * sizeof(char16_t));
        buffer[capacity - 1] = 0;
        return capacity;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(char16_t));
    buffer[name.size()] = 0;
    return static_cast<u32>(name.size());
}

// The cells the block points at.
HostCells g_cells = {host_alloc,
                     host_free,
                     host_realloc,
                     host_stop,
                     host_memcpy,
                     host_memmove,
                     host_memset,
                     host_memcmp,
                     reinterpret_cast<void*>(host_frame_handler),
                     host_create_thread,
                     host_thread_id,
                     host_sleep,
                     host_lock,
                     host_unlock,
                     host_qpc,
                     host_qpf,
                     host_debug_out,
                     host_create_file,
                     host_read_file,
                     host_write_file,
                     host_flush,
                     host_close,
                     host_module_file_name};

// Continuation used when a test does not set one: a handler that does nothing.
extern "C" ORMEL_MSABI u64 standin_default_handler() { return 0; }

bool starts_with_ci(std::u16string_view s, std::u16string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

std::filesystem::path game_folder_for(const HostOptions& options) {
    if (!options.game_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.game_dir, ec);
        return std::filesystem::absolute(options.game_dir, ec);
    }
    char tmpl[] = "/tmp/ormel-game-XXXXXX";
    char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

} // namespace

// The initializers read `options` before the body moves it away. An empty game_dir is what marks
// the folder as this host's own to remove.
NativeHost::NativeHost(HostOptions options)
    : state_(new State), folder_(game_folder_for(options)), remove_folder_(options.game_dir.empty()) {
    file_faults::reset(); // a fault armed for an earlier host does not carry over
    state_->options = std::move(options);
    state_->frequency = state_->options.frequency;
    g_host = this;
}

// Waits up to about 5 seconds, in 5000 steps of 1 ms, then takes the host down in either case.
NativeHost::~NativeHost() {
    // A thread of the library still running would call into this host's state.
    for (int i = 0; i < 5000 && g_library_threads.load() != 0; ++i) {
        struct timespec ts {
            0, 1000000L
        };
        nanosleep(&ts, nullptr);
    }
    {
        std::lock_guard<std::mutex> g(state_->mu);
        for (auto& [h, fd] : state_->files)
            ::close(fd);
    }
    if (remove_folder_) {
        std::error_code ec;
        std::filesystem::remove_all(folder_.root(), ec);
    }
    // A host made since then may be the current one, and its pointer has to stay.
    if (g_host == this)
        g_host = nullptr;
    delete state_;
}

NativeHost* NativeHost::current() { return g_host; }

void NativeHost::fill(LinkBlock& b) {
    // A copy, so the file's text is not kept in the options: the next fill reads the file again,
    // while a text given by set_embedded_settings still wins.
    HostOptions options = state_->options;
    options.embedded_settings = embedded_settings_for(options, folder_.read(kModSettingsFile));
    fill_link_block(b, g_cells, options, reinterpret_cast<u64>(&standin_default_handler));
}

void NativeHost::set_embedded_settings(std::string text) { state_->options.embedded_settings = std::move(text); }

// Writes to the global block directly, so it belongs after a fill of that block, which would put
// the default handler back.
void NativeHost::set_continuation(u64 address) { ORMEL_LINK.hook_continuation = address; }

void NativeHost::advance_ms(u64 ms) { state_->micros += ms * 1000; }
void NativeHost::advance_us(u64 us) { state_->micros += us; }
// Applies to the whole elapsed time: at 1 s of virtual time, going from 10,000,000 to 1,000,000
// makes the counter drop from 10,000,000 to 1,000,000.
void NativeHost::set_frequency(i64 f) { state_->frequency = f; }
u64 NativeHost::virtual_micros() const { return state_->micros.load(); }

void NativeHost::fail_allocation_in(int n) { state_->fail_alloc_in = n; }
u64 NativeHost::live_allocations() const { return state_->live_allocs.load(); }
u64 NativeHost::allocation_count() const { return state_->total_allocs.load(); }
u64 NativeHost::open_files() const {
    std::lock_guard<std::mutex> g(state_->mu);
    return state_->files.size();
}

std::vector<std::string> NativeHost::debug_lines() const { return state_->debug.lines(); }
std::vector<std::string> NativeHost::log_messages() const { return standin::log_messages(debug_lines()); }
void NativeHost::clear_debug() { state_->debug.clear(); }
void NativeHost::set_debug_sink(std::function<void(const std::string& line)> sink) {
    state_->debug.set_sink(std::move(sink));
}

std::optional<std::string> NativeHost::map_path(std::u16string_view p) const {
    // Long-path prefix and the game folder both map into the stand-in's root.
    if (starts_with_ci(p, u"\\\\?\\"))
        p.remove_prefix(4);
    // A name with a drive letter is taken only under kGameFolder. "mods\a.toml" has neither and
    // becomes "mods/a.toml" in the game folder; a name with nothing left after the prefix is the
    // folder itself.
    std::u16string_view rest;
    if (starts_with_ci(p, kGameFolder))
        rest = p.substr(kGameFolder.size());
    else if (p.size() >= 2 && p[1] == u':')
        return std::nullopt; // another drive or folder: not part of the stand-in
    else
        rest = p; // relative to the current folder, which is the game folder here
    std::string tail = ormel::utf16_to_utf8(rest);
    for (char& c : tail)
        if (c == '\\')
            c = '/';
    while (!tail.empty() && tail.back() == '/')
        tail.pop_back();
    return tail.empty() ? game_dir() : game_path(tail);
}

void NativeHost::fail_create_matching(std::string needle) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->fail_create_needle = std::move(needle);
}
void NativeHost::short_write_next() {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->short_write = true;
}
void NativeHost::fail_writes(bool on) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->fail_writes = on;
}
void NativeHost::set_module_file_name(std::u16string name) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->module_name = std::move(name);
}

void NativeHost::fail_threads(bool on) { state_->fail_threads.store(on); }
u64 NativeHost::sleep_calls() const { return state_->sleeps.load(); }
// The hook is stored and read without `mu`, so it has to be set before other threads sleep through
// this host.
void NativeHost::on_sleep(std::function<void(u64 calls)> hook) { state_->sleep_hook = std::move(hook); }

// Runs `body` and answers nullopt when it returns. When the library stops, host_stop jumps back
// here and the last debug line is answered, or an empty string if no line was added. The stop has
// to come on this thread, inside `body`, because the jump needs this frame still on the stack.
std::optional<std::string> NativeHost::expect_fatal(const std::function<void()>& body) {
    sigjmp_buf trap;
    size_t before = debug_lines().size();
    state_->fatal_trap = &trap;
    // A fatal stop never returns: what the frames it leaves behind had allocated is
    // gone by design, so the leak checker is told not to count it.
    leak_checks(false);
    if (sigsetjmp(trap, 0) == 0) {
        body();
        // The trap is a local, so the pointer to it is cleared on both ways out.
        state_->fatal_trap = nullptr;
        leak_checks(true);
        return std::nullopt;
    }
    state_->fatal_trap = nullptr;
    leak_checks(true);
    auto lines = debug_lines();
    // `before` is unchanged since sigsetjmp, so its value still holds after the jump.
    return lines.size() > before ? lines.back() : std::string();
}

u32 NativeHost::thread_id_of_this_thread() { return host_thread_id(); }

} // namespace standin
