// The image layer: one scene of the menu and images movie that shows the runtime's list of
// images.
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
#include "ormel/movie/movie_scene.h"

namespace ormel {

// Brings the image layer up to date with the text; nothing is sent when it is
// unchanged.
void update_images_movie(ImageLayer& layer, std::string_view text);

} // namespace ormel
