/*
 * Provides in-memory kernelbase, kernel32 and user32 modules whose exports run on POSIX calls and
 * on state that a test can set and read back. The constructor builds the three images, whose
 * export tables lead to the k_ and u_ functions, and makes entries for the modules that count as
 * loaded. The exports have no object argument, so they reach the one live instance through two
 * globals that the constructor sets and the destructor clears. Keys, windows, offered libraries
 * and protection failures are set through the class and seen by the exports in the shared State.
 */
#include "standin/system_modules/windows_modules.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/text/utf8.h"
#include "standin/system_modules/loaded_module.h"
#include "standin/system_modules/posix_files.h"
#include "standin/system_modules/posix_memory.h"

namespace standin {

using ormel::i16;
using ormel::i32;
using ormel::i64;
using ormel::u32;
using ormel::u64;

// Shared by the exports and the class methods. `mu` guards the key, window, handle, view and
// library tables; it isn't recursive, so code holding it must not call anything here that locks it
// again.
struct WindowsModules::State {
    WindowsOptions options;
    std::unique_ptr<PeImage> kernelbase, kernel32, user32;
    // Built from the addresses of the images above; being declared after them, they are also
    // destroyed before them.
    std::unique_ptr<LoadedModule> kernelbase_entry, kernel32_entry, user32_entry;
    // `base` is borrowed: the memory belongs to whoever offered the library, and State doesn't
    // unmap it.
    struct Offered {
        std::u16string base_name;
        void* base;
        u32 size;
        std::unique_ptr<LoadedModule> entry; // once loaded
    };
    std::map<std::string, Offered> offered; // by lower-case name
    std::vector<std::string> load_requests;

    mutable std::mutex mu;
    bool key_down[256] = {};
    bool key_pressed[256] = {}; // pressed since the last GetAsyncKeyState of that key
    std::uint64_t async_key_calls = 0;
    void* foreground = nullptr;
    struct Owner {
        u32 thread_id;
        u32 process_id;
    };
    // Window pointers serve as plain keys in these tables and aren't dereferenced, so a test can
    // use made-up values.
    std::map<void*, Owner> owners;
    std::map<std::pair<void*, int>, i64> longs;

    enum class Kind { File, Mapping };
    struct Handle {
        Kind kind;
        int fd;
        u64 size;
    };
    std::map<u64, Handle> handles;
    u64 next_handle = 0x100000;
    // UnmapViewOfFile passes only an address, so the length munmap needs is kept here.
    std::map<u64, u64> views; // address -> length
    std::string mapping_dir;

    // Atomic because the exports update these without taking `mu`.
    std::atomic<u64> sleeps{0};
    std::atomic<u32> last_sleep{0};
    std::atomic<u64> flushes{0};
    std::atomic<u64> protects{0};
    std::atomic<bool> fail_protect{false};

