// The texts around movie calls: row texts, value forms, escapes and scene names.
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

// One line per entry joined by LF: file, x, y, width, height joined by TAB, the
// numbers in their shortest decimal form.
std::string image_layer_text(std::span<const ImageEntry> images);
// Scene names and numbers of the menu and images movie.
std::string menu_scene_name(u16 mod_count, u16 mod_index, u16 menu_number);
u16 menu_scene_number(u32 mod_slot, u16 menu_number);
std::string images_scene_name(u16 mod_index);
u16 images_scene_number(u16 mod_index);
// A copy with every TAB, LF and CR replaced by a space.
std::string flatten_row_text(std::string_view text);
// Equal labels, values, descriptions and kinds, pairwise.
bool menu_items_equal(std::span<const MenuItem> a, std::span<const MenuItem> b);
// The labels of the first n rows (all of them when there are fewer).
std::vector<std::string> item_labels(std::span<const MenuItem> rows, usize n);
// The value's debug form.
std::string fmt_movie_value(const MovieValue& value);
// A copy for a double-quoted value: LF becomes \n, a double quote and a backslash
// get a backslash before them, CR is dropped.
std::string escape_for_movie(std::string_view text);

} // namespace ormel
