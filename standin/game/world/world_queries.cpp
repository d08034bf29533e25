// The stand-in game's world queries: ground and water heights from boxes, shape-test
// probes against the ground and the entities, interiors, the player's wanted level,
// relationship groups, ped life state, accuracy and head bone, vehicle model labels
// and the cameras.
#include <bit>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::int32_t;
using std::uint32_t;
using std::uint64_t;
using world::Fn;

constexpr float kEntityRadius = 1.0f; // probes see every entity as a ball this big
constexpr std::uint32_t kHeadBoneIndex = 5;

// Which probe flag looks at entities of the kind.
uint32_t probe_flag(Kind kind) {
    switch (kind) {
    case Kind::Ped: return world::kProbePeds;
    case Kind::Vehicle: return world::kProbeVehicles;
    case Kind::Object: return world::kProbeObjects;
    case Kind::Building: return world::kProbeMap;
    }
    // A kind outside the four gives no flag bits, so probe() passes over such an entity whatever
    // the caller asked for.
    return 0;
}

// Read from the game's memory at each call, so a change of player ped is seen by the next query.
uint64_t player_object(Game::State& s) {
    return *reinterpret_cast<uint64_t*>(s.base + entities::kData[static_cast<int>(entities::Data::PlayerPed)].rva);
}

Vec position_of(const EntityState& e) {
    Vec p;
    float h;
    entity_at(e, p, h);
    return p;
}

// Looks for ground at or below p[2]. The caller must zero both the 16 scratch bytes and the out
// value beforehand; where no ground is found the answer is false and the out value is not written.
ORMEL_MSABI bool ground_height(const float* p, float* out, const uint8_t* scratch) {
    auto& s = game_state();
    s.enter("ground_height",
            {std::bit_cast<uint32_t>(p[0]), std::bit_cast<uint32_t>(p[1]), std::bit_cast<uint32_t>(p[2])});
    for (int i = 0; i < 16; ++i)
        if (scratch[i] != 0)
            wrong("ground_height: the scratch bytes are not zeroed");
    if (*out != 0.0f)
        wrong("ground_height: the out value is not zeroed");
    const std::optional<float> z = ground_at(s, p[0], p[1], p[2]);
    if (!z)
        return false;
    *out = *z;
    return true;
}

// The map's height at (x, y): the highest land there, 0 where there is none (open water).
ORMEL_MSABI float height_at(float x, float y) {
    auto& s = game_state();
    s.enter("height_at", {std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y)});
    return map_height(s, x, y);
}

// Answers for the player ped alone: an unknown id or another entity gives 0. The record is
// allocated on first need and kept in the WorldEntity, so later calls hand out the same address
// and a wanted level written there lasts.
ORMEL_MSABI uint64_t player_record_of_id(uint32_t id) {
    auto& s = game_state();
    // An answer from enter_faultable replaces the normal one before the id is even looked at.
    if (const std::optional<uint64_t> answer = s.enter_faultable("player_record_of_id", {id}))
        return *answer;
    EntityState* e = s.by_id(id);
    if (!e || e->ref.object != player_object(s))
        return 0;
    WorldEntity& p = world_entity(s, *e);
    if (!p.player_record)
        p.player_record = s.heap_alloc(sizeof(world::PlayerRecord));
    return p.player_record;
}

ORMEL_MSABI void set_wanted_level(uint64_t ped, uint32_t level, uint32_t a, uint32_t b, uint32_t c) {
    auto& s = game_state();
    s.enter("set_wanted_level", {ped, level, a, b, c});
    if (a != 1 || b != 1 || c != 1)
        wrong("set_wanted_level: unexpected arguments");
    EntityState* e = s.by_object(ped);
    if (!e || e->ref.object != player_object(s))
        return;
    // Going through player_record_of_id creates the record if this is its first use, and makes the
    // level land where wanted() reads it.
    const uint64_t record = player_record_of_id(e->ref.id);
    reinterpret_cast<world::PlayerRecord*>(record)->wanted = static_cast<int32_t>(level);
}

// Builds the skeleton on first use and keeps its address. The head's slot number sits in the slot
// table at the row for the matrix count, 2 bytes per bone; its offset is entry (matrices + slot)
// of the offsets. Here that is 2 + 1 = entry 3, holding (0, 0.1, 0.7).
uint64_t skeleton_of(Game::State& s, EntityState& e) {
    WorldEntity& p = world_entity(s, e);
    if (!p.skeleton) {
        p.skeleton = s.heap_alloc(sizeof(world::Skeleton));
        auto& k = *reinterpret_cast<world::Skeleton*>(p.skeleton);
        k.bones = 8;
        k.matrices = 2;
        k.data = s.heap_alloc(0x200);
        const std::int16_t slot = 1;
        // The literal 2 in both addresses has to equal k.matrices, because set_head_offset works
        // the same addresses out from that field.
        std::memcpy(
            reinterpret_cast<void*>(k.data + world::kSlotsBase + world::kSlotsPerMatrix * 2 + 2 * kHeadBoneIndex), &slot,
            2);
        const float offset[3] = {0.0f, 0.1f, 0.7f};
        std::memcpy(reinterpret_cast<void*>(k.data + world::kOffsetsBase + world::kOffsetBytes * (2 + slot)), offset,
                    sizeof offset);
    }
    return p.skeleton;
}

