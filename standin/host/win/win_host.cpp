/*
 * Maps a DLL image into memory by hand, gives it a table of host functions through the link block
 * it exports, and calls its exports from a scenario named on the command line. wmain builds a Host
 * and hands it to the scenario; load() has to come before an export is called, and release() after
 * the library is unloaded. The h_ functions share file-level state: the current host, the virtual
 * clock, the debug capture and, under one mutex, the blocks, files and threads the library holds.
 * Failed checks add to one counter, which decides the exit code.
 */
#include "standin/host/win/win_host.h"

#include "standin/host/debug_capture.h"
#include "standin/host/embedded_settings.h"
#include "standin/host/link_cells.h"
#include "standin/host/play_options.h"
#include "standin/host/win/win_play.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace winhost {

namespace {

// The host constructed last. The h_ functions get no context argument, so they reach the options
// through this pointer; while it is null they use the real clock and do not echo.
Host* g_host = nullptr;
// Moved by h_sleep and Host::advance_ms and read by h_qpc; atomic because threads of the library
// may read the counter while the game thread moves it.
std::atomic<std::uint64_t> g_virtual_micros{0};
standin::DebugCapture g_debug;

// --- host functions, all kernel32 or thin wrappers ---------------------------

// Every block the library holds, with its size, and every file handle it opened:
// a host that reloads the DLL must get them all back.
std::mutex g_heap_mu;
std::map<void*, std::uint64_t> g_heap_blocks;
std::set<void*> g_open_files;

void* WINAPI h_alloc(std::uint64_t size) {
    // A zero size still takes one byte, so a null result means failure and nothing else. The table
    // keeps the size that was asked for, 0 included.
    void* p = HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
    if (p) {
        std::lock_guard<std::mutex> g(g_heap_mu);
        g_heap_blocks[p] = size;
    }
    return p;
}
void WINAPI h_free(void* p) {
    if (!p)
        return;
    {
        std::lock_guard<std::mutex> g(g_heap_mu);
        // The entry goes before the block does: once HeapFree has run, another thread may get the
        // same address from h_alloc, and a later erase would drop that thread's entry.
        g_heap_blocks.erase(p);
    }
    HeapFree(GetProcessHeap(), 0, p);
}
void* WINAPI h_realloc(void* p, std::uint64_t size) {
    if (!p)
        return h_alloc(size);
    // When this fails the old block is still valid and keeps its entry. A zero size shrinks the
    // block to one byte and does not free it.
    void* q = HeapReAlloc(GetProcessHeap(), 0, p, size ? size : 1);
    if (q) {
        std::lock_guard<std::mutex> g(g_heap_mu);
        // Erase before insert: a block resized in place has q equal to p, and the other order
        // would remove the entry just written.
        g_heap_blocks.erase(p);
        g_heap_blocks[q] = size;
    }
    return q;
}
void WINAPI h_stop() {
    std::fflush(stdout);
    std::fprintf(stderr, "host: the library called stop after a fatal error\n");
    std::fflush(stderr);
    ExitProcess(70);
}
void* WINAPI h_memcpy(void* d, const void* s, std::uint64_t n) { return std::memcpy(d, s, n); }
void* WINAPI h_memmove(void* d, const void* s, std::uint64_t n) { return std::memmove(d, s, n); }
void* WINAPI h_memset(void* d, int b, std::uint64_t n) { return std::memset(d, b, n); }
int WINAPI h_memcmp(const void* a, const void* b, std::uint64_t n) { return std::memcmp(a, b, n); }
void WINAPI h_frame_handler() {}
// Threads the library started: their sleeps take real time (the virtual clock is the
// game thread's), and the image is never freed while one of them still runs.
thread_local bool t_library_thread = false;
// Duplicated handles, guarded by g_heap_mu. They stay here after their threads end, until
// release() takes them, so a list that is not empty means a thread was started, not that one still
// runs.
std::vector<HANDLE> g_library_threads;
// Carries the start function and its argument into the new thread. It lives on the heap because
// h_create_thread may return before the thread has read it.
struct LibraryThreadStart {
    ormel::HostThreadStartFn start;
    void* param;
};
DWORD WINAPI library_thread(void* arg) {
    LibraryThreadStart s = *static_cast<LibraryThreadStart*>(arg);
    delete static_cast<LibraryThreadStart*>(arg);
    // Set before any library code runs on this thread, so that even its first h_sleep takes real
    // time and leaves the virtual clock alone.
    t_library_thread = true;
    return s.start(s.param);
}
void* WINAPI h_create_thread(void* attrs, std::uint64_t stack, ormel::HostThreadStartFn start, void* param,
                             std::uint32_t flags, std::uint32_t* id) {
    auto* arg = new LibraryThreadStart{start, param};
    HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(attrs), stack, library_thread, arg, flags,
                            reinterpret_cast<DWORD*>(id));
    if (!h) {
        // No thread exists to take the start data over, so it is freed here; otherwise
        // library_thread deletes it.
        delete arg;
        return nullptr;
    }
    // The library owns h and may close it at any time. A handle of the host's own lets release()
    // and library_threads_running() still wait on the thread afterwards.
    HANDLE own = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        std::lock_guard<std::mutex> g(g_heap_mu);
        g_library_threads.push_back(own);
    }
    return h;
}
std::uint32_t WINAPI h_thread_id() { return GetCurrentThreadId(); }
void WINAPI h_sleep(std::uint32_t ms) {
    if (g_host && g_host->options().virtual_clock && !t_library_thread) {
        // With the virtual clock, h_sleep(16) on the game thread adds 16000 microseconds and then
        // merely yields through Sleep(0), or really sleeps 16 ms if the library has started
        // threads.
        g_virtual_micros += std::uint64_t{ms} * 1000;
        bool others = false;
        {
            // The lock is dropped again before Sleep, or library threads that allocate or open
            // files would be held up for the whole sleep.
            std::lock_guard<std::mutex> g(g_heap_mu);
            others = !g_library_threads.empty();
        }
        // A thread of the library gets real time to run meanwhile.
        Sleep(others ? ms : 0);
    } else {
        Sleep(ms);
    }
}
// A spin lock on one word, 0 when free and 1 when held. The owner is not recorded, so a thread
// that locks the same word twice waits for ever.
void WINAPI h_lock(std::uint64_t* word) {
    auto* w = reinterpret_cast<volatile LONG64*>(word);
    while (InterlockedCompareExchange64(w, 1, 0) != 0)
        SwitchToThread();
}
void WINAPI h_unlock(std::uint64_t* word) { InterlockedExchange64(reinterpret_cast<volatile LONG64*>(word), 0); }
std::int32_t WINAPI h_qpc(std::int64_t* out) {
    // h_qpf chooses its clock by the same option. The two must agree, since a count divided by the
    // other clock's frequency is not a time.
    if (g_host && g_host->options().virtual_clock) {
        *out = standin::virtual_counter(g_virtual_micros.load(), g_host->options().frequency);
        return 1;
    }
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    *out = v.QuadPart;
    return 1;
}
std::int32_t WINAPI h_qpf(std::int64_t* out) {
    if (g_host && g_host->options().virtual_clock) {
        *out = g_host->options().frequency;
        return 1;
    }
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    *out = v.QuadPart;
    return 1;
}
void WINAPI h_debug_out(const char* text) {
    OutputDebugStringA(text);
    g_debug.add(text, g_host && g_host->options().echo_debug);
}
void* WINAPI h_create_file(const char16_t* path, std::uint32_t access, std::uint32_t share, void* sec,
                           std::uint32_t disposition, std::uint32_t attrs, void* tmpl) {
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path), access, share, static_cast<LPSECURITY_ATTRIBUTES>(sec),
                           disposition, attrs, static_cast<HANDLE>(tmpl));
    if (h != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> g(g_heap_mu);
        // Recorded on success alone; INVALID_HANDLE_VALUE goes back to the library without an
        // entry, so files_held() does not count failed opens.
        g_open_files.insert(h);
    }
    return h;
}
std::int32_t WINAPI h_read_file(void* h, void* buf, std::uint32_t len, std::uint32_t* done, void* ov) {
    return ReadFile(h, buf, len, reinterpret_cast<DWORD*>(done), static_cast<LPOVERLAPPED>(ov));
}
std::int32_t WINAPI h_write_file(void* h, const void* buf, std::uint32_t len, std::uint32_t* done, void* ov) {
    return WriteFile(h, buf, len, reinterpret_cast<DWORD*>(done), static_cast<LPOVERLAPPED>(ov));
}
std::int32_t WINAPI h_flush(void* h) { return FlushFileBuffers(h); }
std::int32_t WINAPI h_close(void* h) {
    {
        std::lock_guard<std::mutex> g(g_heap_mu);
        // Removed before the close, because Windows may reuse the handle value for a file another
        // thread opens. For a handle that is not a file's, such as a thread's, the erase finds
        // nothing.
        g_open_files.erase(h);
    }
    return CloseHandle(h);
}
std::uint32_t WINAPI h_module_file_name(void*, char16_t* buffer, std::uint32_t capacity) {
    std::wstring exe = g_host ? g_host->game_dir() + L"Game.exe" : L"Game.exe";
    if (capacity == 0)
        return 0;
    // Leaves room for the terminator. With a capacity of 10, a path of 9 characters fits and 9 is
    // returned; one of 25 is cut to 9 characters plus the zero and 10 is returned, the sign of
    // truncation that GetModuleFileNameW gives too.
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(exe.size(), capacity - 1));
    std::memcpy(buffer, exe.data(), n * sizeof(wchar_t));
    buffer[n] = 0;
    return exe.size() >= capacity ? capacity : n;
}

