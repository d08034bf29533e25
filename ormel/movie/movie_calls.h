// Calls into a live movie: its root's methods and variables with the game's value records.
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

// Calls a method of the movie's root ("root.ormel_set") under the UI lock.
// Errors: NotReady, Unsupported (not an ActionScript 3 movie), InvalidArgument
// (a NUL in the path), Failed (no such function).
Result<MovieValue> call_movie_method(MovieScene& scene, std::string_view path, std::span<const MovieArg> args);
MovieAnswer call_movie_method_bool(MovieScene& scene, std::string_view path, std::span<const MovieArg> args);
// Reads a variable of the movie's root ("root.speech_stage"), errors as above.
Result<MovieValue> get_movie_variable(MovieScene& scene, std::string_view path);
// The value of a game value record; text read up to its NUL, 4096 bytes at most,
// invalid UTF-8 replaced. A managed value is released.
MovieValue gfx_value_to_movie_value(GfxValueRecord& record);

} // namespace ormel
