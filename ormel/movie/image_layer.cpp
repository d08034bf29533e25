// The image layer: one scene of the menu and images movie that shows the runtime's
// list of images, sent only when its text changed.
#include "ormel/movie/image_layer.h"

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/movie/movie_scene.h"
#include "ormel/movie/movie_calls.h"
#include "ormel/movie/movie_text.h"

namespace ormel {

namespace {

// Giving up is lasting: the flag makes later updates return at once, so the reason is logged once.
void give_up(ImageLayer& layer, const Error& e) {
    log_fmt("images: can't be shown: {}", e.text());
    layer.unshowable = true;
}

} // namespace

void update_images_movie(ImageLayer& layer, std::string_view text) {
    if (layer.unshowable || text == layer.last_text)
        return;
    // The scene is loaded on the first update that has something new to send and is then kept in
    // the layer.
    if (!layer.scene) {
        const u16 mod_index = ORMEL_LINK.mod_index();
        Result<MovieScene> made = load_embedded_movie(images_scene_name(mod_index), images_scene_number(mod_index));
        if (made.is_error())
            return give_up(layer, made.error());
        layer.scene.emplace(made.release_value());
    }
    MovieScene& scene = *layer.scene;
    if (!scene.live) {
        // Returns without recording the text, so a later call with the same text tries again.
        if (!movie_scene_loaded(scene))
            return;
        Status ready = movie_scene_ready(scene);
        if (ready.is_error())
            return give_up(layer, ready.error());
    }
    const MovieArg arg[] = {MovieArg::of_text(text)};
    switch (call_movie_method_bool(scene, "root.ormel_images", arg)) {
    case MovieAnswer::Failed:
        log_fmt("images: the movie didn't take the update");
        // Recorded although it was refused, so the same text is not sent and logged again on each
        // update; a different text gets a new try.
        layer.last_text = std::string(text);
        break;
    // last_text stays as it was, so the next call sends the text again.
    case MovieAnswer::NotReady: break;
    case MovieAnswer::Taken: layer.last_text = std::string(text); break;
    }
}

} // namespace ormel
