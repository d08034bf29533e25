// The stand-in game's ped tasks: the task commands decode their words strictly (a
// float or a 32-bit value with bits above it is a packing fault of the caller), and
// each frame moves peds and drives vehicles towards their targets, deterministically.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::int32_t;
using std::uint32_t;
using std::uint64_t;

// Ped tasks run in two halves around the game's movement of entities. A command handler decodes
// its words and stores a fresh task through give_task; step_tasks_before then turns that task into
// velocities, seat changes and a running or done status, and step_tasks_after judges arrival from
// the resulting positions. Both steps share the per-ped state in s.tasks.peds, and arrival is
// judged only for a task the first step has marked running. Seated peds are moved last, so their
// vehicle has the final say over their position.
constexpr float kWalk = 1.5f;         // m/s of a ped at move speed 1
constexpr float kPedTopSpeed = 10.0f; // m/s
constexpr float kArrived = 0.5f;      // m from a position
constexpr float kNearEntity = 1.5f;   // m from an entity to go to
constexpr float kNearVehicle = 2.5f;  // m from a vehicle to get in

[[noreturn]] void packing(const char* command, const char* what) {
    std::fprintf(stderr, "stand-in game: %s: %s\n", command, what);
    std::abort();
}

// A negative int must come in as its zero-extended 32-bit pattern: -1 as 0x00000000FFFFFFFF
// passes, while the sign-extended 0xFFFFFFFFFFFFFFFF aborts.
uint32_t low32(const char* command, uint64_t word) {
    if (word >> 32)
        packing(command, "a 32-bit argument with bits above it");
    return static_cast<uint32_t>(word);
}
float f32_of(const char* command, uint64_t word) { return std::bit_cast<float>(low32(command, word)); }
int32_t i32_of(const char* command, uint64_t word) { return static_cast<int32_t>(low32(command, word)); }
// Takes two words. The first packs x in its low half and y in its high half, so it has no spare
// bits to check; (1, 2, z) starts with 0x400000003F800000. Only the z word goes through the strict
// check.
Vec vec_of(const char* command, const uint64_t* w) {
    return {std::bit_cast<float>(static_cast<uint32_t>(w[0])), std::bit_cast<float>(static_cast<uint32_t>(w[0] >> 32)),
            f32_of(command, w[1])};
}

Vec position_of(const EntityState& e) {
    Vec p;
    float h;
    entity_at(e, p, h);
    return p;
}

float heading_of(const EntityState& e) {
    Vec p;
    float h;
    entity_at(e, p, h);
    return h;
}

float distance(const Vec& a, const Vec& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Heads `e` for `target` and sets the velocity that reaches it without passing it.
void head_for(EntityState& e, const Vec& target, float speed, float dt) {
    const Vec at = position_of(e);
    const float d = distance(at, target);
    // Also keeps the divisions by dt and d below from dividing by zero.
    if (d <= 0 || dt <= 0) {
        e.velocity = {};
        return;
    }
    // Capped so that one step of dt ends at the target at the furthest: with speed 10, 0.2 m to go
    // and dt 0.1, the velocity is 2 m/s.
    const float v = std::fmin(speed, d / dt);
    e.velocity = {(target.x - at.x) / d * v, (target.y - at.y) / d * v, (target.z - at.z) / d * v};
    // Heading 0 faces +y and grows towards -x, so a target due +x gives -pi/2. With a target
    // straight above or below there is no horizontal direction to face, and the old heading stays.
    if (std::fabs(target.x - at.x) + std::fabs(target.y - at.y) > 0)
        place_entity(e, at, std::atan2(-(target.x - at.x), target.y - at.y));
}

} // namespace

