// Crew peds that walk with the boss: making a ped a follower, sending followers home,
// dropping the lost and the killed, keeping every crew ped on the boss's side, and the
// followers' map markers.
#pragma once

#include <optional>

#include "ormel-rt/base.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/notices.h"

namespace ormel {

// Metres beside (x, to the boss's right) and ahead of (y) the boss.
struct FormationOffset {
    float x = 0;
    float y = 0;

    bool operator==(const FormationOffset&) const = default;
};

// Backup slots 0 to 2 walk close behind; squad slots from 3 on in rows of three.
FormationOffset follower_offset(u64 slot);

// The ped follows the boss as the roster soldier with that id: false (nothing done)
// without such a soldier or without a script handle for the ped.
bool summon_follower(const CallCtx& ctx, ModState& state, const Ped& ped, u32 soldier_id);

// Sends home the backup followers (every follower with `despawn`), or only the one of
// that soldier; answers how many went. With `despawn` their peds are deleted, else let go.
u64 send_followers_home(const CallCtx& ctx, ModState& state, std::optional<u32> soldier, bool despawn);

// Drops the followers whose ped is dead (the soldier is killed in action) or gone (a
// backup soldier is Available again), then holds morale at its floor.
void prune_followers(const CallCtx& ctx, ModState& state, Notices& notices);

// Every crew ped (followers, the led job's crew, the called vehicles' drivers) back in
// the player's group, and stood down when it fights the boss.
void fix_crew_relationships(const CallCtx& ctx, ModState& state);

// The followers' markers made again and the crew markers painted in the gang colour,
// after the colour or the marker setting changed.
void refresh_follower_blips(const CallCtx& ctx, ModState& state);

} // namespace ormel
