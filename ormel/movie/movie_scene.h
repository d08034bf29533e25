// Scenes the framework adds to the game's UI movie store: creating one from movie
// bytes held in memory, making it live, calling its methods and reading its
// variables with typed values, and releasing it. Menus, the image layer and the
// speech scene share these operations. Game thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/menu/menu_model.h"

namespace ormel {

// The game's name hash, the render-target id and the kind, handed to the view.
// Kept in a block of its own: the game holds on to its address.
struct RenderTargetDescriptor {
    u32 name_hash = 0;
    u32 target_id = 0;
    u32 kind = 6;
};
static_assert(sizeof(RenderTargetDescriptor) == 12);

inline constexpr u32 kSceneCreated = 1;
inline constexpr u32 kSceneReleased = 2;

// One scene the framework added. A failed creation yields none.
struct MovieScene {
    u32 state = kSceneCreated;
    u32 store_slot = 0;
    std::string name;
    std::unique_ptr<RenderTargetDescriptor> descriptor;
    u64 view = 0;
    u64 ui_manager = 0;
    std::optional<u64> player; // made by movie_scene_ready
    u32 movie_id = 0;
    bool live = false;
    // The release's first step (the game asked to unload the movie) is done.
    bool unload_asked = false;
};

// A value a movie gives back.
struct MovieValue {
    enum class Kind : u8 { Undefined, Null, Bool, Int, UInt, Num, Str, Other };
    Kind kind = Kind::Undefined;
    bool boolean = false;
    i32 int_value = 0;
    u32 uint_value = 0; // UInt's value, Other's game type number
    double num = 0;
    std::string text;

    static MovieValue undefined() { return {}; }
    static MovieValue null() { return with_kind(Kind::Null); }
    static MovieValue of_bool(bool v);
    static MovieValue of_int(i32 v);
    static MovieValue of_uint(u32 v);
    static MovieValue of_num(double v);
    static MovieValue of_text(std::string v);
    static MovieValue other(u32 game_type);

    bool operator==(const MovieValue&) const = default;
    // The variant name with the value in parentheses: Int(3), Str("ok").
    void fmt_debug(TextSink& sink) const;
    void fmt_display(TextSink& sink) const { fmt_debug(sink); }

private:
    static MovieValue with_kind(Kind k) {
        MovieValue v;
        v.kind = k;
        return v;
    }
};

// A value passed to a movie method; the tag numbers are fixed.
struct MovieArg {
    enum class Tag : u8 { Null = 0, Text = 1, Int = 2, UInt = 3, Num = 4, Bool = 5 };
    Tag tag = Tag::Null;
    std::string text;
    i32 int_value = 0;
    u32 uint_value = 0;
    double num = 0;
    bool boolean = false;

    static MovieArg null() { return {}; }
    static MovieArg of_text(std::string_view v);
    static MovieArg of_int(i32 v);
    static MovieArg of_uint(u32 v);
    static MovieArg of_num(double v);
    static MovieArg of_bool(bool v);
};

// The game's 48-byte value record as it lies in memory (layout in the binding).
struct alignas(16) GfxValueRecord {
    std::array<u8, 48> bytes{};
};

struct UiSize {
    float width = 0;
    float height = 0;
    bool operator==(const UiSize&) const = default;
};

// The largest (by area) size among the manager's first 256 views whose width and
// height are finite and within 1 to 16384; none when no view qualifies.
std::optional<UiSize> ui_size_from_views(u64 ui_manager);

// A new scene, created but not live (the game loads the movie in the next frames).
// A failure is Error::failed with the fixed text saying which check failed.
Result<MovieScene> movie_scene_create(std::span<const u8> movie, std::string_view scene_name, u32 movie_id);

// The step of movie_scene_create that makes the scene object, sets it up with the id,
// attaches the constructed view and adds it to the manager: the scene object's
// address, or the failure as above (the scene object is then given back; the view
// and the store slot stay the caller's).
Result<u64> movie_scene_add(u64 ui_manager, u64 view, u32 movie_id);

// The view reports its movie loaded.
bool movie_scene_loaded(const MovieScene& scene);

// Makes a loaded scene live once: the player is made and started. Failures as
// Error::failed("the movie isn't ready yet") or ("out of memory").
Status movie_scene_ready(MovieScene& scene);

// Movie ids of the menu and images movie start here, plus the 16-bit number.
inline constexpr u32 kEmbeddedMovieIdBase = 0x4F524D4C;
// A scene of the menu and images movie with a free movie id: the id moves up by
// 0x10000 while taken (64 ids at most), and the name then gets "_r" and the count.
Result<MovieScene> load_embedded_movie(std::string_view scene_name, u16 number);

// The call's answer as a number: not ready means the caller sends it again in a
// later frame.
enum class MovieAnswer : u8 { Failed = 0, Taken = 1, NotReady = 2 };

// One step of the release (the two steps at least 1000 ms apart; the caller keeps
// the time): true when the scene is gone.
bool movie_scene_release(MovieScene& scene);

// Detaches the scene's view from its scene object under the UI lock, the first
// thing done before a scene goes to the release list.
void movie_scene_detach_view(MovieScene& scene);

// Unload of a copy whose scene stays in the game: the scene's view keeps pointing
// at its render-target descriptor, so that block is left to the game for the rest
// of the process instead of being freed with the runtime. The record no longer
// owns it.
void leave_scene_to_game(MovieScene& scene);

// The release's steps come at least this far apart.
inline constexpr u64 kSceneReleaseStepMs = 1000;

// A scene waiting to be released, and when the next step is due.
struct RetiredScene {
    MovieScene scene;
    u64 next_try = 0;
};
// Detaches the view and lists the scene with its first try 1000 ms from now.
void retire_movie_scene(std::vector<RetiredScene>& list, MovieScene scene, u64 now);
// One release step for every listed scene that is due; gone scenes leave the list.
void release_retired_scenes(std::vector<RetiredScene>& list, u64 now);

// One image of the image layer.
struct ImageEntry {
    std::string file;
    u32 unused = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// The image layer: the last text sent, its scene, and whether it can be shown.
struct ImageLayer {
    std::string last_text;
    std::optional<MovieScene> scene;
    bool unshowable = false;
};

} // namespace ormel
