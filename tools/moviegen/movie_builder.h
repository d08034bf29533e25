#pragma once
// Turns a program file and its fonts into a complete movie.

#include "byte_writer.h"
#include "font_converter.h"
#include "program.h"

#include <string>
#include <vector>

namespace moviegen {

struct BuiltMovie {
    Program program;
    std::vector<ConvertedFont> fonts; // in the order of the program's .font lines
    Bytes bytes;
};

// repo: the source tree (fonts under assets/fonts, language files under assets/lang).
// signature: "GFX" for the game's player; "FWS" for a standard player (test harnesses only).
bool build_movie(const std::string& repo, const std::string& program_path, const char signature[3], BuiltMovie& out,
                 std::string& error);

} // namespace moviegen
