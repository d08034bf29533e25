// The stand-in game's crew parachute functions: a ped's pack, whether it has a parachute
// and the game's parachute state, each behind the head the library checks first.
#include "standin/game/entities/parachutes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using parachutes::Fn;
using std::int32_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

// Null for an unknown object and for one that is not a ped, so the callers treat both alike.
WorldEntity* ped_of_object(Game::State& s, uint64_t object) {
    EntityState* e = s.by_object(object);
    return e && e->ref.kind == Kind::Ped ? &world_entity(s, *e) : nullptr;
}

ORMEL_MSABI void give_parachute(uint64_t ped, uint32_t a, uint32_t b, uint32_t c) {
    auto& s = game_state();
    s.enter("give_parachute", {ped, a, b, c});
    // The arguments are compared before the ped is looked up, so a wrong constant stops the run
    // even when the ped is unknown.
    if (a != parachutes::kGiveArgs[0] || b != parachutes::kGiveArgs[1] || c != parachutes::kGiveArgs[2])
        wrong("give_parachute: unexpected arguments");
    // An unknown object or one that is not a ped is logged and otherwise ignored; giving a second
    // pack changes nothing.
    if (WorldEntity* p = ped_of_object(s, ped))
        p->parachute_pack = true;
}

ORMEL_MSABI uint64_t parachute_pack(uint32_t id) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("parachute_pack", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    // An unknown id, another kind of entity and a ped without a pack all answer 0.
    if (!e || e->ref.kind != Kind::Ped)
        return 0;
    WorldEntity& p = world_entity(s, *e);
    if (!p.parachute_pack)
        return 0;
    // The record is allocated the first time it is asked for and kept, so later calls give the
    // same address. set_parachute clears the flag but not the record, so a pack taken away and
    // given back answers with the old address.
    if (!p.pack_record)
        p.pack_record = s.heap_alloc(0x20);
    return p.pack_record;
}

ORMEL_MSABI uint8_t has_parachute(uint64_t ped) {
    auto& s = game_state();
    s.enter("has_parachute", {ped});
    const WorldEntity* p = ped_of_object(s, ped);
    return p && p->parachute_pack ? 1 : 0;
}

ORMEL_MSABI int32_t parachute_state(uint64_t ped) {
    auto& s = game_state();
    s.enter("parachute_state", {ped});
    const WorldEntity* p = ped_of_object(s, ped);
    // An unknown or non-ped object reads as -1, whatever state set_parachute stored for any ped.
    return p ? p->parachute_state : -1;
}

// The addresses end up in machine code, hence the plain pointers. Fn::Count leads to wrong(),
// which must not return, as no value follows it.
const void* simulation(Fn fn) {
    switch (fn) {
    case Fn::GiveParachute: return reinterpret_cast<const void*>(&give_parachute);
    case Fn::ParachutePack: return reinterpret_cast<const void*>(&parachute_pack);
    case Fn::HasParachute: return reinterpret_cast<const void*>(&has_parachute);
    case Fn::ParachuteState: return reinterpret_cast<const void*>(&parachute_state);
    case Fn::Count: break;
    }
    wrong("no simulation for a parachute routine");
}

} // namespace

// The result is head_size + 14 bytes long: the head, a six-byte jump and the eight-byte address.
// The jump reads its target from the bytes directly behind itself, so nothing may be put between
// the two.
std::vector<uint8_t> parachute_routine_code(const parachutes::Routine& r) {
    std::vector<uint8_t> code(r.head, r.head + r.head_size);
    // jmp [rip+0] with the simulation's address.
    for (uint8_t b : {0xFF, 0x25, 0x00, 0x00, 0x00, 0x00})
        code.push_back(b);
    const uint64_t address = reinterpret_cast<uint64_t>(simulation(r.fn));
    // Lowest byte first, as x86-64 reads it: an address of 0x1122334455667788 is appended as 88 77
    // 66 55 44 33 22 11.
    for (int i = 0; i < 8; ++i)
        code.push_back(static_cast<uint8_t>(address >> (8 * i)));
    return code;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_parachute(const EntityRef& ped, bool pack, std::int32_t state) {
    // The ped must still exist, because the result of by_id is dereferenced directly. The flag and
    // the state are set independently, so a test can combine them freely.
    WorldEntity& p = world_entity(*state_, *state_->by_id(ped.id));
    p.parachute_pack = pack;
    p.parachute_state = state;
}

bool Game::has_parachute_pack(const EntityRef& ped) const {
    return world_entity(*state_, *state_->by_id(ped.id)).parachute_pack;
}

void Game::set_parachute_code_as_built(bool as_built) {
    // Another build: the give routine ends its head with another no-op (66 66 90).
    const parachutes::Routine& r = parachutes::kRoutines[static_cast<int>(Fn::GiveParachute)];
    // Points at the last three bytes of the routine's head inside the image: with a head of 15
    // bytes, offsets 12 to 14. kRoutines is indexed by Fn, so the table has to keep the enum's
    // order.
    auto* tail = reinterpret_cast<uint8_t*>(state_->base + r.rva + r.head_size - 3);
    const uint8_t other[3] = {0x66, 0x66, 0x90};
    // True copies the table's own bytes back, so the change can be undone and repeated calls do no
    // harm.
    std::memcpy(tail, as_built ? r.head + r.head_size - 3 : other, 3);
}

} // namespace standin