// Filled by position, so the order has to follow the fields of HostCells. Two neighbours with the
// same signature, such as h_memcpy and h_memmove or h_lock and h_unlock, could change places
// without a compile error.
standin::HostCells g_cells = {h_alloc,
                              h_free,
                              h_realloc,
                              h_stop,
                              h_memcpy,
                              h_memmove,
                              h_memset,
                              h_memcmp,
                              reinterpret_cast<void*>(h_frame_handler),
                              h_create_thread,
                              h_thread_id,
                              h_sleep,
                              h_lock,
                              h_unlock,
                              h_qpc,
                              h_qpf,
                              h_debug_out,
                              h_create_file,
                              h_read_file,
                              h_write_file,
                              h_flush,
                              h_close,
                              h_module_file_name};

// The game's cheat-input handler that the hook continues into.
extern "C" std::uint64_t game_cheat_handler(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    // The sum shows whether the arguments came through the hook unchanged: game_input(1, 2, 3, 4)
    // gives 10 if the hook passes them on and returns this result.
    return a + b + c + d;
}

std::map<std::string, ScenarioFn>& scenarios() {
    // A function's static is built at first use, so registrars in other source files can add to it
    // whatever order their static objects are constructed in. The map also makes "list" print the
    // names sorted.
    static std::map<std::string, ScenarioFn> s;
    return s;
}
int g_failures = 0;

