// What the stand-in game keeps for its UI movie store: loaded movies, store slots,
// views, scenes with their loading and their roots, the UI lock, the calls into
// movies with their scripted answers, and what the framework's movie drew. Shared by
// the stand-in's own files only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standin/game/game.h"

namespace standin {

struct LoadedMovie {
    std::string name;
    std::uint64_t bytes = 0;
    std::uint64_t length = 0;
};

struct StoreSlotState {
    std::uint32_t hash = 0;
    std::uint64_t entry = 0;
};

struct MovieViewState {
    bool constructed = false;
    std::uint32_t hash = 0;
};

// What "ormel_set" handed the menu movie, as it draws it.
struct MenuPanelState {
    bool visible = false;
    std::string title;
    std::optional<std::string> search;
    std::string position;
    std::string rows;
    std::int32_t selected = -1;
    std::string description;
    std::string search_label;
    std::string no_matches;
};

struct SceneState {
    std::uint32_t id = 0;
    std::string name;
    bool foreign = false;
    bool set_up = false;
    bool added = false;
    bool unloading = false; // the game was asked to unload it; it goes at the next frame
    std::uint64_t view = 0;
    std::uint64_t movie = 0; // the loaded movie it shows
    std::uint32_t frames_left = 0;
    bool loaded = false;
    bool as3 = true;
    std::uint64_t instance = 0;
    std::uint64_t root = 0;
    std::uint64_t player = 0;
    MenuPanelState panel;
    std::string images;
    bool images_shown = false;
    std::vector<std::string> speech_frames; // what the speech movie took, in order
    std::string speech_error;
};

struct MoviesState {
    std::uint64_t manager = 0;
    std::uint64_t loader = 0;
    std::uint64_t view_methods = 0;
    std::uint64_t other_root_methods = 0;
    std::uint32_t next_slot = 0;
    std::map<std::uint64_t, LoadedMovie> loaded;   // by object
    std::map<std::uint32_t, StoreSlotState> slots; // by slot number
    std::map<std::uint64_t, MovieViewState> views; // by address
    std::map<std::uint64_t, SceneState> scenes;    // by scene object
    std::set<std::uint64_t> failing_sizes;
    bool race = false;
    std::uint32_t load_frames = 2;
    bool as3 = true;
    std::uint32_t lock_depth = 0;
    std::uint32_t lock_faults = 0;
    std::vector<MovieCall> calls;
    std::map<std::string, std::deque<MovieAnswerSpec>, std::less<>> answers;
    std::map<std::string, GfxValue, std::less<>> variables;
    std::string images; // the last list any image layer took
};

void init_movies(Game::State& s);
// Loads movies whose frames have come, and drops scenes the game was asked to unload.
void step_movies(Game::State& s);
// The game goes with its views still standing.
void end_movies(Game::State& s);

// The pieces the shared game functions hand over to the movie store: allocations of
// the movie objects' sizes, the UI lock word, and released movie objects. Each
// answers false when the request is not the movie store's.
bool movie_object_size(std::uint64_t size);
std::uint64_t movie_object_alloc(Game::State& s, std::uint64_t size);
bool take_movie_lock(Game::State& s, std::uint64_t lock);
bool release_movie_lock(Game::State& s, std::uint64_t lock);
bool release_movie_object(Game::State& s, std::uint64_t object);

} // namespace standin
