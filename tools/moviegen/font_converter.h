#pragma once
// TrueType outlines to the movie format's glyph shapes (EM square of 1024 x 20 units, y down).

#include "byte_writer.h"

#include <string>
#include <vector>

namespace moviegen {

inline constexpr int glyph_em_units = 20480;
// The font tag's advances are signed 16-bit fields.
inline constexpr int max_glyph_advance = 32767;

struct GlyphRect {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct ConvertedGlyph {
    char32_t code_point = 0;
    int font_units_advance = 0; // in the TrueType face's own units per em, as the movie draws it
    int advance = 0;            // in glyph EM units, at most max_glyph_advance
    GlyphRect bounds;
    Bytes shape; // SHAPE record with one fill style and no line styles
};

struct ConvertedFont {
    std::string name;
    bool bold = false;
    int font_units_per_em = 0;
    int ascent = 0, descent = 0, leading = 0; // glyph EM units
    std::vector<ConvertedGlyph> glyphs;       // ascending code points
};

// Loads `ttf_path` and converts the glyphs of `code_points` (ascending, no duplicates). A code point
// the face has no glyph for is an error: the movie would silently draw nothing for it.
bool convert_font(const std::string& ttf_path, const std::string& name, bool bold,
                  const std::vector<char32_t>& code_points, ConvertedFont& out, std::string& error);

// The face's own copyright text (its name table's copyright entry) as UTF-8; false when it has none.
bool face_copyright(const std::string& ttf_path, std::string& out);

// True when the face maps the code point to a real glyph.
class FaceCoverage {
public:
    explicit FaceCoverage(const std::string& ttf_path);
    ~FaceCoverage();
    FaceCoverage(const FaceCoverage&) = delete;
    FaceCoverage& operator=(const FaceCoverage&) = delete;
    bool ok() const { return face_ != nullptr; }
    bool has(char32_t cp) const;

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

} // namespace moviegen