std::string narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w)
        s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

std::string utf8(const std::wstring& w) {
    std::u8string u = std::filesystem::path(w).u8string();
    return std::string(u.begin(), u.end());
}

// The game folder: the one the options name, or "game" under the current folder.
std::filesystem::path game_folder_for(const HostOptions& options) {
    std::error_code ec;
    std::filesystem::path dir = options.game_dir.empty() ? std::filesystem::current_path(ec) / "game"
                                                         : std::filesystem::absolute(options.game_dir, ec);
    std::filesystem::create_directories(dir, ec);
    // Turns slashes into backslashes; the Host constructor looks for a backslash alone when it
    // decides whether to add one at the end.
    return dir.make_preferred();
}

} // namespace

// --- mapping -----------------------------------------------------------------

MappedDll map_dll(const std::wstring& path) {
    // base is set as the last step, so a null base marks each failure and error says why. On
    // success the caller owns the memory, which Host::release frees.
    MappedDll out;
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        out.error = "cannot read " + narrow(path);
        return out;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto rd32 = [&](std::size_t off) {
        std::uint32_t v = 0;
        if (off + 4 <= file.size())
            std::memcpy(&v, &file[off], 4);
        return v;
    };
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') {
        out.error = "not a PE file";
        return out;
    }
    std::size_t pe = rd32(0x3C);
    // 0x108 is the size of the 64-bit NT headers: 4 bytes of signature, 20 of file header and 240
    // of optional header. Past this test the whole structure can be read from the file.
    if (pe + 0x108 > file.size() || std::memcmp(&file[pe], "PE\0\0", 4) != 0) {
        out.error = "bad PE header";
        return out;
    }
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(&file[pe]);
    if (nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        out.error = "not PE32+";
        return out;
    }
    const auto& opt = nt->OptionalHeader;
    std::size_t size = opt.SizeOfImage;
    // One writable and executable region for the whole image, since relocations are written into
    // it later. Committed pages start as zeros, so data a section does not have in the file needs
    // no clearing.
    auto* base =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
    if (!base) {
        out.error = "VirtualAlloc failed";
        return out;
    }
    // find_export reads the headers from the mapped image after the file buffer is gone, and the
    // section table below is read from this copy as well.
    std::memcpy(base, file.data(), std::min<std::size_t>(opt.SizeOfHeaders, file.size()));
    auto* sec = IMAGE_FIRST_SECTION(reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + pe));
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
        // The smaller of the file size and the memory size, where a memory size of 0 means the
        // file size. A raw size of 0x200 with a virtual size of 0x1A4 copies 0x1A4 bytes; with
        // 0x1000 it copies 0x200 and the rest stays zero.
        std::size_t raw = std::min<std::size_t>(sec[i].SizeOfRawData, sec[i].Misc.VirtualSize ? sec[i].Misc.VirtualSize
                                                                                              : sec[i].SizeOfRawData);
        if (sec[i].PointerToRawData + raw <= file.size() && sec[i].VirtualAddress + raw <= size)
            std::memcpy(base + sec[i].VirtualAddress, &file[sec[i].PointerToRawData], raw);
    }
    // The family host processes no imports: a DLL that needs any is refused.
    const auto& imp = opt.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imp.VirtualAddress && imp.Size) {
        auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imp.VirtualAddress);
        // A zero name marks the end of the descriptor list, so an import directory that holds just
        // the end marker is accepted.
        if (desc->Name != 0) {
            out.error = std::string("refused: the DLL imports ") + reinterpret_cast<const char*>(base + desc->Name);
            VirtualFree(base, 0, MEM_RELEASE);
            return out;
        }
    }
    // Base relocations.
    std::int64_t delta = reinterpret_cast<std::int64_t>(base) - static_cast<std::int64_t>(opt.ImageBase);
    const auto& rel = opt.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    // Nothing to do when the image landed on its preferred base. Otherwise, with a preferred base
    // of 0x180000000 and the image at 0x1A0000000, 0x20000000 is added to each listed 64-bit
    // address.
    if (delta != 0 && rel.VirtualAddress) {
        std::size_t off = 0;
        while (off + sizeof(IMAGE_BASE_RELOCATION) <= rel.Size) {
            auto* block = reinterpret_cast<const IMAGE_BASE_RELOCATION*>(base + rel.VirtualAddress + off);
            // A block smaller than its own header is malformed, and one of size 0 would keep off
            // where it is and loop for ever.
            if (block->SizeOfBlock < sizeof(IMAGE_BASE_RELOCATION))
                break;
            std::size_t count = (block->SizeOfBlock - sizeof(IMAGE_BASE_RELOCATION)) / 2;
            auto* entries = reinterpret_cast<const std::uint16_t*>(block + 1);
            for (std::size_t k = 0; k < count; ++k) {
                // The top 4 bits are the type and the low 12 the offset in the page: 0xA038 is
                // type 10, DIR64, at 0x38. Other types, such as the zero entries that pad a block,
                // are passed over.
                unsigned type = entries[k] >> 12;
                unsigned at = entries[k] & 0xFFF;
                if (type == IMAGE_REL_BASED_DIR64)
                    *reinterpret_cast<std::int64_t*>(base + block->VirtualAddress + at) += delta;
            }
            off += block->SizeOfBlock;
        }
    }
    // No entry point is called: the library has none, and the family host never calls one.
    out.base = base;
    out.size = size;
    return out;
}

