#include "ormel-rt/windows/win32.h"

#include <atomic>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/imports.h"
#include "ormel-rt/windows/modules.h"
#include "ormel-rt/windows/pe_exports.h"

namespace ormel {

namespace {

constexpr usize kImportCount = static_cast<usize>(GameImport::Count);

// 0 not looked up, 1 unavailable, anything else the function's address.
constinit std::atomic<u64> g_import_cells[kImportCount]{};
constexpr u64 kUnavailable = 1;

enum : u8 { kNotBuilt = 0, kBuilding = 1, kReady = 2, kFailed = 3 };
constinit std::atomic<u8> g_table_state{kNotBuilt};
constinit Win32Table g_table{};


u32 slot_rva(usize row) {
    if (const GameTable* table = game_table())
        return table->import_slot_rva[row];
    if (link()->game_timestamp == game_build::kImportsTimestamp)
        return game_build::kImports[row].slot_rva;
    return 0;
}

u64 read_slot(usize row) {
    const u32 rva = slot_rva(row);
    const u64 base = link()->image_base;
    if (rva == 0 || !game_address_ok(base) || !game_address_ok(base + rva))
        return 0;
    return *reinterpret_cast<const volatile u64*>(base + rva);
}

void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

bool build_table(Win32Table& t) {
    void* kernelbase = find_loaded_module("kernelbase.dll");
    void* kernel32 = find_loaded_module("kernel32.dll");
    void* user32 = find_loaded_module("user32.dll");
    if (user32 == nullptr)
        return false;
    bool all = true;
    auto system = [&](auto& field, std::string_view name) {
        void* f = find_export_either(kernelbase, kernel32, name);
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(f);
        all = all && f != nullptr;
    };
    auto windowing = [&](auto& field, std::string_view name) {
        void* f = find_export(user32, name, 0);
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(f);
        all = all && f != nullptr;
    };
    system(t.virtual_alloc, "VirtualAlloc");
    system(t.virtual_free, "VirtualFree");
    system(t.virtual_protect, "VirtualProtect");
    system(t.flush_instruction_cache, "FlushInstructionCache");
    system(t.get_current_process, "GetCurrentProcess");
    system(t.get_current_process_id, "GetCurrentProcessId");
    system(t.get_environment_variable, "GetEnvironmentVariableW");
    windowing(t.get_async_key_state, "GetAsyncKeyState");
    windowing(t.get_foreground_window, "GetForegroundWindow");
    windowing(t.get_window_thread_process_id, "GetWindowThreadProcessId");
    windowing(t.get_window_long_ptr, "GetWindowLongPtrW");
    windowing(t.set_window_long_ptr, "SetWindowLongPtrW");
    windowing(t.call_window_proc, "CallWindowProcW");
    return all;
}

// "[48, 8b, 05, ...]"
void format_bytes(TextSink& sink, const PatchBytes& bytes) {
    sink.put_char('[');
    for (usize i = 0; i < bytes.size(); ++i) {
        if (i != 0)
            sink.put(", ");
        format_to(sink, "{:02x}", bytes[i]);
    }
    sink.put_char(']');
}

struct ByteList {
    const PatchBytes& bytes;
    void fmt_display(TextSink& sink) const { format_bytes(sink, bytes); }
};

// One 8-byte store at any alignment: a thread running the code sees the old or the
// new bytes, never a mix.
void store_8_bytes(u64 address, u64 value) {
#if defined(__x86_64__)
    asm volatile("movq %1, %0" : "=m"(*reinterpret_cast<char(*)[8]>(address)) : "r"(value) : "memory");
#else
    __builtin_memcpy(reinterpret_cast<void*>(address), &value, 8);
#endif
}

} // namespace

void* game_import(GameImport which) {
    const usize row = static_cast<usize>(which);
    if (row >= kImportCount || !link_ready())
        return nullptr;
    std::atomic<u64>& cell = g_import_cells[row];
    u64 value = cell.load(std::memory_order_relaxed);
    if (value == 0) {
        value = read_slot(row);
        if (value == 0)
            value = kUnavailable;
        // Racing threads store the same value; a duplicate lookup is harmless.
        cell.store(value, std::memory_order_relaxed);
    }
    return value == kUnavailable ? nullptr : reinterpret_cast<void*>(value);
}

void* game_import(std::string_view name) {
    for (usize row = 0; row < kImportCount; ++row)
        if (game_build::kImports[row].function == name)
            return game_import(static_cast<GameImport>(row));
    return nullptr;
}

const Win32Table* win32_table() {
    if (!link_ready())
        return nullptr;
    u8 state = g_table_state.load(std::memory_order_acquire);
    if (state == kNotBuilt) {
        u8 expected = kNotBuilt;
        if (g_table_state.compare_exchange_strong(expected, kBuilding, std::memory_order_acq_rel)) {
            Win32Table built{};
            const bool ok = build_table(built);
            if (ok)
                g_table = built;
            g_table_state.store(ok ? kReady : kFailed, std::memory_order_release);
            return ok ? &g_table : nullptr;
        }
        state = expected;
    }
    while (state == kBuilding) {
        cpu_pause();
        state = g_table_state.load(std::memory_order_acquire);
    }
    return state == kReady ? &g_table : nullptr;
}

void* kernel32_function(std::string_view name) {
    if (!link_ready())
        return nullptr;
    return find_export(find_loaded_module("kernel32.dll"), name, 0);
}

void sleep_ms(u32 ms) {
    if (auto sleep = reinterpret_cast<win::SleepFn>(kernel32_function("Sleep")))
        sleep(ms);
}

MemoryRegion memory_region(const void* address) {
    auto query = game_function<win::VirtualQueryExFn>(GameImport::VirtualQueryEx);
    auto current_process = game_function<win::GetCurrentProcessFn>(GameImport::GetCurrentProcess);
    if (query == nullptr || current_process == nullptr)
        return {};
    win::MemoryBasicInformation info{};
    if (query(current_process(), address, &info, sizeof info) < 40)
        return {};
    return {info.base_address, info.region_size, info.protect,
            info.state == win::kMemCommit ? RegionState::Committed : RegionState::NotCommitted};
}

bool region_writable(const MemoryRegion& r) {
    return r.state == RegionState::Committed && (r.protection & win::kPageGuard) == 0 &&
           (r.protection & win::kPageWritableMask) != 0;
}

bool region_executable(const MemoryRegion& r) {
    return r.state == RegionState::Committed && (r.protection & win::kPageGuard) == 0 &&
           (r.protection & win::kPageExecutableMask) != 0;
}

Result<PatchOutcome> patch_bytes(u64 image_base, u64 offset, const PatchBytes& a, const PatchBytes& b,
                                 PatchDirection direction) {
    const Win32Table* w = win32_table();
    if (w == nullptr)
        return Error::failed("host Win32 APIs unavailable");
    const bool install = direction == PatchDirection::Install;
    const PatchBytes& expected = install ? a : b;
    const PatchBytes& wanted = install ? b : a;
    const u64 address = image_base + offset;
    PatchBytes found;
    const volatile u8* current = reinterpret_cast<const volatile u8*>(address);
    for (usize i = 0; i < 8; ++i)
        found[i] = current[i];
    if (found == wanted)
        return PatchOutcome::AlreadyInPlace;
    if (found != expected)
        return Error::failed(
            format("patch_bytes at {:#x} mismatch: expected {}, found {}", offset, ByteList{expected}, ByteList{found}));

    void* page = reinterpret_cast<void*>(address);
    u32 old_protect = 0;
    if (w->virtual_protect(page, 8, win::kPageExecuteReadWrite, &old_protect) == 0)
        return Error::failed(format("VirtualProtect(RWX) at {:#x} failed", address));
    u64 value = 0;
    for (usize i = 0; i < 8; ++i)
        value |= u64{wanted[i]} << (8 * i);
    store_8_bytes(address, value);
    u32 ignored = 0;
    w->virtual_protect(page, 8, old_protect, &ignored);
    w->flush_instruction_cache(w->get_current_process(), page, 8);
    return PatchOutcome::Changed;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_win32_cells() {
    for (auto& cell : g_import_cells)
        cell.store(0);
    g_table = {};
    g_table_state.store(kNotBuilt);
}
} // namespace testing_only
#endif

} // namespace ormel
