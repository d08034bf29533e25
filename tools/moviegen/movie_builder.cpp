/*
 * Builds a whole movie from one program file. The text is assembled first, because the result
 * names the fonts, the document class and the stage size. Each glyph set is then worked out once
 * and shared by the fonts that ask for it. The tags follow in playing order: file attributes, each
 * font with its notice, the bytecode, the links from ids to classes, and the single frame. Any
 * failure stops the build with a message, and the bytes are handed out only at the very end.
 */
#include "movie_builder.h"

#include "glyph_sets.h"
#include "swf_writer.h"

#include <fstream>
#include <map>
#include <sstream>

namespace moviegen {

namespace {

// Leaves out unchanged when the file cannot be opened, so callers must look at the result.
bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

} // namespace

bool build_movie(const std::string& repo, const std::string& program_path, const char signature[3], BuiltMovie& out,
                 std::string& error) {
    std::string text;
    if (!read_file(program_path, text)) {
        error = "cannot read " + program_path;
        return false;
    }
    out = {};
    if (!assemble_program(text, program_path, out.program, error))
        return false;
    // Refers into out, so out must not be assigned as a whole from here on.
    const Program& p = out.program;
    if (p.width <= 0 || p.height <= 0) {
        error = program_path + ": .movie needs a width and a height";
        return false;
    }
    if (p.document.empty()) {
        error = program_path + ": no .document class";
        return false;
    }
    // The symbol table links fonts and the document to classes by name, so each such name must be
    // a class the program itself defines.
    auto defined = [&](const std::string& name) {
        for (const auto& c : p.classes)
            if (c == name)
                return true;
        return false;
    };
    if (!defined(p.document)) {
        error = program_path + ": document class " + p.document + " is not defined";
        return false;
    }

    const std::string font_dir = repo + "/assets/fonts/";
    std::map<std::string, std::vector<char32_t>> sets;
    for (const auto& f : p.fonts) {
        if (!defined(f.class_name)) {
            error = program_path + ": font class " + f.class_name + " is not defined";
            return false;
        }
        // Several fonts may share a set; the first one builds it.
        if (sets.count(f.glyph_set) != 0)
            continue;
        if (f.glyph_set == "speech") {
            sets[f.glyph_set] = speech_glyph_set();
        } else if (f.glyph_set == "menu") {
            // Both menu faces must carry every required character.
            std::string regular_face, bold_face;
            // Scans the whole font list, since the font that led here may be of either weight and
            // the other face may come later.
            for (const auto& g : p.fonts) {
                if (g.glyph_set != "menu")
                    continue;
                (g.bold ? bold_face : regular_face) = font_dir + g.face_file;
            }
            // With only one weight in the program, the same face stands in for both, and the
            // coverage test then depends on it alone.
            if (regular_face.empty())
                regular_face = bold_face;
            if (bold_face.empty())
                bold_face = regular_face;
            FaceCoverage regular(regular_face), bold(bold_face);
            if (!regular.ok() || !bold.ok()) {
                error = "cannot read the menu font faces";
                return false;
            }
            std::vector<char32_t> cps;
            if (!menu_glyph_set(repo + "/assets/lang", regular, bold, cps, error))
                return false;
            sets[f.glyph_set] = std::move(cps);
        } else {
            error = program_path + ": unknown glyph set " + f.glyph_set;
            return false;
        }
    }

    // The fonts' licence asks for its notice in every copy: each font tag is followed by a font-name
    // tag that carries it, and the notice must hold every line of each face's own copyright.
    std::string notice;
    const std::string notice_path = font_dir + "NOTICE.txt";
    // A program without fonts needs no notice, so the file may then be absent.
    if (!p.fonts.empty() && !read_file(notice_path, notice)) {
        error = "cannot read " + notice_path + ", the notice the fonts' licence asks for in every copy";
        return false;
    }

    MovieWriter movie;
    // The format wants this tag first in the file.
    movie.add_tag(tag::file_attributes, file_attributes_body(file_attribute_as3));
    std::vector<std::pair<std::uint16_t, std::string>> symbols;
    std::uint16_t font_id = 1;
    for (const auto& f : p.fonts) {
        ConvertedFont font;
        // The set is sure to exist, as the loop above has filled it or ended the build.
        if (!convert_font(font_dir + f.face_file, f.class_name, f.bold, sets[f.glyph_set], font, error))
            return false;
        std::string copyright;
        if (!face_copyright(font_dir + f.face_file, copyright)) {
            error = f.face_file + " names no copyright";
            return false;
        }
        std::istringstream lines(copyright);
        for (std::string line; std::getline(lines, line);) {
            // Trailing blanks and carriage returns would make the search below miss a line whose
            // visible text is the same.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
                line.pop_back();
            // A plain substring search: the line may be part of a longer line of the notice, but
            // its case and inner spacing must match.
            if (!line.empty() && notice.find(line) == std::string::npos) {
                error = notice_path + " lacks the copyright line \"" + line + "\" of " + f.face_file;
                return false;
            }
        }
        movie.add_tag(tag::define_font3, define_font3_body(font_id, font));
        // Carries the same id as the font tag before it; the id is what ties the notice to the
        // font.
        movie.add_tag(tag::define_font_name, define_font_name_body(font_id, f.class_name, notice));
        symbols.emplace_back(font_id, f.class_name);
        // The font is moved away here, so its glyphs must be written into the tag before this.
        out.fonts.push_back(std::move(font));
        ++font_id;
    }
    movie.add_tag(tag::do_abc, do_abc_body(do_abc_lazy_init, "ormel", p.abc));
    // Id 0 stands for the movie itself, which makes this class the main timeline's. Font ids start
    // at 1 and so cannot clash with it.
    symbols.emplace_back(0, p.document);
    movie.add_tag(tag::symbol_class, symbol_class_body(symbols));
    movie.add_tag(tag::show_frame, {});
    movie.add_tag(tag::end, {});
    // The stage is measured in twentieths of a pixel: a width of 1280 becomes 25600.
    ByteWriter bytes = movie.finish(signature, 10, StageRect{0, p.width * 20, 0, p.height * 20}, p.rate, 1);
    // The fault is asked for once, after all tags are in, and before the bytes reach out.
    if (!bytes.fault().empty()) {
        error = program_path + ": " + bytes.fault();
        return false;
    }
    out.bytes = bytes.data();
    return true;
}

} // namespace moviegen