// Returns null when the handle words name no ped. The handlers then skip decoding their other
// words, so the packing checks apply only to tasks that were really given.
Task* give_task(Game::State& s, const uint64_t* a, TaskKind kind, uint32_t type, uint32_t count) {
    EntityState* ped = by_handle_words(s, a);
    if (!ped || ped->ref.kind != Kind::Ped)
        return nullptr;
    Task& t = ped_state(s, *ped).task;
    // Clears everything the previous task left, since a handler fills in only the fields its own
    // kind uses.
    t = Task{};
    t.kind = kind;
    t.type = type;
    t.status = tasks::kTaskJustGiven;
    t.given_at_ms = s.now_ms;
    // Copies the raw words, so the task does not depend on the caller's array after the command
    // returns.
    t.words.assign(a, a + count);
    return &t;
}

namespace {

// Returns 0 when the handle finds nothing; the step functions read a target id of 0 as no target.
std::uint32_t id_of_words(Game::State& s, const uint64_t* words) {
    EntityState* e = by_handle_words(s, words);
    return e ? e->ref.id : 0;
}

void add(std::vector<CommandEntry>& commands, const char* name, CommandSim sim) {
    commands.push_back({name, std::move(sim)});
}

// True only in the driver's seat, which is seat -1; a passenger of the same vehicle does not
// count.
bool drives(Game::State& s, EntityState& driver, std::uint32_t vehicle_id) {
    int32_t seat = 0;
    EntityState* v = vehicle_of(s, driver, &seat);
    return v && v->ref.id == vehicle_id && seat == -1;
}

} // namespace

// The handlers capture nothing and work only on the state passed in. Words 0 and 1 are the ped's
// handle, so a command's own arguments start at a[2]. Only task_status writes a result.
void add_task_commands(std::vector<CommandEntry>& commands) {
    add(commands, "task_status", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t* r) {
        EntityState* ped = by_handle_words(s, a);
        // Decoded before the ped is checked, so a badly packed type aborts even for an unknown
        // ped.
        const uint32_t type = low32("task_status", a[2]);
        if (!ped || ped->ref.kind != Kind::Ped) {
            r[0] = tasks::kTaskNotGiven;
            return;
        }
        const Task& t = ped_state(s, *ped).task;
        // The kind test keeps an empty task from matching by type alone. A finished task goes on
        // reporting done until it is replaced or cancelled.
        r[0] = t.kind != TaskKind::None && t.type == type ? t.status : tasks::kTaskNotGiven;
    });
    add(commands, "task_go_to", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::GoTo, tasks::kTypeGoTo, n)) {
            t->target = vec_of("task_go_to", a + 2);
            t->speed = f32_of("task_go_to", a[4]);
            t->timeout = i32_of("task_go_to", a[5]);
        }
    });
    add(commands, "task_go_to_entity", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        // Shares its type with task_go_to, so task_status cannot tell the two apart. Words 4 and 5
        // are not decoded and remain only in the task's raw words.
        if (Task* t = give_task(s, a, TaskKind::GoToEntity, tasks::kTypeGoTo, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->timeout = i32_of("task_go_to_entity", a[6]);
        }
    });
    add(commands, "task_follow_entity", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::Follow, tasks::kTypeFollow, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->offset = vec_of("task_follow_entity", a + 4);
            t->speed = f32_of("task_follow_entity", a[6]);
            t->timeout = i32_of("task_follow_entity", a[7]);
            t->flags = low32("task_follow_entity", a[8]);
        }
    });
    add(commands, "task_attack", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::Attack, tasks::kTypeAttack, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->flags = low32("task_attack", a[4]);
            t->target = vec_of("task_attack", a + 5);
        }
    });
    add(commands, "task_enter_vehicle", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::EnterVehicle, tasks::kTypeEnterVehicle, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->timeout = i32_of("task_enter_vehicle", a[4]);
            t->seat = i32_of("task_enter_vehicle", a[5]);
            t->speed = f32_of("task_enter_vehicle", a[6]);
        }
    });
    add(commands, "task_stand_still", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::StandStill, tasks::kTypeStandStill, n))
            t->timeout = i32_of("task_stand_still", a[2]);
    });
    add(commands, "task_wait_by", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::WaitBy, 0, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->timeout = i32_of("task_wait_by", a[4]);
        }
    });
    add(commands, "task_wander", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::Wander, tasks::kTypeWander, n)) {
            t->radius = f32_of("task_wander", a[2]);
            t->flags = low32("task_wander", a[3]);
        }
    });
    add(commands, "cancel_ped_tasks", [](Game::State& s, const uint64_t* a, uint32_t, uint64_t*) {
        EntityState* ped = by_handle_words(s, a);
        if (!ped || ped->ref.kind != Kind::Ped)
            return;
        ped_state(s, *ped).task = Task{};
        // A seated ped's velocity is that of its vehicle, so only a ped on foot is stopped.
        if (!vehicle_of(s, *ped))
            ped->velocity = {};
    });
    add(commands, "task_cruise", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::Cruise, 0, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->speed = f32_of("task_cruise", a[4]);
            t->flags = low32("task_cruise", a[5]);
        }
    });
    add(commands, "task_drive_to", [](Game::State& s, const uint64_t* a, uint32_t n, uint64_t*) {
        if (Task* t = give_task(s, a, TaskKind::DriveTo, 0, n)) {
            t->target_id = id_of_words(s, a + 2);
            t->target = vec_of("task_drive_to", a + 4);
            t->speed = f32_of("task_drive_to", a[6]);
            t->flags = low32("task_drive_to", a[7]);
            t->stop_within = f32_of("task_drive_to", a[8]);
        }
    });
}