void* MappedDll::find_export(const char* name) const {
    if (!base)
        return nullptr;
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress)
        return nullptr;
    auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<const std::uint32_t*>(base + exp->AddressOfNames);
    auto* ords = reinterpret_cast<const std::uint16_t*>(base + exp->AddressOfNameOrdinals);
    auto* funcs = reinterpret_cast<const std::uint32_t*>(base + exp->AddressOfFunctions);
    // A name's position is not its function's: names[i] goes with ords[i], and that value is the
    // index into funcs.
    for (DWORD i = 0; i < exp->NumberOfNames; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(base + names[i]), name) == 0)
            return base + funcs[ords[i]];
    return nullptr;
}

// --- host --------------------------------------------------------------------

Host::Host(HostOptions options) : options_(std::move(options)), folder_(game_folder_for(options_)) {
    // folder_ was built from options_ and not from the parameter, which had been moved from by
    // then. This relies on options_ being declared before folder_ in the class.
    game_dir_ = folder_.root().wstring();
    if (!game_dir_.ends_with(L'\\'))
        game_dir_ += L'\\';
    // Must come before load(): fill_block reads the settings file through g_host, not through an
    // argument.
    g_host = this;
}

Host* current_host() { return g_host; }

void fill_block(ormel::LinkBlock& b, const HostOptions& options) {
    HostOptions filled = options;
    filled.embedded_settings =
        standin::embedded_settings_for(options, g_host ? g_host->read_game_file(standin::kModSettingsFile) : "");
    standin::fill_link_block(b, g_cells, filled, reinterpret_cast<std::uint64_t>(&game_cheat_handler));
}

