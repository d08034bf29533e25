/*
 * Redirects three exports of user32 inside this process and puts them back. The constructor first
 * finds the export slots and notes the real functions, then writes the jumps, and only then points
 * the slots at them; the destructor goes the other way. The replacements are plain functions
 * without an object, so their state lives in globals and only one User32Focus may exist at a time.
 * Only lookups made while it is installed get the replacements.
 */
#include "standin/host/win/user32_focus.h"

#include <atomic>
#include <cstring>

namespace winhost {

namespace {

using AsyncKeyStateFn = SHORT(WINAPI*)(int);
using ForegroundFn = HWND(WINAPI*)();
using WindowOwnerFn = DWORD(WINAPI*)(HWND, DWORD*);

// Not a real window: only these two stand-ins ever see it.
HWND const kGameWindow = reinterpret_cast<HWND>(std::uintptr_t{0x4F524D30});

// Atomic, as the replaced functions may be called on another thread than the one that reads or
// sets these.
std::atomic<std::uint64_t> g_async_calls{0};
std::atomic<bool> g_focused{false};
// The real functions, filled in before any slot is redirected, so a replacement always has
// something to forward to.
AsyncKeyStateFn g_real_async = nullptr;
ForegroundFn g_real_foreground = nullptr;
WindowOwnerFn g_real_owner = nullptr;

SHORT WINAPI counted_async_key_state(int vk) {
    g_async_calls.fetch_add(1, std::memory_order_relaxed);
    return g_real_async(vk);
}
HWND WINAPI focused_foreground() { return g_focused.load() ? kGameWindow : g_real_foreground(); }
// Only the made-up window is answered here; any other handle goes to the real function. As with
// the real one, process_id may be null.
DWORD WINAPI focused_owner(HWND window, DWORD* process_id) {
    if (window != kGameWindow)
        return g_real_owner(window, process_id);
    if (process_id)
        *process_id = GetCurrentProcessId();
    return GetCurrentThreadId();
}

struct Patch {
    const char* name;
    const void* target;
    void** real;
    DWORD* entry = nullptr; // the export's slot in the function array
    // 0 means the slot has not been redirected, and the destructor then leaves it alone.
    DWORD old_rva = 0;
};
// The position in this array also fixes the jump: entry i uses the 16 bytes at g_jumps_rva + i *
// 16.
Patch g_patches[] = {
    {"GetAsyncKeyState", reinterpret_cast<const void*>(&counted_async_key_state),
     reinterpret_cast<void**>(&g_real_async)},
    {"GetForegroundWindow", reinterpret_cast<const void*>(&focused_foreground),
     reinterpret_cast<void**>(&g_real_foreground)},
    {"GetWindowThreadProcessId", reinterpret_cast<const void*>(&focused_owner), reinterpret_cast<void**>(&g_real_owner)},
};
// The code takes 2 + 8 + 2 = 12 bytes, and the other 4 stay zero.
constexpr std::size_t kJumpBytes = 16; // movabs rax, imm64; jmp rax; padding

BYTE* g_base = nullptr;
DWORD g_jumps_rva = 0;
BYTE g_saved_slack[sizeof g_patches / sizeof g_patches[0] * kJumpBytes];

template <typename T>
T* at(DWORD rva) {
    return reinterpret_cast<T*>(g_base + rva);
}

// A name's index leads to its ordinal, and the ordinal, not the name's index, picks the slot in
// the function array. Returns the slot itself so that it can be overwritten, or null when the name
// is not exported.
DWORD* export_slot(const char* name) {
    auto* dos = at<IMAGE_DOS_HEADER>(0);
    auto* nt = at<IMAGE_NT_HEADERS64>(static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* dir = at<IMAGE_EXPORT_DIRECTORY>(d.VirtualAddress);
    auto* names = at<DWORD>(dir->AddressOfNames);
    auto* ordinals = at<WORD>(dir->AddressOfNameOrdinals);
    auto* functions = at<DWORD>(dir->AddressOfFunctions);
    for (DWORD i = 0; i < dir->NumberOfNames; ++i)
        if (std::strcmp(at<char>(names[i]), name) == 0)
            return &functions[ordinals[i]];
    return nullptr;
}

// Zero bytes between the section headers and the end of the header page.
DWORD header_slack(std::size_t need) {
    auto* dos = at<IMAGE_DOS_HEADER>(0);
    auto* nt = at<IMAGE_NT_HEADERS64>(static_cast<DWORD>(dos->e_lfanew));
    const DWORD end_of_headers =
        static_cast<DWORD>(reinterpret_cast<BYTE*>(IMAGE_FIRST_SECTION(nt) + nt->FileHeader.NumberOfSections) - g_base);
    // Rounded up to 16: headers ending at 0x3A5 give 0x3B0. The jumps must fit before 0x1000.
    DWORD start = (end_of_headers + 15) & ~15u;
    if (start + need > 0x1000)
        return 0;
    // A byte that is not zero may be in use, so the space is refused. 0 can stand for failure
    // because the DOS header lies there.
    for (std::size_t i = 0; i < need; ++i)
        if (g_base[start + i] != 0)
            return 0;
    return start;
}

// Writes into a read-only page; the page then has `after` (0: its old protection).
bool write_protected(void* where, const void* bytes, std::size_t size, DWORD after = 0) {
    DWORD old = 0;
    if (!VirtualProtect(where, size, PAGE_EXECUTE_READWRITE, &old))
        return false;
    std::memcpy(where, bytes, size);
    DWORD ignored = 0;
    VirtualProtect(where, size, after ? after : old, &ignored);
    // The bytes may be code, so the processor must not go on with stale instructions.
    FlushInstructionCache(GetCurrentProcess(), where, size);
    return true;
}

} // namespace

User32Focus::User32Focus() {
    g_base = reinterpret_cast<BYTE*>(LoadLibraryW(L"user32.dll"));
    if (!g_base)
        return;
    // This loop changes nothing in user32, so a missing export leaves the table whole. The real
    // address has to be taken now: once a slot is redirected, it would lead a replacement back to
    // itself.
    for (Patch& p : g_patches) {
        p.entry = export_slot(p.name);
        if (!p.entry)
            return;
        *p.real = g_base + *p.entry;
    }
    g_jumps_rva = header_slack(sizeof g_saved_slack);
    if (g_jumps_rva == 0)
        return;
    std::memcpy(g_saved_slack, g_base + g_jumps_rva, sizeof g_saved_slack);
    BYTE jumps[sizeof g_saved_slack] = {};
    for (std::size_t i = 0; i < std::size(g_patches); ++i) {
        BYTE* j = jumps + i * kJumpBytes;
        const auto target = reinterpret_cast<std::uint64_t>(g_patches[i].target);
        j[0] = 0x48, j[1] = 0xB8; // movabs rax, target
        std::memcpy(j + 2, &target, 8);
        j[10] = 0xFF, j[11] = 0xE0; // jmp rax
    }
    // The jumps must be in place and executable before a slot leads to them.
    if (!write_protected(g_base + g_jumps_rva, jumps, sizeof jumps, PAGE_EXECUTE_READ))
        return;
    for (std::size_t i = 0; i < std::size(g_patches); ++i) {
        Patch& p = g_patches[i];
        // Noted before the write, so if a later slot fails the destructor still restores the ones
        // already changed, though installed() stays false.
        p.old_rva = *p.entry;
        const DWORD rva = g_jumps_rva + static_cast<DWORD>(i * kJumpBytes);
        if (!write_protected(p.entry, &rva, sizeof rva))
            return;
    }
    g_async_calls = 0;
    installed_ = true;
}

// The slots go back first, so no new lookup can reach a jump that is about to be erased. Addresses
// looked up earlier still lead to the jumps, so their users must be finished by now.
User32Focus::~User32Focus() {
    g_focused = false;
    for (Patch& p : g_patches)
        if (p.entry && p.old_rva)
            write_protected(p.entry, &p.old_rva, sizeof p.old_rva);
    if (g_jumps_rva)
        write_protected(g_base + g_jumps_rva, g_saved_slack, sizeof g_saved_slack, PAGE_READONLY);
    // Cleared so that a later User32Focus starts afresh.
    for (Patch& p : g_patches)
        p.entry = nullptr, p.old_rva = 0;
    g_jumps_rva = 0;
}

void User32Focus::set_focused(bool on) { g_focused = on; }

std::uint64_t User32Focus::async_key_calls() const { return g_async_calls.load(); }

} // namespace winhost