// Call once per frame before entities move, with dt as the length of that move, because head_for
// sizes its velocities to it. Done tasks are skipped, so a finished task has no further effect.
void step_tasks_before(Game::State& s, float dt) {
    for (auto& [id, ps] : s.tasks.peds) {
        Task& t = ps.task;
        EntityState* ped = s.by_id(id);
        if (!ped || t.kind == TaskKind::None || t.status == tasks::kTaskDone)
            continue;
        EntityState* target = t.target_id ? s.by_id(t.target_id) : nullptr;
        EntityState* in = vehicle_of(s, *ped);
        switch (t.kind) {
        case TaskKind::GoTo:
            // A seated ped keeps its current status and is not steered on foot.
            if (!in) {
                t.status = tasks::kTaskRunning;
                // The speed is clamped to 0 to 10 m/s; a negative one leaves the ped in place but
                // still turns it.
                head_for(*ped, t.target, std::fmin(std::fmax(t.speed, 0.0f), kPedTopSpeed), dt);
            }
            break;
        case TaskKind::GoToEntity:
        case TaskKind::Follow:
            if (!in && target) {
                t.status = tasks::kTaskRunning;
                Vec goal = position_of(*target);
                if (t.kind == TaskKind::Follow) {
                    // The offset is in the target's own axes.
                    const float h = heading_of(*target), c = std::cos(h), sn = std::sin(h);
                    // Rotates the offset by the target's heading. At heading pi/2 the target faces
                    // -x, so an offset of (0, -2) becomes (+2, 0), which is 2 m behind it.
                    goal = {goal.x + c * t.offset.x - sn * t.offset.y, goal.y + sn * t.offset.x + c * t.offset.y,
                            goal.z + t.offset.z};
                }
                head_for(*ped, goal, kWalk * 2, dt);
            }
            break;
        case TaskKind::EnterVehicle: {
            // A vehicle that no longer exists ends the task, so it cannot stay running forever.
            if (!target) {
                t.status = tasks::kTaskDone;
                break;
            }
            t.status = tasks::kTaskRunning;
            // A negative timeout means no limit. Otherwise the ped is seated when time runs out,
            // however far away it is: given at 1000 ms with a timeout of 5000, that happens from
            // 6000 ms on, and a timeout of 0 seats it on the first step.
            const bool timed_out = t.timeout >= 0 && s.now_ms - t.given_at_ms >= static_cast<uint64_t>(t.timeout);
            if (timed_out || distance(position_of(*ped), position_of(*target)) <= kNearVehicle) {
                put_in_seat(s, *ped, *target, t.seat);
                t.status = tasks::kTaskDone;
            } else {
                head_for(*ped, position_of(*target), kWalk * t.speed, dt);
            }
            break;
        }
        case TaskKind::StandStill:
        case TaskKind::WaitBy:
            t.status = tasks::kTaskRunning;
            if (!in)
                ped->velocity = {};
            break;
        case TaskKind::Wander:
            t.status = tasks::kTaskRunning;
            if (!in) {
                const float h = heading_of(*ped);
                // The unit vector of the heading, so the ped goes straight ahead at 1 m/s.
                ped->velocity = {-std::sin(h), std::cos(h), 0};
            }
            break;
        case TaskKind::Attack:
            // Attacking the vehicle one sits in is how the game has a ped leave it.
            if (in && target == in) {
                // The seat must be given up before the ped is placed outside, as step_tasks_after
                // puts every listed occupant back at its vehicle.
                leave_seat(s, *ped);
                const Vec at = position_of(*in);
                // The 2 m are along the world's x axis, whichever way the vehicle faces.
                place_entity(*ped, {at.x + 2, at.y, at.z}, heading_of(*in));
                ped->velocity = {};
                t.status = tasks::kTaskDone;
            } else {
                t.status = tasks::kTaskRunning;
            }
            break;
        case TaskKind::Cruise:
            // The velocity goes to the vehicle, not the ped, and only while this ped drives it. At
            // heading 0 and speed 20 it is (0, 20, 0).
            if (target && drives(s, *ped, t.target_id)) {
                t.status = tasks::kTaskRunning;
                const float h = heading_of(*target);
                target->velocity = {-std::sin(h) * t.speed, std::cos(h) * t.speed, 0};
            }
            break;
        case TaskKind::DriveTo:
        case TaskKind::DriveOrder:
        case TaskKind::BoatOrder:
        case TaskKind::FlyOrder:
            // step_driving does the steering and returns true once the order is finished; until
            // then this loop leaves the status alone.
            if (step_driving(s, *ped, t, dt))
                t.status = tasks::kTaskDone;
            break;
        case TaskKind::None: break;
        }
    }
}

