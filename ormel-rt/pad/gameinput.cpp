/*
 * Reads the gamepad through GameInput and converts its state to the XInput-style PadReading. The
 * first read obtains the create function, from the game's own import table or else from a loaded
 * GameInput.dll, and creates one interface that later reads share. Each read then fetches the
 * current reading, copies the gamepad state out and releases the reading. A failure at any step
 * returns a default PadReading, and g_status keeps the latest outcome for gameinput_status.
 */
#include "ormel-rt/pad/gameinput.h"

#include <atomic>
#include <string_view>

#include "ormel-rt/text/config.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/windows/modules.h"
#include "ormel-rt/pad/pad_values.h"
#include "ormel-rt/pad/resolve_once.h"
#include "ormel-rt/windows/pe_exports.h"

namespace ormel {

namespace {

constinit std::atomic<u8> g_state{kResolveNotTried};
constinit std::atomic<u8> g_status{gameinput::kStatusNotTried};
// Written only by create_interface on success, so it may be used only after resolve_once has
// returned true.
constinit void* g_interface = nullptr; // kept for the life of the process, never released

constexpr u64 kHeaderPage = 0x1000;
// "PE\0\0", the file header and the optional header up to the end of the import
// directory entry.
constexpr u64 kNtHeadersRead = 4 + 20 + 0x78 + 8;
constexpr u16 kPe32PlusMagic = 0x20B;
constexpr u64 kDescriptorBytes = 20;
constexpr u64 kMaxDllNameBytes = 64;
constexpr std::string_view kImportName = "gameinput.dll";
constexpr u64 kOrdinalFlag = u64{1} << 63;

// The game image as far as its declared size reaches.
struct Image {
    u64 base;
    u64 size;
    // Written as a subtraction so that a huge rva or len cannot wrap around and pass.
    bool holds(u64 rva, u64 len) const { return rva <= size && len <= size - rva; }
    template <typename T>
    T at(u64 rva) const {
        return game_read<T>(base + rva);
    }
};

// The terminator must turn up within 64 bytes and inside the image; otherwise the name counts as
// no match. Letter case is ignored.
bool names_import(const Image& image, u32 name_rva) {
    char name[kMaxDllNameBytes];
    usize length = 0;
    for (;; ++length) {
        if (length == kMaxDllNameBytes || !image.holds(u64{name_rva} + length, 1))
            return false;
        name[length] = image.at<char>(u64{name_rva} + length);
        if (name[length] == 0)
            break;
    }
    return length == kImportName.size() && eq_ignore_ascii_case({name, length}, kImportName);
}

// The import address table entry beside the lookup entry that imports ordinal 1.
u64 ordinal_one(const Image& image, u32 lookup_rva, u32 address_rva) {
    // Both tables run in parallel, 8 bytes per entry: a match in the third lookup entry (at = 16)
    // takes the function address from address_rva + 16. A zero entry ends the list.
    for (u64 at = 0;; at += 8) {
        if (!image.holds(u64{lookup_rva} + at, 8))
            return 0;
        const u64 thunk = image.at<u64>(u64{lookup_rva} + at);
        if (thunk == 0)
            return 0;
        if ((thunk & kOrdinalFlag) != 0 && (thunk & 0xFFFF) == gameinput::kCreateOrdinal)
            return image.holds(u64{address_rva} + at, 8) ? image.at<u64>(u64{address_rva} + at) : 0;
    }
}

void* loaded_gameinput_create() {
    const void* module = find_loaded_module("GameInput.dll");
    return module ? find_export(module, "GameInputCreate", 0) : nullptr;
}

// A COM object's first word points to its method table, so slot 3 is read at table + 24. A bad
// table address gives null, which callers must check.
template <typename Fn>
Fn method(void* object, u32 slot) {
    const u64 table = game_read<u64>(reinterpret_cast<u64>(object));
    return game_address_ok(table) ? game_read<Fn>(table + 8 * u64{slot}) : nullptr;
}

bool create_interface() {
    auto create = game_imported_gameinput_create();
    if (create == nullptr)
        create = reinterpret_cast<gameinput::CreateFn>(loaded_gameinput_create());
    if (create == nullptr) {
        g_status.store(gameinput::kStatusNotFound, std::memory_order_relaxed);
        return false;
    }
    void* created = nullptr;
    const i32 result = create(&created);
    // A negative result is a failed HRESULT; the pointer is checked as well before it is kept.
    if (result < 0 || created == nullptr || !game_address_ok(reinterpret_cast<u64>(created))) {
        g_status.store(gameinput::kStatusCreateFailed, std::memory_order_relaxed);
        return false;
    }
    g_interface = created;
    return true;
}

} // namespace

gameinput::CreateFn game_imported_gameinput_create() {
    if (!link_ready())
        return nullptr;
    const u64 base = game_image_base();
    if (!game_address_ok(base) || game_read<u16>(base) != 0x5A4D)
        return nullptr;
    const u32 nt = game_read<u32>(base + 0x3C);
    // The headers read take 152 bytes, so nt may be at most 0xF68 for them to stay within the
    // first page.
    if (nt > kHeaderPage - kNtHeadersRead || game_read<u32>(base + nt) != 0x00004550)
        return nullptr;
    const u64 optional = base + nt + 24;
    // The import directory is the second data directory, so at least two must be declared.
    if (game_read<u16>(optional) != kPe32PlusMagic || game_read<u32>(optional + 0x6C) < 2)
        return nullptr;
    const Image image{base, game_read<u32>(optional + 0x38)};
    const u32 directory = game_read<u32>(optional + 0x78);
    if (directory == 0)
        return nullptr;
    for (u64 at = directory; image.holds(at, kDescriptorBytes); at += kDescriptorBytes) {
        const u32 lookup = image.at<u32>(at);
        const u32 name = image.at<u32>(at + 12);
        const u32 addresses = image.at<u32>(at + 16);
        // Only a descriptor with both fields zero ends the walk; one with a single zero field is
        // skipped.
        if (name == 0 && addresses == 0)
            break;
        if (name == 0 || addresses == 0 || !names_import(image, name))
            continue;
        // When a descriptor has no lookup table, its address table serves as both.
        const u64 f = ordinal_one(image, lookup != 0 ? lookup : addresses, addresses);
        if (game_range_ok(f))
            return reinterpret_cast<gameinput::CreateFn>(f);
    }
    return nullptr;
}

PadReading gameinput_reading_of(const gameinput::GamepadState& state) {
    PadReading r;
    // Pressed buttons without a row in kButtons are dropped.
    for (const gameinput::ButtonBit& b : gameinput::kButtons)
        if (state.buttons & b.gameinput_bit)
            r.buttons |= b.xinput_bit;
    r.left_stick_x = stick_value(state.left_x);
    r.left_stick_y = stick_value(state.left_y);
    r.left_trigger = trigger_value(state.left_trigger);
    r.right_trigger = trigger_value(state.right_trigger);
    r.status = kPadReadingTaken;
    return r;
}

PadReading read_gameinput_gamepad() {
    if (!resolve_once(g_state, create_interface))
        return {};
    void* reading = nullptr;
    auto current = method<gameinput::GetCurrentReadingFn>(g_interface, gameinput::kGetCurrentReadingSlot);
    // A missing method becomes -1 and so takes the same path as a failed call.
    const i32 result = current ? current(g_interface, gameinput::kKindGamepad, nullptr, &reading) : -1;
    if (result < 0 || reading == nullptr || !game_address_ok(reinterpret_cast<u64>(reading))) {
        g_status.store(gameinput::kStatusNoReading, std::memory_order_relaxed);
        return {};
    }
    gameinput::GamepadState state{};
    auto gamepad = method<gameinput::GetGamepadStateFn>(reading, gameinput::kGetGamepadStateSlot);
    const bool given = gamepad && gamepad(reading, &state);
    // The reading is released whether or not its state could be read. This is safe for the result
    // because state is a local copy.
    if (auto release = method<gameinput::ReleaseFn>(reading, gameinput::kReleaseSlot))
        release(reading);
    g_status.store(given ? gameinput::kStatusReading : gameinput::kStatusNoReading, std::memory_order_relaxed);
    return given ? gameinput_reading_of(state) : PadReading{};
}

u8 gameinput_status() { return g_status.load(std::memory_order_relaxed); }

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_gameinput_cells() {
    g_interface = nullptr;
    g_status.store(gameinput::kStatusNotTried);
    g_state.store(kResolveNotTried);
}
} // namespace testing_only
#endif

} // namespace ormel
