// The mods' bus block as other mods (of any build, or broken) left it. The block is
// mapped at the first bus address with faulting pages around it and filled from the
// input; this mod then starts (attach), ticks (heartbeat, a chord), reads the events,
// sends one, answers an inbound call whose name and arguments come from the input,
// and unloads. Every byte it changed lies in its own rows.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/prompt_table.h"
#include "ormel-rt/bus/ring.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/game_build/input.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/bus/call.h"
#include "ormel/runtime.h"
#include "ormel/entry_points.h"
#include "standin/game/image/game_image.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_host.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

using namespace ormel;

namespace {

u64 splitmix(u64& s) {
    u64 z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void release_blocks() {
    for (u32 k = 0; k < bus::kCandidates; ++k)
        munmap(reinterpret_cast<void*>(bus::candidate_address(k) - 0x1000), bus::kBlockSize + 0x2000);
    testing_only::forget_bus_block();
}

bus::Block* map_block() {
    const u64 at = bus::candidate_address(0);
    void* guard = mmap(reinterpret_cast<void*>(at - 0x1000), bus::kBlockSize + 0x2000, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (guard == MAP_FAILED)
        abort();
    mprotect(reinterpret_cast<void*>(at), bus::kBlockSize, PROT_READ | PROT_WRITE);
    return reinterpret_cast<bus::Block*>(at);
}

// The block: zero or noise, a header of this layout or not, then patches at offsets
// the input picks (so a small input reaches every table of the 256 KiB).
void fill(bus::Block* b, FuzzedDataProvider& in) {
    const u8 how = in.ConsumeIntegral<u8>();
    auto* bytes = reinterpret_cast<u8*>(b);
    if (how & 1) {
        u64 seed = in.ConsumeIntegral<u64>();
        auto* words = reinterpret_cast<u64*>(b);
        for (usize i = 0; i < bus::kBlockSize / 8; ++i)
            words[i] = splitmix(seed);
    }
    if (how & 2) {
        b->magic = bus::kMagicWord;
        b->version = bus::kVersion;
        b->size = static_cast<u32>(bus::kBlockSize);
        b->ready = 1;
        if (how & 8)
            b->event_counter = 1;
    }
    if (how & 4)
        b->chord_magic = bus::kChordMagicWord;
    if (how & 16)
        bus::prompt_table_of(*b).magic = bus::kPromptMagicWord;
    const usize patches = in.ConsumeIntegralInRange<usize>(0, 24);
    for (usize i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
        const usize at = in.ConsumeIntegralInRange<usize>(0, bus::kBlockSize - 1);
        std::vector<u8> patch = in.ConsumeBytes<u8>(in.ConsumeIntegralInRange<usize>(1, 64));
        const usize n = std::min(patch.size(), bus::kBlockSize - at);
        if (n != 0)
            std::memcpy(bytes + at, patch.data(), n);
    }
    // A lock another mod holds is not garbage: every mod would wait on it.
    b->lock = 0;
}

void fuzz_mod(Registrar& r) {
    r.register_action("go", {KeyBinding{0, 0, 0, key::F5}}, [](const CallCtx&) -> Status { return {}; });
    r.add_exported_command(
        {"echo", 1, "echo back",
         [](const CallCtx&, const std::vector<EventValue>& args) -> Result<std::vector<EventValue>> { return args; }});
}

// The byte ranges this mod may change in a block it shares.
std::vector<std::pair<usize, usize>> own_ranges(const bus::Block& before, const BusAttachment& att, int events) {
    std::vector<std::pair<usize, usize>> ok = {
        {offsetof(bus::Block, lock), 8},
        {offsetof(bus::Block, event_counter), 8},
        {offsetof(bus::Block, menu_open_until), 8},
    };
    // The first writer of the chord area installs its magic.
    if (before.chord_magic == 0)
        ok.push_back({offsetof(bus::Block, chord_magic), 8});
    if (att.block == nullptr || att.slot >= bus::kModSlots)
        return ok;
    const u32 slot = att.slot;
    // A blank prompt table is laid out by its first user; in a laid-out one, this mod's rows.
    const auto& prompts = bus::prompt_table_of(const_cast<bus::Block&>(before));
    if (prompts.magic == 0)
        ok.push_back({offsetof(bus::Block, prompt_table), bus::kPromptTableSize});
    for (u32 i = 0; i < bus::kPromptSlots; ++i)
        if (prompts.slots[i].owner == slot + 1)
            ok.push_back(
                {offsetof(bus::Block, prompt_table) + 8 + i * sizeof(bus::PromptSlot), sizeof(bus::PromptSlot)});
    ok.push_back({offsetof(bus::Block, mods) + slot * sizeof(bus::ModSlot), sizeof(bus::ModSlot)});
    ok.push_back({offsetof(bus::Block, chords) + slot * sizeof(bus::ChordSlot), sizeof(bus::ChordSlot)});
    for (u32 i = 0; i < bus::kExportSlots; ++i)
        if (before.exports[i].owner == 0 || before.exports[i].owner == slot + 1)
            ok.push_back({offsetof(bus::Block, exports) + i * sizeof(bus::Export), sizeof(bus::Export)});
    for (int i = 0; i < events; ++i)
        ok.push_back({offsetof(bus::Block, ring) + ((before.event_counter + i) % bus::kRingEntries) * sizeof(bus::Event),
                      sizeof(bus::Event)});
    return ok;
}

void tick(standin::NativeHost& host) {
    host.advance_ms(16);
    ormel_input_hook_entry();
}

void key(u8 vk, bool down) {
    standin::GameImage::instance().at<u8>(game_build::kKeyStateHalvesOffset)[vk] = down ? 0x80 : 0;
}

void one_input(const uint8_t* data, size_t size) {
    standin::NativeHost& host = fuzz::host();
    static bool once = [] {
        standin::GameImage::instance().commit(game_build::kKeyStateHalvesOffset, 2 * game_build::kKeyStateHalfBytes);
        standin::GameImage::instance().commit(game_build::kKeyStateFlipIndexOffset, 4);
        return true;
    }();
    (void)once;
    release_blocks();
    testing_only::reset_runtime_cells();
    testing_only::reset_log();
    testing_only::reset_exported_commands();
    testing_only::reset_win32_cells();
    host.clear_debug();

    FuzzedDataProvider in(data, size);
    bus::Block* b = map_block();
    fill(b, in);
    const u32 kind = in.ConsumeIntegralInRange<u32>(0, 4);
    std::string name = in.ConsumeRandomLengthString(64);
    const usize capacity = in.ConsumeIntegralInRange<usize>(0, 600);
    std::vector<u8> args = in.ConsumeRemainingBytes<u8>();

    std::vector<u8> before(reinterpret_cast<u8*>(b), reinterpret_cast<u8*>(b) + bus::kBlockSize);
    const bus::Block& was = *reinterpret_cast<const bus::Block*>(before.data());

    testing_only::set_registration(fuzz_mod);
    ormel_input_hook_entry();
    FUZZ_CHECK(runtime_cell().tag == RuntimeTag::Running, "the mod did not start");
    BusAttachment att = runtime_cell().state->context.borrow_shared()->bus;
    key(0x74, true); // the action's F5: a chord goes down
    tick(host);
    key(0x74, false);
    tick(host);
    int sent = 0;
    {
        auto ctx = runtime_cell().state->context.borrow();
        BusEventBatch got = bus_read_events(ctx->bus);
        for (const BusEventRead& e : got.events)
            FUZZ_CHECK(e.payload.size() <= bus::kPayloadMax, "payload of {} bytes", e.payload.size());
    }
    std::vector<EventValue> v = {EventValue::of_int(7)};
    if (bus_send_event(att, "fuzz.test", v).is_ok())
        ++sent;
    (void)bus_list_mods(att, 0);

    std::vector<u8> reply(capacity);
    u64 reply_len = 0;
    (void)bus_inbound_call(kind, reinterpret_cast<const u8*>(name.data()), name.size(), args.data(), args.size(),
                           reply.data(), reply.size(), &reply_len);
    FUZZ_CHECK(reply_len <= capacity || capacity == 0, "a reply of {} bytes in {}", reply_len, capacity);
    tick(host);
    FUZZ_CHECK(ormel_unload() == 0, "unload");

    const u8* now = reinterpret_cast<const u8*>(b);
    const auto ok = own_ranges(was, att, sent);
    // Block by block first: the byte loop only where something changed.
    constexpr usize kChunk = 256;
    for (usize i = 0; i < before.size(); ++i) {
        if (i % kChunk == 0 && std::memcmp(before.data() + i, now + i, kChunk) == 0) {
            i += kChunk - 1;
            continue;
        }
        if (before[i] == now[i])
            continue;
        bool allowed = std::any_of(ok.begin(), ok.end(), [&](auto r) { return i >= r.first && i < r.first + r.second; });
        FUZZ_CHECK(allowed, "byte {:#x} changed from {} to {} (slot {}, attached {})", i, before[i], now[i], att.slot,
                   att.attached());
    }
    testing_only::set_registration(nullptr);
    // The lines this input logged go now: kept, they would read as a leak of this input.
    fuzz::host().clear_debug();
}
} // namespace

FUZZ_TARGET(one_input)
