/*
 * Fills the game image's import slots with function addresses and keeps the switches and counters
 * tests use to steer and observe those functions. On Windows the slots get kernel32 addresses,
 * except for a wrapper around the move; elsewhere they get local functions that translate paths
 * and work through POSIX calls, where file_faults can make a file call fail. install() has to run
 * before clear_slot(), since it commits the pages and records which slots are in use. Directory
 * searches share a locked table that maps handles to open directories.
 */
#include "standin/game/image/game_imports.h"

#include <atomic>

#include "standin/game/image/game_image.h"
#include "standin/game/layout/entities.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "ormel-rt/text/utf8.h"
#include "ormel-rt/windows/win32.h"
#include "standin/system_modules/posix_files.h"
#include "standin/system_modules/posix_memory.h"
#include "standin/host/file_faults.h"
#include "standin/system_modules/windows_modules.h"
#endif

namespace standin {

namespace {

std::atomic<bool> g_fail_moves{false};
void (*g_before_move)() = nullptr;
std::atomic<std::uint32_t> g_move_calls{0};
std::atomic<std::uint32_t> g_last_move_flags{0};
std::atomic<std::uint32_t> g_create_directory_calls{0};
// The slots of the latest install, kept so that clear_slot() writes to the same addresses even
// when a caller passed its own set.
std::array<std::uint32_t, 12> g_slots = layout::imports::kSlots;

#if defined(_WIN32)

// Counts the call and records its flags before the forced failure, so refused moves are visible to
// tests too. The before_move hook is not run in this variant.
BOOL WINAPI move_file(LPCWSTR from, LPCWSTR to, DWORD flags) {
    g_move_calls++;
    g_last_move_flags = flags;
    if (g_fail_moves)
        return FALSE;
    return MoveFileExW(from, to, flags);
}

// The position in this list decides which slot an address goes to, so the order has to agree with
// the slot array and with the POSIX list further down.
std::array<std::uint64_t, 12> functions() {
    HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
    auto get = [&](const char* name) { return reinterpret_cast<std::uint64_t>(GetProcAddress(k32, name)); };
    return {get("GetFileAttributesW"), get("CreateDirectoryW"),
            get("DeleteFileW"),        reinterpret_cast<std::uint64_t>(&move_file),
            get("FindFirstFileW"),     get("FindNextFileW"),
            get("FindClose"),          get("VirtualAlloc"),
            get("VirtualQueryEx"),     get("GetCurrentProcess"),
            get("LoadLibraryExW"),     get("LoadLibraryExA")};
}

#else

using ormel::i32;
using ormel::u32;
using ormel::u64;
using ormel::win::FindDataW;

void* const kInvalidHandle = reinterpret_cast<void*>(~u64{0});

bool stat_path(const char16_t* path, struct stat* sb, std::string* native = nullptr) {
    std::optional<std::string> p = posix_win::native_path(path);
    if (!p)
        return false;
    if (native)
        *native = *p;
    return ::stat(p->c_str(), sb) == 0;
}

u32 attributes_of(const struct stat& sb) {
    return S_ISDIR(sb.st_mode) ? ormel::win::kFileAttributeDirectory : 0x20; // archive
}

ORMEL_MSABI u32 get_file_attributes(const char16_t* path) {
    if (file_faults::fail_this_call("GetFileAttributesW"))
        return ormel::win::kInvalidFileAttributes;
    struct stat sb;
    return stat_path(path, &sb) ? attributes_of(sb) : ormel::win::kInvalidFileAttributes;
}

// Counts attempts, including those that fail. mkdir creates just the last part of the path, so a
// missing parent or an existing directory gives 0.
ORMEL_MSABI i32 create_directory(const char16_t* path, void*) {
    g_create_directory_calls++;
    if (file_faults::fail_this_call("CreateDirectoryW"))
        return 0;
    std::optional<std::string> p = posix_win::native_path(path);
    return p && ::mkdir(p->c_str(), 0755) == 0 ? 1 : 0;
}

ORMEL_MSABI i32 delete_file(const char16_t* path) {
    if (file_faults::fail_this_call("DeleteFileW"))
        return 0;
    std::optional<std::string> p = posix_win::native_path(path);
    struct stat sb;
    if (!p || ::stat(p->c_str(), &sb) != 0 || S_ISDIR(sb.st_mode))
        return 0;
    return ::unlink(p->c_str()) == 0 ? 1 : 0;
}

// The hook runs after counting but before the failure checks and before anything changes on disk,
// so a test that stops there leaves both paths as they were.
ORMEL_MSABI i32 move_file(const char16_t* from, const char16_t* to, u32 flags) {
    g_move_calls++;
    g_last_move_flags = flags;
    if (g_before_move)
        g_before_move();
    if (file_faults::fail_this_call("MoveFileExW") || g_fail_moves)
        return 0;
    std::optional<std::string> a = posix_win::native_path(from), b = posix_win::native_path(to);
    if (!a || !b)
        return 0;
    struct stat sb;
    // rename() would silently replace an existing file, so the target is checked first: an
    // existing directory is refused with any flags, an existing file unless the replace flag is
    // set.
    if (::stat(b->c_str(), &sb) == 0 && (S_ISDIR(sb.st_mode) || !(flags & ormel::win::kMoveFileReplaceExisting)))
        return 0;
    return ::rename(a->c_str(), b->c_str()) == 0 ? 1 : 0;
}

// Finds: '*' and '?' in the last part of the pattern, letters without case.
struct Find {
    // Open from find_first_file until find_close; its read position is what lets find_next_file
    // carry on where the last match stopped.
    DIR* dir;
    std::string folder;
    std::string pattern;
};
std::mutex g_find_mu;
std::map<u64, Find> g_finds;
u64 g_next_find = 0x200000;

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A '*' either matches nothing, moving on in the pattern, or swallows one character and stays. For
// "*.TXT" against "a.txt" it swallows "a", then the rest matches letter by letter with case
// folded. A '?' needs a character to be there.
bool matches(const char* p, const char* s) {
    if (*p == 0)
        return *s == 0;
    if (*p == '*')
        return matches(p + 1, s) || (*s != 0 && matches(p, s + 1));
    if (*s == 0)
        return false;
    return (*p == '?' || fold(*p) == fold(*s)) && matches(p + 1, s + 1);
}

// Reads on from the directory's current position to the next match. Entries that stat() cannot
// resolve, such as dangling links, are skipped instead of ending the search. Once a search is in
// g_finds, the caller must hold g_find_mu.
bool next_match(Find& f, FindDataW* data) {
    while (dirent* e = readdir(f.dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
            !matches(f.pattern.c_str(), e->d_name))
            continue;
        struct stat sb;
        if (::stat((f.folder + "/" + e->d_name).c_str(), &sb) != 0)
            continue;
        std::memset(data, 0, sizeof *data);
        data->attributes = attributes_of(sb);
        const u64 size = S_ISDIR(sb.st_mode) ? 0 : static_cast<u64>(sb.st_size);
        // A 5 GiB file, 0x140000000 bytes, is stored as high 1 and low 0x40000000.
        data->size_high = static_cast<u32>(size >> 32);
        data->size_low = static_cast<u32>(size);
        std::u16string name = ormel::utf8_to_utf16(e->d_name);
        // Longer names are cut to 259 units; the memset above leaves the zero that ends the name.
        std::memcpy(data->file_name, name.data(), std::min<size_t>(name.size(), 259) * 2);
        return true;
    }
    return false;
}

ORMEL_MSABI void* find_first_file(const char16_t* pattern, FindDataW* data) {
    if (file_faults::fail_this_call("FindFirstFileW"))
        return kInvalidHandle;
    std::optional<std::string> p = posix_win::native_path(pattern);
    if (!p)
        return kInvalidHandle;
    const size_t slash = p->rfind('/');
    Find f{nullptr, slash == std::string::npos ? "." : p->substr(0, slash), p->substr(slash + 1)};
    f.dir = opendir(f.folder.c_str());
    if (f.dir == nullptr)
        return kInvalidHandle;
    // No match counts as failure, as with FindFirstFileW. The search is not in the table yet, so
    // the directory has to be closed here.
    if (!next_match(f, data)) {
        closedir(f.dir);
        return kInvalidHandle;
    }
    std::lock_guard<std::mutex> g(g_find_mu);
    u64 h = g_next_find;
    g_next_find += 4;
    g_finds[h] = std::move(f);
    return reinterpret_cast<void*>(h);
}

ORMEL_MSABI i32 find_next_file(void* handle, FindDataW* data) {
    if (file_faults::fail_this_call("FindNextFileW"))
        return 0;
    std::lock_guard<std::mutex> g(g_find_mu);
    auto it = g_finds.find(reinterpret_cast<u64>(handle));
    // An unknown handle and the end of the listing both give 0.
    return it != g_finds.end() && next_match(it->second, data) ? 1 : 0;
}

ORMEL_MSABI i32 find_close(void* handle) {
    // The injected failure changes just the result: the directory is still closed and its entry
    // erased, so a test that forces it leaks nothing.
    const bool fail = file_faults::fail_this_call("FindClose");
    std::lock_guard<std::mutex> g(g_find_mu);
    auto it = g_finds.find(reinterpret_cast<u64>(handle));
    if (it == g_finds.end())
        return 0;
    closedir(it->second.dir);
    g_finds.erase(it);
    return fail ? 0 : 1;
}

ORMEL_MSABI void* virtual_alloc(void* a, u64 size, u32 type, u32 protect) {
    return posix_win::virtual_alloc(a, size, type, protect);
}

ORMEL_MSABI u64 virtual_query_ex(void*, const void* address, ormel::win::MemoryBasicInformation* info, u64 length) {
    return posix_win::virtual_query(address, info, length);
}

// The all-ones value is also what Windows returns as the current process's pseudo handle;
// virtual_query_ex ignores its process argument.
ORMEL_MSABI void* get_current_process() { return kInvalidHandle; }

// Gives null when no WindowsModules is current or the name is null; the flags are ignored.
ORMEL_MSABI void* load_library_ex_w(const char16_t* name, void*, u32) {
    WindowsModules* w = WindowsModules::current();
    return w && name ? w->load_library(name) : nullptr;
}

ORMEL_MSABI void* load_library_ex_a(const char* name, void*, u32) {
    WindowsModules* w = WindowsModules::current();
    return w && name ? w->load_library(ormel::utf8_to_utf16(name)) : nullptr;
}

template <typename F>
std::uint64_t address_of(F f) {
    return reinterpret_cast<std::uint64_t>(f);
}

std::array<std::uint64_t, 12> functions() {
    return {address_of(get_file_attributes), address_of(create_directory),  address_of(delete_file),
            address_of(move_file),           address_of(find_first_file),   address_of(find_next_file),
            address_of(find_close),          address_of(virtual_alloc),     address_of(virtual_query_ex),
            address_of(get_current_process), address_of(load_library_ex_w), address_of(load_library_ex_a)};
}

#endif

} // namespace

// Writes every slot anew, so it also restores those emptied by clear_slot(), and puts the switches
// and counters back to their starting state. Anything a test sets through fail_moves() or
// before_move() must therefore come after this call.
void GameImports::install(const std::array<std::uint32_t, 12>& slots) {
    GameImage& image = GameImage::instance();
    const std::array<std::uint64_t, 12> fns = functions();
    g_slots = slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        // Slots may share a page; committing it again keeps the addresses already written there.
        image.commit(slots[i], 8);
        *image.at<std::uint64_t>(slots[i]) = fns[i];
    }
    g_fail_moves = false;
    g_before_move = nullptr;
    g_move_calls = 0;
    g_last_move_flags = 0;
    g_create_directory_calls = 0;
}

void GameImports::clear_slot(ormel::GameImport which) {
    *GameImage::instance().at<std::uint64_t>(g_slots[static_cast<size_t>(which)]) = 0;
}

void GameImports::fail_moves(bool on) { g_fail_moves = on; }
void GameImports::before_move(void (*hook)()) { g_before_move = hook; }
std::uint32_t GameImports::move_calls() { return g_move_calls; }
std::uint32_t GameImports::last_move_flags() { return g_last_move_flags; }
std::uint32_t GameImports::create_directory_calls() { return g_create_directory_calls; }

// The image always holds its header page and the pool and player slots, empty until a
// game writes them.
void link_game_image(ormel::LinkBlock& block) {
    GameImage::instance().commit(0, 0x1000);
    for (const auto& slot : layout::entities::kData)
        GameImage::instance().commit(slot.rva, slot.bytes);
    // The block receives the address of the region itself, so it remains correct after a GameImage
    // reset, though the pages committed here would have to be committed again.
    block.image_base = GameImage::instance().base();
}

} // namespace standin