ORMEL_MSABI uint64_t ped_skeleton(uint64_t ped) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("ped_skeleton", {ped}))
        return *answer;
    EntityState* e = s.by_object(ped);
    return e && e->ref.kind == Kind::Ped ? skeleton_of(s, *e) : 0;
}

ORMEL_MSABI bool bone_index(uint64_t skeleton, uint32_t bone, int32_t* index) {
    auto& s = game_state();
    s.enter("bone_index", {skeleton, bone, static_cast<uint32_t>(*index)});
    // The caller presets -1 and still finds it there when the answer is false, since the index is
    // written only for the head bone.
    if (*index != -1)
        wrong("bone_index: the index is not preset to -1");
    if (s.fault("bone_index") != Fault::None || bone != world::kHeadBoneId)
        return false;
    *index = kHeadBoneIndex;
    return true;
}

// ---- Probes -----------------------------------------------------------------------

ProbeResult probe(Game::State& s, const Vec& a, const Vec& b, uint32_t flags, const uint64_t* ignore) {
    // Finds the first hit on the line a + d * t, with t from 0 at `a` to 1 at `b`. The map goes
    // first and sets `best`; an entity then replaces the result only when strictly nearer, so the
    // map keeps a tie. With no hit, the default result with `hit` false is returned.
    ProbeResult r;
    const Vec d{b.x - a.x, b.y - a.y, b.z - a.z};
    if (flags & ~(world::kProbeMap | world::kProbeVehicles | world::kProbePeds | world::kProbeObjects))
        wrong("start_probe: unknown probe flags");
    // Any value above 1 would do as a start: hits have t of at most 1, so the first one found is
    // accepted.
    float best = 2.0f;
    if (flags & world::kProbeMap)
        probe_map(s, a, d, best, r);
    // The entities, as balls.
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    for (auto& [id, e] : s.entities) {
        // The ignored entity is named by handle word and kind plus one, the same pair a hit
        // reports, so the handle of one result can be passed as the ignore pair of the next probe.
        if (e.handle_word == ignore[0] && static_cast<uint64_t>(e.ref.kind) + 1 == ignore[1])
            continue;
        // Each kind stops only probes that ask for it.
        if (!(flags & probe_flag(e.ref.kind)))
            continue;
        const Vec c = position_of(e);
        const Vec m{a.x - c.x, a.y - c.y, a.z - c.z};
        // Solves |m + d * t| = radius for t. For a = (0, 0, 0), d = (10, 0, 0) and a ball at (5,
        // 0, 0): m = (-5, 0, 0), bq = -50, cq = 24, dd = 100, disc = 2500 - 2400 = 100, so t = (50
        // - 10) / 100 = 0.4 and the hit is at (4, 0, 0) with normal (-1, 0, 0).
        const float bq = m.x * d.x + m.y * d.y + m.z * d.z;
        const float cq = m.x * m.x + m.y * m.y + m.z * m.z - kEntityRadius * kEntityRadius;
        const float disc = bq * bq - dd * cq;
        // A probe of no length would divide by zero below; a negative discriminant means the line
        // misses the ball.
        if (dd == 0 || disc < 0)
            continue;
        const float t = (-bq - std::sqrt(disc)) / dd;
        // The smaller root is where the line enters the ball. It is negative when the probe starts
        // inside, so an entity around the start point does not stop it.
        if (t < 0 || t > 1 || t >= best)
            continue;
        best = t;
        const Vec p{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
        // The hit point lies one radius from the centre, so dividing by the radius gives a unit
        // normal pointing outwards.
        r = {true,
             p,
             {(p.x - c.x) / kEntityRadius, (p.y - c.y) / kEntityRadius, (p.z - c.z) / kEntityRadius},
             {e.handle_word, static_cast<uint64_t>(e.ref.kind) + 1},
             0};
    }
    return r;
}

void add(std::vector<CommandEntry>& commands, const char* name, CommandSim sim) {
    commands.push_back({name, std::move(sim)});
}

void write_floats(uint64_t address, const Vec& v) {
    const float f[3] = {v.x, v.y, v.z};
    std::memcpy(reinterpret_cast<void*>(address), f, sizeof f);
}

// x goes in the low half and y in the high half: (1, 2) becomes 0x400000003F800000. The callers
// put z in the next result word.
uint64_t pack(const Vec& v) {
    return uint64_t{std::bit_cast<uint32_t>(v.x)} | uint64_t{std::bit_cast<uint32_t>(v.y)} << 32;
}

void camera_commands(std::vector<CommandEntry>& commands, const char* position, const char* rotation, const char* fov,
                     int which) {
    // The camera is looked up when the command runs, so a later set_camera shows in the next
    // answer.
    add(commands, position, [which](Game::State& s, const uint64_t*, uint32_t, uint64_t* r) {
        const Vec& p = s.world.cameras[which].position;
        r[0] = pack(p);
        r[1] = std::bit_cast<uint32_t>(p.z);
    });
    // The lambda keeps the `rotation` pointer itself, so the name must outlive the command list;
    // the string literals passed below do.
    add(commands, rotation, [which, rotation](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        if (word32(rotation, a[0]) != 2)
            wrong("camera rotation: unexpected rotation order");
        const Vec& p = s.world.cameras[which].rotation;
        r[0] = pack(p);
        r[1] = std::bit_cast<uint32_t>(p.z);
    });
    add(commands, fov, [which](Game::State& s, const uint64_t*, uint32_t, uint64_t* r) {
        r[0] = std::bit_cast<uint32_t>(s.world.cameras[which].fov);
    });
}

} // namespace