bool Host::load() {
    dll_ = map_dll(options_.dll_path.wstring());
    if (!dll_.base) {
        std::printf("host: %s\n", dll_.error.c_str());
        return false;
    }
    link_ = reinterpret_cast<ormel::LinkBlock*>(dll_.find_export("ORMEL_LINK"));
    // Checked before anything is written, because the layout fill_block writes is right just for a
    // block of this kind and version.
    if (!link_ || std::memcmp(link_->magic, "ORMLLNK1", 8) != 0 || link_->version != 2) {
        std::printf("host: the DLL has no usable ORMEL_LINK\n");
        return false;
    }
    fill_block(*link_, options_);
    return true;
}

// Each of these calls looks its export up afresh, so no address into an image that release() has
// freed is kept.
void Host::early_init() { entry<void (*)()>("ormel_early_init")(); }
int Host::queue_action(const std::string& name) {
    return entry<int (*)(const char*, std::uint64_t)>("ormel_queue_action")(name.data(), name.size());
}
int Host::unload() { return entry<int (*)()>("ormel_unload")(); }
std::uint64_t Host::game_input(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d, double, double,
                               double, double) {
    auto hook = entry<std::uint64_t (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)>("ormel_input_hook");
    return hook(a, b, c, d);
}

void Host::release() {
    std::vector<HANDLE> threads;
    {
        // The list is taken out under the lock and waited on without it: a thread of the library
        // may need this mutex in h_free or h_close before it can end.
        std::lock_guard<std::mutex> g(g_heap_mu);
        threads.swap(g_library_threads);
    }
    bool running = false;
    for (HANDLE t : threads) {
        // Up to 10 seconds for a thread. After the first timeout the rest are not waited for, but
        // their handles are still closed.
        running = running || WaitForSingleObject(t, 10000) != WAIT_OBJECT_0;
        CloseHandle(t);
    }
    if (running)
        check_failed(__FILE__, __LINE__, "a thread of the library still runs; its image stays mapped");
    else if (dll_.base)
        VirtualFree(dll_.base, 0, MEM_RELEASE);
    dll_ = MappedDll{};
    link_ = nullptr;
}

