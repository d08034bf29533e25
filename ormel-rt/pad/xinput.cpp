/*
 * Finds XInputGetState on the first request and hands out the same pointer afterwards. The search
 * runs inside resolve_once, so one thread searches while others wait. A library already in the
 * process is preferred, and one is loaded only when none of those exports the function.
 */
#include "ormel-rt/pad/xinput.h"

#include <atomic>
#include <string_view>

#include "ormel-rt/windows/modules.h"
#include "ormel-rt/pad/resolve_once.h"
#include "ormel-rt/windows/pe_exports.h"
#include "ormel-rt/windows/win32.h"

namespace ormel {

namespace {

// Guards g_get_state: the pointer is written before this cell is released as done, so a caller
// that sees done also sees the pointer.
constinit std::atomic<u8> g_state{kResolveNotTried};
constinit xinput::GetStateFn g_get_state = nullptr;

// One file name in two forms: narrow for the loaded-module lookup, UTF-16 for LoadLibraryW.
struct Library {
    std::string_view name;
    const char16_t* wide;
};
// The newest first.
constexpr Library kLibraries[] = {
    {"xinput1_4.dll", u"xinput1_4.dll"},
    {"xinput9_1_0.dll", u"xinput9_1_0.dll"},
    {"xinput1_3.dll", u"xinput1_3.dll"},
};

// Null gives null, so the result of a failed lookup or load can be passed straight in.
void* state_function_of(const void* module) { return module ? find_export(module, "XInputGetState", 0) : nullptr; }

void* find_get_state() {
    for (const Library& lib : kLibraries)
        if (void* f = state_function_of(find_loaded_module(lib.name)))
            return f;
    auto load = reinterpret_cast<win::LoadLibraryWFn>(
        find_export_either(find_loaded_module("kernelbase.dll"), find_loaded_module("kernel32.dll"), "LoadLibraryW"));
    if (load == nullptr)
        return nullptr;
    // A library loaded here is not freed, because the returned pointer is valid only while it
    // stays loaded.
    for (const Library& lib : kLibraries)
        if (void* f = state_function_of(load(lib.wide)))
            return f;
    return nullptr;
}

} // namespace

xinput::GetStateFn xinput_get_state() {
    const bool ok = resolve_once(g_state, [] {
        g_get_state = reinterpret_cast<xinput::GetStateFn>(find_get_state());
        return g_get_state != nullptr;
    });
    return ok ? g_get_state : nullptr;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_xinput_cell() {
    g_get_state = nullptr;
    g_state.store(kResolveNotTried);
}
} // namespace testing_only
#endif

} // namespace ormel
