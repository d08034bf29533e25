// What speech drawing asks the game directly: its frame value (a paused game stands
// still), whether a cutscene runs, taking a game subtitle down, stopping a movie
// player, and the name hash of a scene the game holds. Game thread only.
#pragma once

#include <optional>

#include "ormel-rt/base.h"

namespace ormel {

// The game's frame value; none while the game's routine is out of reach.
std::optional<u32> game_frame_value();

// A cutscene object that plays, or an entry of the cutscene list (read under the game
// lock) whose object is of a playing kind and whose sub-object is marked playing.
bool cutscene_running();

// Takes the game subtitle of that id down; nothing while the game's subtitle object
// fails the address check.
void take_down_game_subtitle(u32 id);

// Stops a movie player the game made; nothing for an address that fails the check.
void stop_movie_player(u64 player);

// The name hash a scene object's view was built with (the first u32 of its
// render-target descriptor); none when any link fails the address check.
std::optional<u32> scene_name_hash(u64 scene_object);

} // namespace ormel
