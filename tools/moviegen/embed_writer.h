#pragma once
// Writes the generated source that embeds the movies and the speech advance table in the library.

#include "movie_builder.h"

#include <string>

namespace moviegen {

bool write_embedding(const std::string& out_dir, const BuiltMovie& menu, const BuiltMovie& speech, std::string& error);

} // namespace moviegen
