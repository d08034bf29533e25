#include "ormel/movie/movie_scene.h"

namespace ormel {

// The store binding follows; until then every scene operation fails.
std::optional<UiSize> ui_size_from_views(u64) { return std::nullopt; }

Result<MovieScene> movie_scene_create(std::span<const u8>, std::string_view, u32) {
    return Error::failed("the movie store isn't where this build keeps it");
}

Result<u64> movie_scene_add(u64, u64, u32, std::string_view, const RenderTargetDescriptor&, u32) {
    return Error::failed("the game refused the scene");
}

bool movie_scene_loaded(const MovieScene&) { return false; }

Status movie_scene_ready(MovieScene&) { return Error::failed("the movie isn't ready yet"); }

Result<MovieScene> load_embedded_movie(std::string_view, u16) { return Error::failed("the game's UI isn't up yet"); }

Result<MovieValue> call_movie_method(MovieScene&, std::string_view, std::span<const MovieArg>) {
    return Error::not_ready();
}

MovieAnswer call_movie_method_bool(MovieScene&, std::string_view, std::span<const MovieArg>) {
    return MovieAnswer::NotReady;
}

Result<MovieValue> get_movie_variable(MovieScene&, std::string_view) { return Error::not_ready(); }

MovieValue gfx_value_to_movie_value(GfxValueRecord&) { return MovieValue::undefined(); }

bool movie_scene_release(MovieScene& scene) {
    scene.state = kSceneReleased;
    return true;
}

void movie_scene_detach_view(MovieScene&) {}

void retire_movie_scene(std::vector<RetiredScene>&, MovieScene, u64) {}

void release_retired_scenes(std::vector<RetiredScene>&, u64) {}

void update_images_movie(ImageLayer&, std::string_view) {}

} // namespace ormel