std::vector<std::uint64_t> heap_blocks_held() {
    std::lock_guard<std::mutex> g(g_heap_mu);
    std::vector<std::uint64_t> sizes;
    // Sizes come in address order, not in the order of allocation.
    for (const auto& [block, size] : g_heap_blocks)
        sizes.push_back(size);
    return sizes;
}

std::size_t files_held() {
    std::lock_guard<std::mutex> g(g_heap_mu);
    return g_open_files.size();
}

std::size_t library_threads_running() {
    std::lock_guard<std::mutex> g(g_heap_mu);
    // A wait of 0 ms is a poll: a thread's handle is signalled once the thread has ended. The
    // length of the list would count ended threads too.
    return static_cast<std::size_t>(std::count_if(g_library_threads.begin(), g_library_threads.end(),
                                                  [](HANDLE t) { return WaitForSingleObject(t, 0) != WAIT_OBJECT_0; }));
}

void Host::advance_ms(std::uint64_t ms) { g_virtual_micros += ms * 1000; }
std::vector<std::string> Host::debug_lines() const { return g_debug.lines(); }
std::vector<std::string> Host::log_messages() const { return standin::log_messages(debug_lines()); }

bool Host::debug_has(std::string_view text) const {
    for (const std::string& line : debug_lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool Host::logged(std::string_view message) const {
    for (const std::string& m : log_messages())
        if (m == message)
            return true;
    return false;
}
void Host::clear_debug() { g_debug.clear(); }
void Host::set_debug_sink(std::function<void(const std::string& line)> sink) { g_debug.set_sink(std::move(sink)); }

// Runs before wmain, from the static objects WIN_SCENARIO defines. A second scenario of the same
// name replaces the first.
ScenarioRegistrar::ScenarioRegistrar(const char* name, ScenarioFn fn) { scenarios()[name] = fn; }
int check_failures() { return g_failures; }
void check_failed(const char* file, int line, const std::string& what) {
    // The scenario carries on after a failed check, so one run can report several.
    ++g_failures;
    std::printf("CHECK FAILED %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

} // namespace winhost

// ormel_host [--dll PATH] [--game DIR] [--real-clock] [--echo] (list | SCENARIO), or ormel_host play ...
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(winhost::utf8(argv[i]));
    if (!args.empty() && args[0] == "play")
        return winhost::run_play_command({args.begin() + 1, args.end()});
    standin::HostCommandLine line = standin::parse_host_command_line(args);
    if (!line.error.empty()) {
        const std::string program = winhost::narrow(std::filesystem::path(argv[0]).filename().wstring());
        std::printf("host: %s\nusage: %s %s\n       %s %s\n", line.error.c_str(), program.c_str(),
                    standin::kHostUsage.data(), program.c_str(), standin::kPlayUsage.data());
        return 2;
    }
    const std::string& scenario = line.scenario;
    if (scenario.empty() || scenario == "list") {
        for (auto& [name, fn] : winhost::scenarios())
            std::printf("%s\n", name.c_str());
        // Both cases print the names, but leaving the scenario out counts as a usage error and
        // gives 2.
        return scenario.empty() ? 2 : 0;
    }
    auto it = winhost::scenarios().find(scenario);
    if (it == winhost::scenarios().end()) {
        std::printf("host: no scenario named %s\n", scenario.c_str());
        return 2;
    }
    winhost::Host host(std::move(line.options));
    // The DLL is not mapped yet: a scenario calls load() itself if it needs the library.
    it->second(host);
    std::fflush(stdout);
    if (winhost::check_failures()) {
        std::printf("scenario %s: %d check(s) failed\n", scenario.c_str(), winhost::check_failures());
        return 1;
    }
    std::printf("scenario %s: ok\n", scenario.c_str());
    return 0;
}