// Adds a default entry when the entity has none, so even a read may insert. References stay valid
// while other entities are added, as the map does not move its elements.
WorldEntity& world_entity(Game::State& s, const EntityState& e) { return s.world.entities[e.ref.id]; }

// Counts stop at 0, and a ready result stays stored until probe_result collects it.
void step_probes(Game::State& s) {
    for (auto& [id, p] : s.world.probe_results)
        if (p.frames_left > 0)
            --p.frames_left;
}

void* world_query_function(Fn fn) {
    switch (fn) {
    case Fn::GroundHeight: return reinterpret_cast<void*>(&ground_height);
    case Fn::HeightAt: return reinterpret_cast<void*>(&height_at);
    case Fn::PlayerRecordOfId: return reinterpret_cast<void*>(&player_record_of_id);
    case Fn::SetWantedLevel: return reinterpret_cast<void*>(&set_wanted_level);
    case Fn::PedSkeleton: return reinterpret_cast<void*>(&ped_skeleton);
    case Fn::BoneIndex: return reinterpret_cast<void*>(&bone_index);
    default: return nullptr;
    }
}

void add_world_commands(std::vector<CommandEntry>& commands) {
    // Words 0-1 hold the start, 2-3 the end, 4 the flags, 5-6 the entity to ignore, and 7 must be
    // 0.
    add(commands, "start_probe", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const Vec from = word_vec("start_probe", a);
        const Vec to = word_vec("start_probe", a + 2);
        word32("start_probe", a[4]);
        if (a[7] != 0)
            wrong("start_probe: unexpected last word");
        const uint32_t id = s.world.next_probe++;
        // The probe is traced at once, so entities that move before the result is collected do not
        // change it. A delay only holds the answer back.
        ProbeResult result = probe(s, from, to, word32("start_probe", a[4]), a + 5);
        result.frames_left = s.world.probes_delayed ? 1 : 0;
        s.world.probe_results[id] = result;
        r[0] = id;
    });
    add(commands, "probe_result", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        auto it = s.world.probe_results.find(word32("probe_result", a[0]));
        if (a[5] != 0)
            wrong("probe_result: unexpected last word");
        // An id never given out, or already collected, leaves the result word and the out values
        // unwritten.
        if (it == s.world.probe_results.end())
            return;
        // While the result is held back none of the out addresses is written and the entry stays,
        // so the caller can ask again with the same id.
        if (it->second.frames_left > 0) {
            r[0] = 1; // still running
            return;
        }
        const ProbeResult& p = it->second;
        *reinterpret_cast<uint32_t*>(a[1]) = p.hit;
        write_floats(a[2], p.position);
        write_floats(a[3], p.normal);
        std::memcpy(reinterpret_cast<void*>(a[4]), p.handle, 16);
        // Each result is delivered once. The erase has to follow the copies, because `p` refers
        // into the erased entry.
        s.world.probe_results.erase(it);
        r[0] = world::kProbeReady;
    });
    add(commands, "script_ground_z", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        const Vec p = word_vec("script_ground_z", a);
        auto* out = reinterpret_cast<float*>(a[2]);
        if (!std::isnan(out[0]))
            wrong("script_ground_z: the out value is not preset to NaN");
        // Only the water surface is asked for: where there is none, the out value keeps its NaN
        // and r[0] is not written.
        if (const std::optional<float> w = water_at(s, p.x, p.y)) {
            out[0] = *w;
            r[0] = 1;
        }
    });
    add(commands, "entity_interior", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        if (EntityState* e = by_handle_words(s, a))
            r[0] = world_entity(s, *e).interior;
    });
    // The pair is ordered, so a relation of group 1 to 2 says nothing about 2 to 1. Setting a pair
    // again overwrites it.
    add(commands, "set_group_relation", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        s.world.relations[{word32("set_group_relation", a[1]), word32("set_group_relation", a[2])}] =
            word32("set_group_relation", a[0]);
    });
    add(commands, "ped_life_state", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        if (EntityState* e = by_handle_words(s, a))
            r[0] = world_entity(s, *e).life_state;
    });
    add(commands, "set_ped_accuracy", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        if (EntityState* e = by_handle_words(s, a))
            world_entity(s, *e).accuracy = word32("set_ped_accuracy", a[2]);
    });
    camera_commands(commands, "camera_position", "camera_rotation", "camera_fov", 0);
    camera_commands(commands, "second_camera_position", "second_camera_rotation", "second_camera_fov", 1);
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_probes_delayed(bool delayed) { state_->world.probes_delayed = delayed; }
void Game::set_interior(const EntityRef& e, uint32_t interior) {
    world_entity(*state_, *state_->by_id(e.id)).interior = interior;
}