// Call after entities have moved, so that distances are measured at the new positions. Kinds
// without a case here, such as Follow, do not end by arrival.
void step_tasks_after(Game::State& s) {
    for (auto& [id, ps] : s.tasks.peds) {
        Task& t = ps.task;
        EntityState* ped = s.by_id(id);
        if (!ped || t.status != tasks::kTaskRunning)
            continue;
        EntityState* target = t.target_id ? s.by_id(t.target_id) : nullptr;
        switch (t.kind) {
        case TaskKind::GoTo:
            if (distance(position_of(*ped), t.target) <= kArrived) {
                ped->velocity = {};
                t.status = tasks::kTaskDone;
            }
            break;
        case TaskKind::GoToEntity:
            if (target && distance(position_of(*ped), position_of(*target)) <= kNearEntity) {
                ped->velocity = {};
                t.status = tasks::kTaskDone;
            }
            break;
        default: break;
        }
    }
    // Whoever sits in a vehicle goes where it goes.
    for (auto& [id, v] : s.tasks.vehicles) {
        EntityState* vehicle = s.by_id(id);
        if (!vehicle)
            continue;
        // Runs after the arrival checks, so a seated ped ends the frame with its vehicle's
        // velocity even if its own task has just zeroed it. Occupant ids that no longer resolve
        // are skipped.
        for (const auto& [seat, occupant] : v.occupants)
            if (EntityState* p = s.by_id(occupant)) {
                place_entity(*p, position_of(*vehicle), heading_of(*vehicle));
                p->velocity = vehicle->velocity;
            }
    }
}

// The subscript creates a default entry on first use, so even a status query adds a ped to the
// ones the steps walk through; its empty task is skipped there.
PedState& ped_state(Game::State& s, const EntityState& e) { return s.tasks.peds[e.ref.id]; }

// ---- What tests see ----------------------------------------------------------

Task Game::task_of(const EntityRef& ped) const { return ped_state(*state_, known_entity(*state_, ped)).task; }

} // namespace standin
