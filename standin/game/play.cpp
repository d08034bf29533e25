// The stand-in game's items, blips, probes, text and languages: how they hook into
// the rest of the stand-in, the frame step, and the helpers their files share.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_image.h"
#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// Ends the process, so word32 needs no failure value for its callers to check.
[[noreturn]] void packing(const char* command, const char* what) {
    std::fprintf(stderr, "stand-in game: %s: %s\n", command, what);
    std::abort();
}

} // namespace

// ---- Helpers --------------------------------------------------------------------------

PlayEntity& play_ped(Game::State& s, const EntityState& e) {
    // The lookup adds an entry on first use, and p.object marks whether its heap objects exist, so
    // a ped's are built once and then reused. An entity of another kind gets an entry without
    // them.
    PlayEntity& p = s.play.peds[e.ref.id];
    if (!p.object && e.ref.kind == Kind::Ped) {
        p.object = s.heap_alloc(sizeof(inventory::InventoryObject));
        p.slots = s.heap_alloc(sizeof(inventory::SlotStore));
        p.adder = s.heap_alloc(0x20);
        auto& inv = *reinterpret_cast<inventory::InventoryObject*>(p.object);
        inv.slots = p.slots;
        inv.adder = p.adder;
        inv.item_store = 0x570BE; // the store's own first word
        auto& slots = *reinterpret_cast<inventory::SlotStore*>(p.slots);
        // The two sizes go together: 12 groups of 8 bytes fill the 0x60 bytes allocated next.
        slots.group_count = 12;
        slots.groups = s.heap_alloc(0x60);
        p.weapon_state = s.heap_alloc(sizeof(inventory::WeaponState));
        p.equipment = s.heap_alloc(0x40);
    }
    return p;
}

EntityState* play_by_handle(Game::State& s, const uint64_t* words) { return by_handle_words(s, words); }

uint64_t heap_text(Game::State& s, std::string_view text) {
    const uint64_t at = s.heap_alloc(text.size() + 1);
    std::memcpy(reinterpret_cast<void*>(at), text.data(), text.size());
    return at;
}

// Copies up to the first zero byte, so the address must point at terminated text.
std::string read_text(uint64_t address) { return std::string(reinterpret_cast<const char*>(address)); }

uint32_t word32(const char* command, uint64_t word) {
    // Stops on stray high bits instead of dropping them: 0x100000005 would otherwise pass as 5.
    if (word >> 32)
        packing(command, "a 32-bit argument with bits above it");
    return static_cast<uint32_t>(word);
}

// Reinterprets the bits and converts nothing: the word 0x3F800000 gives 1.0.
float word_f32(const char* command, uint64_t word) { return std::bit_cast<float>(word32(command, word)); }

// Two words carry three floats: x in the low half of the first, y in its high half, z alone in the
// second. With w[0] = 0x400000003F800000, x is 1.0 and y is 2.0.
Vec word_vec(const char* command, const uint64_t* w) {
    return {std::bit_cast<float>(static_cast<uint32_t>(w[0])), std::bit_cast<float>(static_cast<uint32_t>(w[0] >> 32)),
            word_f32(command, w[1])};
}

// ---- Glue -----------------------------------------------------------------------------

void register_play_commands(Game::State& s) {
    // Taken before the add calls, so the loop wraps just the commands they append and leaves
    // earlier ones alone.
    const std::size_t first = s.commands.size();
    add_inventory_commands(s.commands);
    add_probe_commands(s.commands);
    add_mod_commands(s.commands);
    // Each handler takes exactly its command's words; a different count is the caller's fault.
    for (std::size_t i = first; i < s.commands.size(); ++i) {
        // All ones means no table has named the command yet. Zero can't serve as the mark, because
        // camera_position really takes 0 words.
        uint32_t words = ~0u;
        for (const inventory::CommandSlot& c : inventory::kCommands)
            if (s.commands[i].name == c.name)
                words = c.arg_words;
        for (const world::CommandSlot& c : world::kCommands)
            if (s.commands[i].name == c.name)
                words = c.arg_words;
        for (const mod_commands::HashedCommand& c : mod_commands::kHashedCommands)
            if (s.commands[i].name == c.name)
                words = c.arg_words;
        if (words == ~0u) {
            std::fprintf(stderr, "stand-in game: command %s has no slot\n", s.commands[i].name.c_str());
            std::abort();
        }
        // The old handler moves into the wrapper that replaces it. The name is copied so that the
        // message doesn't depend on the command's place in the list.
        s.commands[i].sim = [sim = std::move(s.commands[i].sim), words, name = s.commands[i].name](
                                Game::State& st, const uint64_t* a, uint32_t count, uint64_t* r) {
            if (count != words) {
                std::fprintf(stderr, "stand-in game: %s takes %u argument words, not %u\n", name.c_str(), words, count);
                std::abort();
            }
            sim(st, a, count, r);
        };
    }
}

void init_play(Game::State& s) {
    // Generic because each table has its own slot type. Memory is committed before it is cleared,
    // and all four tables are done before the init calls, so nothing those write there is wiped.
    auto commit = [&](const auto& table) {
        for (const auto& d : table) {
            GameImage::instance().commit(d.rva, d.bytes);
            std::memset(reinterpret_cast<void*>(s.base + d.rva), 0, d.bytes);
        }
    };
    commit(inventory::kData);
    commit(world::kData);
    commit(text::kData);
    commit(language::kData);
    init_inventory(s);
    init_blips(s);
    init_text(s);
}

void play_after_step(Game::State& s, uint64_t ms) {
    s.play.now_ms += ms;
    ++s.play.frame;
    // Counts calls, not milliseconds: a result with 2 frames left reaches 0 after two steps and
    // stays there.
    for (auto& [id, p] : s.play.probe_results)
        if (p.frames_left > 0)
            --p.frames_left;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_vehicle_labels(uint64_t model_hash, uint32_t name_label, uint32_t second_label) {
    const uint64_t info = state_->world.models.at(model_hash).info;
    // The labels sit side by side at 0x118 and 0x11C, so each write must be exactly 4 bytes.
    std::memcpy(reinterpret_cast<void*>(info + world::kModelNameLabel), &name_label, 4);
    std::memcpy(reinterpret_cast<void*>(info + world::kModelSecondLabel), &second_label, 4);
}

void Game::set_drawn_weapon(const EntityRef& ped, uint32_t hash) {
    // The ped must already exist, as the result of by_id is dereferenced directly. Its inventory
    // objects need not: play_ped builds them here if this is the first use.
    play_ped(*state_, *state_->by_id(ped.id)).drawn = hash;
}

} // namespace standin