// Reads 0 until a record exists, and does not create one.
int32_t Game::wanted(const EntityRef& ped) const {
    const uint64_t record = world_entity(*state_, *state_->by_id(ped.id)).player_record;
    return record ? reinterpret_cast<const world::PlayerRecord*>(record)->wanted : 0;
}

// Creates the record if needed without asking whether the ped is the player; player_record_of_id
// later hands out this same record.
void Game::set_wanted_raw(const EntityRef& ped, int32_t level) {
    State& s = *state_;
    WorldEntity& p = world_entity(s, *s.by_id(ped.id));
    if (!p.player_record)
        p.player_record = s.heap_alloc(sizeof(world::PlayerRecord));
    reinterpret_cast<world::PlayerRecord*>(p.player_record)->wanted = level;
}

// A pair that was not set reads as 0, the same as one set to 0.
uint32_t Game::relation(uint32_t a, uint32_t b) const {
    auto it = state_->world.relations.find({a, b});
    return it == state_->world.relations.end() ? 0 : it->second;
}

void Game::set_life_state(const EntityRef& ped, uint32_t value) {
    world_entity(*state_, *state_->by_id(ped.id)).life_state = value;
}

uint32_t Game::accuracy(const EntityRef& ped) const { return world_entity(*state_, *state_->by_id(ped.id)).accuracy; }

// Finds the offset entry through the stored matrix count and slot, so call it after set_skeleton:
// a later change of either points to another entry and leaves this offset behind.
void Game::set_head_offset(const EntityRef& ped, const Vec& offset) {
    State& s = *state_;
    const auto& k = *reinterpret_cast<world::Skeleton*>(skeleton_of(s, *s.by_id(ped.id)));
    std::int16_t slot;
    std::memcpy(&slot,
                reinterpret_cast<void*>(k.data + world::kSlotsBase + world::kSlotsPerMatrix * uint64_t(k.matrices) +
                                        2 * kHeadBoneIndex),
                2);
    write_floats(k.data + world::kOffsetsBase + world::kOffsetBytes * (uint64_t(k.matrices) + uint64_t(slot)), offset);
}

void Game::set_skeleton(const EntityRef& ped, uint32_t bones, int32_t matrices, std::int16_t slot) {
    State& s = *state_;
    auto& k = *reinterpret_cast<world::Skeleton*>(skeleton_of(s, *s.by_id(ped.id)));
    k.bones = bones;
    k.matrices = matrices;
    // The slot is stored only for one or two matrices. With other counts just the two header
    // fields change and `slot` is dropped.
    if (matrices > 0 && matrices < 3)
        std::memcpy(reinterpret_cast<void*>(k.data + world::kSlotsBase + world::kSlotsPerMatrix * uint64_t(matrices) +
                                            2 * kHeadBoneIndex),
                    &slot, 2);
}

void Game::set_camera(int which, const CameraSpec& camera) { state_->world.cameras[which] = camera; }

void Game::set_vehicle_labels(uint64_t model_hash, uint32_t name_label, uint32_t second_label) {
    // The model must already be among the spawning models, since at() does not add one.
    const uint64_t info = state_->spawning.models.at(model_hash).info;
    std::memcpy(reinterpret_cast<void*>(info + world::kModelNameLabel), &name_label, 4);
    std::memcpy(reinterpret_cast<void*>(info + world::kModelSecondLabel), &second_label, 4);
}

} // namespace standin
