#pragma once
// The readable assembly form of a movie's program, turned into an ABC file.
//
//   .movie width 1920 height 1080 rate 30
//   .font MenuFont DejaVuSans.ttf menu          ; class name, face under assets/fonts, glyph set
//   .font MenuFontBold DejaVuSans-Bold.ttf menu bold
//   .document MenuView
//   .const ROW_HEIGHT 38
//   .class MenuView extends flash.display:MovieClip
//     .var panel rows
//     .init()              ; constructor; without one the class gets one that calls the super's
//       ...
//     .end
//     .method ormel_hide()
//       .local i
//       ...                ; instructions, "label:" lines, ".try from to handler"
//     .end
//   .end
//
// Names: "pkg:Name" is a qualified name, "name" is looked up in the public and AS3 namespaces,
// "[]" takes the name from the stack. "push" picks the right push instruction for a literal.

#include "byte_writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace moviegen {

struct FontSpec {
    std::string class_name;
    std::string face_file;
    std::string glyph_set;
    bool bold = false;
};

struct Program {
    int width = 0, height = 0;
    double rate = 30;
    std::vector<FontSpec> fonts;
    std::string document;
    std::vector<std::string> classes;
    Bytes abc;
};

bool assemble_program(std::string_view text, const std::string& file_name, Program& out, std::string& error);

} // namespace moviegen