    // The caller holds `mu`, and the table takes over `fd`. Handles run 0x100000, 0x100004,
    // 0x100008 and aren't reused, so a closed handle stays unknown instead of naming a later file.
    u64 add_handle(Kind kind, int fd, u64 size) {
        u64 h = next_handle;
        next_handle += 4;
        handles[h] = {kind, fd, size};
        return h;
    }
};

namespace {

// Both are set only while an instance lives, so the exports may be called only between its
// construction and destruction.
WindowsModules* g_current = nullptr;
WindowsModules::State* g_state = nullptr;

// All bits set: on Windows this is INVALID_HANDLE_VALUE and also the pseudo handle for the current
// process.
void* const kInvalidHandle = reinterpret_cast<void*>(~u64{0});

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// --- kernelbase / kernel32 ----------------------------------------------------

ORMEL_MSABI void* k_virtual_alloc(void* a, u64 size, u32 type, u32 protect) {
    return posix_win::virtual_alloc(a, size, type, protect);
}
ORMEL_MSABI i32 k_virtual_free(void* a, u64 size, u32 type) { return posix_win::virtual_free(a, size, type); }
ORMEL_MSABI i32 k_virtual_protect(void* a, u64 size, u32 protect, u32* old) {
    // Counted before the failure switch is looked at, so refused calls show in
    // virtual_protect_calls too.
    g_state->protects++;
    if (g_state->fail_protect)
        return 0;
    return posix_win::virtual_protect(a, size, protect, old);
}
ORMEL_MSABI i32 k_flush_instruction_cache(void*, const void*, u64) {
    g_state->flushes++;
    return 1;
}
ORMEL_MSABI void* k_get_current_process() { return kInvalidHandle; }
ORMEL_MSABI u32 k_get_current_process_id() { return static_cast<u32>(getpid()); }

ORMEL_MSABI u32 k_get_environment_variable(const char16_t* name, char16_t* buffer, u32 capacity) {
    const char* value = getenv(ormel::utf16_to_utf8(name).c_str());
    if (value == nullptr)
        return 0;
    std::u16string wide = ormel::utf8_to_utf16(value);
    // The two answers differ by the NUL: for "abc", capacity 3 returns 4 and leaves the buffer
    // alone, while capacity 4 fills it and returns 3.
    if (capacity <= wide.size())
        return static_cast<u32>(wide.size() + 1); // the room it needs, NUL included
    std::memcpy(buffer, wide.data(), wide.size() * 2);
    buffer[wide.size()] = 0;
    return static_cast<u32>(wide.size());
}

// No real time passes in the stand-in: a sleep only yields.
ORMEL_MSABI void k_sleep(u32 ms) {
    g_state->sleeps++;
    g_state->last_sleep = ms;
    sched_yield();
}

ORMEL_MSABI void* k_create_file(const char16_t* path, u32 access, u32, void*, u32 disposition, u32, void*) {
    std::optional<std::string> native = posix_win::native_path(path);
    if (!native)
        return kInvalidHandle;
    int fd = posix_win::open_file(*native, access, disposition);
    if (fd < 0)
        return kInvalidHandle;
    // Only the handle table needs the lock; the path lookup and the open run outside it.
    std::lock_guard<std::mutex> g(g_state->mu);
    return reinterpret_cast<void*>(g_state->add_handle(WindowsModules::State::Kind::File, fd, 0));
}

// Puts every mapping on a file descriptor: a file found by name, an unlinked temporary file, or a
// duplicate of the given file's descriptor. Failure answers null, whereas k_create_file answers
// kInvalidHandle.
ORMEL_MSABI void* k_create_file_mapping(void* file, void*, u32, u32 size_high, u32 size_low, const char16_t* name) {
    auto& s = *g_state;
    // The halves join into 64 bits: high 1 and low 0x10 give 0x100000010.
    u64 size = (u64{size_high} << 32) | size_low;
    int fd = -1;
    if (file == kInvalidHandle) {
        if (name != nullptr) {
            // One name leads to one file, which is how separate mappings of that name share
            // memory. There is no O_TRUNC, so opening it again keeps the contents.
            fd = ::open(g_current->mapping_file(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        } else {
            std::string tmpl = s.mapping_dir + "/anon-XXXXXX";
            // mkstemp writes the chosen name into tmpl. With the name unlinked at once, the file
            // lives only as long as a descriptor or view still refers to it.
            fd = mkstemp(tmpl.data());
            if (fd >= 0)
                ::unlink(tmpl.c_str());
        }
    } else {
        // This lock has to end with the block, because `mu` is taken again below for add_handle.
        std::lock_guard<std::mutex> g(s.mu);
        auto it = s.handles.find(reinterpret_cast<u64>(file));
        if (it == s.handles.end() || it->second.kind != WindowsModules::State::Kind::File)
            return nullptr;
        // With a descriptor of its own, the mapping keeps working after the file handle is closed.
        fd = ::dup(it->second.fd);
    }
    if (fd < 0)
        return nullptr;
    struct stat sb;
    if (fstat(fd, &sb) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Size 0 asks for the file's current size; an empty file then leaves nothing to map and is
    // refused below.
    if (size == 0)
        size = static_cast<u64>(sb.st_size);
    // A file shorter than the mapping is extended first, since touching pages past the end of a
    // file raises SIGBUS. A longer file keeps its length.
    if (size == 0 || (static_cast<u64>(sb.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(s.mu);
    return reinterpret_cast<void*>(s.add_handle(WindowsModules::State::Kind::Mapping, fd, size));
}

ORMEL_MSABI void* k_map_view_of_file(void* mapping, u32 access, u32 offset_high, u32 offset_low, u64 bytes) {
    auto& s = *g_state;
    std::lock_guard<std::mutex> g(s.mu);
    auto it = s.handles.find(reinterpret_cast<u64>(mapping));
    if (it == s.handles.end() || it->second.kind != WindowsModules::State::Kind::Mapping)
        return nullptr;
    const u64 offset = (u64{offset_high} << 32) | offset_low;
    if (offset >= it->second.size)
        return nullptr;
    // Zero bytes means the rest of the mapping: size 0x3000 at offset 0x1000 gives 0x2000.
    const u64 len = bytes != 0 ? bytes : it->second.size - offset;
    int prot = PROT_READ;
    if (access & 0x2) // FILE_MAP_WRITE (also part of FILE_MAP_ALL_ACCESS)
        prot |= PROT_WRITE;
    if (access & 0x20) // FILE_MAP_EXECUTE
        prot |= PROT_EXEC;
    // MAP_SHARED lets other views of the same file see the writes. The offset must be a multiple
    // of the page size, or mmap fails and the answer is null.
    void* p = mmap(nullptr, len, prot, MAP_SHARED, it->second.fd, static_cast<off_t>(offset));
    if (p == MAP_FAILED)
        return nullptr;
    s.views[reinterpret_cast<u64>(p)] = len;
    return p;
}

ORMEL_MSABI i32 k_unmap_view_of_file(const void* view) {
    auto& s = *g_state;
    std::lock_guard<std::mutex> g(s.mu);
    // Only the exact start of a view is found; an address further inside it answers 0.
    auto it = s.views.find(reinterpret_cast<u64>(view));
    if (it == s.views.end())
        return 0;
    munmap(const_cast<void*>(view), it->second);
    s.views.erase(it);
    return 1;
}

// Serves file and mapping handles alike. Existing views stay usable, because a mapped file doesn't
// need its descriptor to remain open.
ORMEL_MSABI i32 k_close_handle(void* handle) {
    auto& s = *g_state;
    std::lock_guard<std::mutex> g(s.mu);
    auto it = s.handles.find(reinterpret_cast<u64>(handle));
    if (it == s.handles.end())
        return 0;
    ::close(it->second.fd);
    s.handles.erase(it);
    return 1;
}

ORMEL_MSABI void* k_load_library(const char16_t* name) { return name ? g_current->load_library(name) : nullptr; }

// --- user32 -------------------------------------------------------------------

ORMEL_MSABI i16 u_get_async_key_state(i32 vk) {
    auto& s = *g_state;
    // Leaves before the counter, so keys out of range don't add to async_key_state_calls.
    if (vk < 0 || vk > 255)
        return 0;
    std::lock_guard<std::mutex> g(s.mu);
    ++s.async_key_calls;
    // Bit 15 is the key's present state and bit 0 a press since the last call. A key tapped and
    // released between polls gives 0x0001 and then 0; one that stays held gives 0x8001 and then
    // 0x8000.
    i16 r = static_cast<i16>((s.key_down[vk] ? 0x8000 : 0) | (s.key_pressed[vk] ? 1 : 0));
    s.key_pressed[vk] = false;
    return r;
}
ORMEL_MSABI void* u_get_foreground_window() {
    std::lock_guard<std::mutex> g(g_state->mu);
    return g_state->foreground;
}
ORMEL_MSABI u32 u_get_window_thread_process_id(void* window, u32* process_id) {
    std::lock_guard<std::mutex> g(g_state->mu);
    auto it = g_state->owners.find(window);
    if (it == g_state->owners.end()) {
        if (process_id)
            *process_id = 0;
        return 0;
    }
    if (process_id)
        *process_id = it->second.process_id;
    return it->second.thread_id;
}
ORMEL_MSABI i64 u_get_window_long_ptr(void* window, i32 index) {
    std::lock_guard<std::mutex> g(g_state->mu);
    auto it = g_state->longs.find({window, index});
    return it == g_state->longs.end() ? 0 : it->second;
}
ORMEL_MSABI i64 u_set_window_long_ptr(void* window, i32 index, i64 value) {
    std::lock_guard<std::mutex> g(g_state->mu);
    // A missing slot is created as 0, so the first set answers 0, just as a get of an unset index
    // does.
    i64& slot = g_state->longs[{window, index}];
    i64 previous = slot;
    slot = value;
    return previous;
}
// Takes no lock, so the called procedure can itself use the window exports.
ORMEL_MSABI i64 u_call_window_proc(ormel::win::WindowProcFn previous, void* window, u32 message, u64 wparam,
                                   i64 lparam) {
    return previous ? previous(window, message, wparam, lparam) : 0;
}

const void* fn(auto f) { return reinterpret_cast<const void*>(f); }

std::vector<PeExport> kernelbase_exports() {
    return {
        {"VirtualAlloc", fn(k_virtual_alloc), {}},
        {"VirtualFree", fn(k_virtual_free), {}},
        {"VirtualProtect", fn(k_virtual_protect), {}},
        {"FlushInstructionCache", fn(k_flush_instruction_cache), {}},
        {"GetCurrentProcess", fn(k_get_current_process), {}},
        {"GetCurrentProcessId", fn(k_get_current_process_id), {}},
        {"GetEnvironmentVariableW", fn(k_get_environment_variable), {}},
        {"Sleep", fn(k_sleep), {}},
        {"CreateFileW", fn(k_create_file), {}},
        {"CreateFileMappingW", fn(k_create_file_mapping), {}},
        {"MapViewOfFile", fn(k_map_view_of_file), {}},
        {"UnmapViewOfFile", fn(k_unmap_view_of_file), {}},
        {"CloseHandle", fn(k_close_handle), {}},
        {"LoadLibraryW", fn(k_load_library), {}},
    };
}

// Matches the kernelbase list except for Sleep and MapViewOfFile, which have no target and forward
// to kernelbase. The two forwarders spell the module in different letter case, so following both
// takes a lookup that ignores case.
std::vector<PeExport> kernel32_exports() {
    return {
        {"VirtualAlloc", fn(k_virtual_alloc), {}},
        {"VirtualFree", fn(k_virtual_free), {}},
        {"VirtualProtect", fn(k_virtual_protect), {}},
        {"FlushInstructionCache", fn(k_flush_instruction_cache), {}},
        {"GetCurrentProcess", fn(k_get_current_process), {}},
        {"GetCurrentProcessId", fn(k_get_current_process_id), {}},
        {"GetEnvironmentVariableW", fn(k_get_environment_variable), {}},
        {"Sleep", nullptr, "kernelbase.Sleep"},
        {"CreateFileW", fn(k_create_file), {}},
        {"CreateFileMappingW", fn(k_create_file_mapping), {}},
        {"MapViewOfFile", nullptr, "KERNELBASE.MapViewOfFile"},
        {"UnmapViewOfFile", fn(k_unmap_view_of_file), {}},
        {"CloseHandle", fn(k_close_handle), {}},
        {"LoadLibraryW", fn(k_load_library), {}},
    };
}

std::vector<PeExport> user32_exports() {
    return {
        {"GetAsyncKeyState", fn(u_get_async_key_state), {}},
        {"GetForegroundWindow", fn(u_get_foreground_window), {}},
        {"GetWindowThreadProcessId", fn(u_get_window_thread_process_id), {}},
        {"GetWindowLongPtrW", fn(u_get_window_long_ptr), {}},
        {"SetWindowLongPtrW", fn(u_set_window_long_ptr), {}},
        {"CallWindowProcW", fn(u_call_window_proc), {}},
    };
}

std::unique_ptr<LoadedModule> load(const std::unique_ptr<PeImage>& image, const char16_t* name) {
    return std::make_unique<LoadedModule>(name, image->base(), image->size_of_image());
}

} // namespace

WindowsModules::WindowsModules(WindowsOptions options) : state_(std::make_unique<State>()) {
    // The globals can hold only one instance; a second would redirect the exports of the first to
    // its own state.
    if (g_current != nullptr) {
        std::fprintf(stderr, "stand-in Windows modules: installed twice\n");
        std::abort();
    }
    // Set before any module entry is made, so the exports have their state by the time a module
    // counts as loaded.
    g_current = this;
    g_state = state_.get();
    auto& s = *state_;
    s.options = options;
    char tmpl[] = "/tmp/ormel-maps-XXXXXX";
    // mkdtemp fills in the X characters in place, so tmpl must be a writable array. If it fails,
    // mapping files go directly into /tmp.
    char* dir = mkdtemp(tmpl);
    s.mapping_dir = dir ? dir : "/tmp";
    // All three images are built whatever the options say; the options only decide which entries
    // exist from the start, and load_library can add the others later.
    s.kernelbase = PeImage::build("KERNELBASE.dll", kernelbase_exports());
    s.kernel32 = PeImage::build("KERNEL32.dll", kernel32_exports());
    s.user32 = PeImage::build("USER32.dll", user32_exports());
    // Load order as in a real process: kernel32 pulls in kernelbase.
    s.kernel32_entry = load(s.kernel32, u"KERNEL32.DLL");
    if (options.kernelbase_loaded)
        s.kernelbase_entry = load(s.kernelbase, u"KERNELBASE.dll");
    if (options.user32_loaded)
        s.user32_entry = load(s.user32, u"USER32.dll");
}

WindowsModules::~WindowsModules() {
    auto& s = *state_;
    // Views and handles that were left open are released here, as nothing else would do it.
    for (auto& [view, len] : s.views)
        munmap(reinterpret_cast<void*>(view), len);
    for (auto& [h, handle] : s.handles)
        ::close(handle.fd);
    // Entries refer to image memory, so they go while the images still exist.
    s.offered.clear();
    s.user32_entry.reset();
    s.kernelbase_entry.reset();
    s.kernel32_entry.reset();
    std::error_code ec;
    // The fallback directory is shared with the whole system, so it must not be removed. The error
    // code keeps a failed removal from throwing out of the destructor.
    if (s.mapping_dir != "/tmp")
        std::filesystem::remove_all(s.mapping_dir, ec);
    g_current = nullptr;
    g_state = nullptr;
}

WindowsModules* WindowsModules::current() { return g_current; }

// Null means not loaded yet: the image already exists, but the module counts as loaded only once
// it has an entry. kernel32 needs no such test because the constructor always makes its entry.
void* WindowsModules::kernelbase() const { return state_->kernelbase_entry ? state_->kernelbase->base() : nullptr; }
void* WindowsModules::kernel32() const { return state_->kernel32->base(); }
void* WindowsModules::user32() const { return state_->user32_entry ? state_->user32->base() : nullptr; }

void* WindowsModules::load_library(std::u16string_view name) {
    // Lookup uses lower case with the ending added when absent, so "USER32" becomes "user32.dll".
    // A directory in the name is kept and won't match a bare name.
    std::string n = lower_ascii(ormel::utf16_to_utf8(name));
    if (n.size() < 4 || n.substr(n.size() - 4) != ".dll")
        n += ".dll";
    auto& s = *state_;
    std::lock_guard<std::mutex> g(s.mu);
    // Recorded in its normalized form before the lookup, so names that can't be loaded are listed
    // too.
    s.load_requests.push_back(n);
    // Offered libraries are tried first and can take the place of a built-in name. The first load
    // makes the entry; later loads answer the same base.
    if (auto it = s.offered.find(n); it != s.offered.end()) {
        State::Offered& o = it->second;
        if (!o.entry)
            o.entry = std::make_unique<LoadedModule>(o.base_name, o.base, o.size);
        return o.base;
    }
    if (n == "kernel32.dll")
        return s.kernel32->base();
    if (n == "kernelbase.dll") {
        if (!s.kernelbase_entry)
            s.kernelbase_entry = load(s.kernelbase, u"KERNELBASE.dll");
        return s.kernelbase->base();
    }
    if (n == "user32.dll") {
        if (!s.user32_entry)
            s.user32_entry = load(s.user32, u"USER32.dll");
        return s.user32->base();
    }
    return nullptr;
}

// base_name must include its .dll ending, because none is added here while load_library looks up
// names that have one. Offering a name again replaces the record and drops its entry.
void WindowsModules::offer_library(std::u16string_view base_name, void* base, std::uint32_t size_of_image) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->offered[lower_ascii(ormel::utf16_to_utf8(base_name))] = State::Offered{std::u16string(base_name), base,
                                                                                   size_of_image, nullptr};
}

// Also destroys the entry if the library was loaded; a name that wasn't offered is ignored.
void WindowsModules::withdraw_library(std::u16string_view base_name) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->offered.erase(lower_ascii(ormel::utf16_to_utf8(base_name)));
}

std::vector<std::string> WindowsModules::load_requests() const {
    std::lock_guard<std::mutex> g(state_->mu);
    return state_->load_requests;
}

void WindowsModules::set_key_down(int vk, bool down) {
    std::lock_guard<std::mutex> g(state_->mu);
    if (vk < 0 || vk > 255)
        return;
    // Only a change from up to down marks a press, so repeating down for a held key adds nothing.
    // Release leaves the mark in place, which lets the next poll see a short tap.
    if (down && !state_->key_down[vk])
        state_->key_pressed[vk] = true;
    state_->key_down[vk] = down;
}
std::uint64_t WindowsModules::async_key_state_calls() const {
    std::lock_guard<std::mutex> g(state_->mu);
    return state_->async_key_calls;
}

void WindowsModules::set_foreground_window(void* window) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->foreground = window;
}
void WindowsModules::set_window_owner(void* window, u32 thread_id, u32 process_id) {
    std::lock_guard<std::mutex> g(state_->mu);
    state_->owners[window] = {thread_id, process_id};
}
i64 WindowsModules::window_long(void* window, int index) const {
    std::lock_guard<std::mutex> g(state_->mu);
    auto it = state_->longs.find({window, index});
    return it == state_->longs.end() ? 0 : it->second;
}

// Affects only the exported VirtualProtect; direct calls to posix_win::virtual_protect don't look
// at this switch.
void WindowsModules::fail_virtual_protect(bool on) { state_->fail_protect = on; }

u64 WindowsModules::sleep_calls() const { return state_->sleeps.load(); }
u32 WindowsModules::last_sleep_ms() const { return state_->last_sleep.load(); }
u64 WindowsModules::flush_instruction_cache_calls() const { return state_->flushes.load(); }
u64 WindowsModules::virtual_protect_calls() const { return state_->protects.load(); }

const std::string& WindowsModules::mapping_dir() const { return state_->mapping_dir; }
// Replacing the separators keeps the file directly inside mapping_dir: "Local\map" becomes
// Local_map. k_create_file_mapping opens the same path, so a test can use it to reach the contents
// of a named mapping.
std::string WindowsModules::mapping_file(std::u16string_view name) const {
    std::string n = ormel::utf16_to_utf8(name);
    for (char& c : n)
        if (c == '\\' || c == '/')
            c = '_';
    return state_->mapping_dir + "/" + n;
}

} // namespace standin
