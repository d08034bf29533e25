/*
 * Turns the glyphs of a TrueType font into shape records with metrics in EM units, using FreeType
 * to read the outlines. convert_font() loads each code point in face units, and FreeType's outline
 * walk calls the on_ functions, which pass the scaled points to one ShapeEncoder per glyph. The
 * encoder tracks the pen and the bounds while it packs bits, and finish() must come last to close
 * the record. face_copyright() and FaceCoverage open the font on their own and share no state with
 * the conversion.
 */
#include "font_converter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moviegen {

namespace {

struct Point {
    int x = 0, y = 0;
};

// Collects one glyph's outline as shape records, converting to EM units with y pointing down.
class ShapeEncoder {
public:
    // The two 4-bit fields give the index widths used later: one bit for fill styles, none for
    // line styles.
    explicit ShapeEncoder(double scale) : scale_(scale), bits_(shape_) {
        bits_.ub(4, 1);
        bits_.ub(4, 0);
    }

    // FreeType's y axis points up, hence the minus sign. Points are rounded as absolute positions
    // and deltas are taken afterwards, so rounding errors do not add up along a contour.
    Point to_em(const FT_Vector& v) const {
        return {static_cast<int>(std::lround(v.x * scale_)), static_cast<int>(-std::lround(v.y * scale_))};
    }

    void move_to(Point p) {
        // Style change record: fill style 0 is set on the first contour only.
        bool first = !started_;
        bits_.ub(1, 0); // type: non-edge
        bits_.ub(1, 0); // new styles
        bits_.ub(1, 0); // line style
        bits_.ub(1, 0); // fill style 1
        bits_.ub(1, first ? 1 : 0);
        bits_.ub(1, 1); // move to
        // Both coordinates share one width, so the wider one decides. They are absolute positions,
        // not offsets from the pen.
        unsigned n = std::max(signed_bits(p.x), signed_bits(p.y));
        bits_.ub(5, n);
        bits_.sb(n, p.x);
        bits_.sb(n, p.y);
        // The fill index comes after the coordinates and selects style 1. Later contours keep that
        // fill.
        if (first)
            bits_.ub(1, 1);
        started_ = true;
        pen_ = p;
        include(p);
    }

    void line_to(Point p) {
        int dx = p.x - pen_.x, dy = p.y - pen_.y;
        // Points that round to the same place give no edge, and the pen is already right.
        if (dx == 0 && dy == 0)
            return;
        // The field stores n - 2 in 4 bits, so widths run from 2 to 17. For dx = 5 and dy = -3 the
        // needs are 4 and 3, so n is 4 and 2 is stored. A longer edge is refused by the bit writer
        // and shows up in finish().
        unsigned n = std::max({signed_bits(dx), signed_bits(dy), 2u});
        bits_.ub(1, 1); // edge
        bits_.ub(1, 1); // straight
        bits_.ub(4, n - 2);
        if (dx != 0 && dy != 0) {
            bits_.ub(1, 1);
            bits_.sb(n, dx);
            bits_.sb(n, dy);
        } else {
            // A horizontal or vertical edge stores one delta, preceded by a bit that is 1 for
            // vertical.
            bits_.ub(1, 0);
            bits_.ub(1, dx == 0 ? 1 : 0);
            bits_.sb(n, dx == 0 ? dy : dx);
        }
        pen_ = p;
        include(p);
    }

    // The control point is relative to the pen and the end point relative to the control point.
    // From (0,0) through (10,0) to (10,10) the deltas are 10, 0, 0, 10 and n is 5.
    void conic_to(Point c, Point p) {
        int cx = c.x - pen_.x, cy = c.y - pen_.y;
        int ax = p.x - c.x, ay = p.y - c.y;
        if (cx == 0 && cy == 0 && ax == 0 && ay == 0)
            return;
        unsigned n = std::max({signed_bits(cx), signed_bits(cy), signed_bits(ax), signed_bits(ay), 2u});
        bits_.ub(1, 1);
        bits_.ub(1, 0);
        bits_.ub(4, n - 2);
        bits_.sb(n, cx);
        bits_.sb(n, cy);
        bits_.sb(n, ax);
        bits_.sb(n, ay);
        pen_ = p;
        // A quadratic curve stays inside the triangle of its three points, so including the
        // control point covers it, though the box may be larger than the curve.
        include(c);
        include(p);
    }

    // False when a record did not fit its fields; fault() says which.
    bool finish(Bytes& shape, GlyphRect& bounds) {
        // Six zero bits cannot be mistaken for a style change, because move_to() sets the move bit
        // in its record.
        bits_.ub(6, 0); // end of shape
        // Must precede the copy below, or the last partial byte would be missing from it.
        bits_.align();
        bounds = started_ ? bounds_ : GlyphRect{};
        shape = shape_.data();
        return shape_.fault().empty();
    }
    const std::string& fault() const { return shape_.fault(); }

    Point pen() const { return pen_; }

private:
    void include(Point p) {
        // The first point sets the box; merging it with the initial values could pull in a point
        // the glyph does not have.
        if (!have_bounds_) {
            bounds_ = {p.x, p.x, p.y, p.y};
            have_bounds_ = true;
            return;
        }
        bounds_.xmin = std::min(bounds_.xmin, p.x);
        bounds_.xmax = std::max(bounds_.xmax, p.x);
        bounds_.ymin = std::min(bounds_.ymin, p.y);
        bounds_.ymax = std::max(bounds_.ymax, p.y);
    }

    double scale_;
    // Must be declared before bits_, which refers to it: bits_ writes to it in the constructor and
    // again when it is destroyed.
    ByteWriter shape_;
    BitWriter bits_;
    Point pen_;
    bool started_ = false;
    bool have_bounds_ = false;
    GlyphRect bounds_;
};

// Passed to the callbacks as their user pointer. cubic_seen lets convert_font() tell a cubic
// outline from other failures.
struct DecomposeState {
    ShapeEncoder* enc;
    bool cubic_seen = false;
};

int on_move(const FT_Vector* to, void* user) {
    auto* s = static_cast<DecomposeState*>(user);
    s->enc->move_to(s->enc->to_em(*to));
    return 0;
}

int on_line(const FT_Vector* to, void* user) {
    auto* s = static_cast<DecomposeState*>(user);
    s->enc->line_to(s->enc->to_em(*to));
    return 0;
}

int on_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* s = static_cast<DecomposeState*>(user);
    s->enc->conic_to(s->enc->to_em(*control), s->enc->to_em(*to));
    return 0;
}

int on_cubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
    // TrueType outlines are quadratic; a cubic means the wrong kind of font file.
    static_cast<DecomposeState*>(user)->cubic_seen = true;
    // A nonzero result makes FreeType stop the walk and return an error.
    return 1;
}

} // namespace

// Glyphs are appended in the order of code_points, and the first failure ends the run with error
// set. out is cleared only once the font has opened, and after a later failure it may hold some of
// the glyphs, so use it only when the result is true.
bool convert_font(const std::string& ttf_path, const std::string& name, bool bold,
                  const std::vector<char32_t>& code_points, ConvertedFont& out, std::string& error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType did not start";
        return false;
    }
    FT_Face face = nullptr;
    bool ok = false;
    // Runs once; break leads each failure to the shared cleanup below.
    do {
        if (FT_New_Face(lib, ttf_path.c_str(), 0, &face) != 0) {
            error = "cannot read font " + ttf_path;
            break;
        }
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            error = ttf_path + " is not an outline font";
            break;
        }
        out = {};
        out.name = name;
        out.bold = bold;
        out.font_units_per_em = face->units_per_EM;
        double scale = double(glyph_em_units) / face->units_per_EM;
        out.ascent = static_cast<int>(std::lround(face->ascender * scale));
        // FreeType gives the descender as a negative number below the baseline, so it is negated
        // here.
        out.descent = static_cast<int>(std::lround(-face->descender * scale));
        // The line gap is what the height leaves after ascent and descent. With height 2400,
        // ascender 1900 and descender -500 it is 0; a height of 2300 would give -100, which
        // becomes 0.
        out.leading = std::max(0,
                               static_cast<int>(std::lround((face->height - face->ascender + face->descender) * scale)));

        // Zeroing the struct leaves its shift and delta at 0, so the callbacks get unchanged
        // coordinates.
        FT_Outline_Funcs funcs{};
        funcs.move_to = on_move;
        funcs.line_to = on_line;
        funcs.conic_to = on_conic;
        funcs.cubic_to = on_cubic;

        bool failed = false;
        for (char32_t cp : code_points) {
            FT_UInt index = FT_Get_Char_Index(face, cp);
            // Index 0 is the font's missing-glyph entry, so it counts as a failure instead of
            // being drawn.
            if (index == 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "%s has no glyph for U+%04X", ttf_path.c_str(), unsigned(cp));
                error = buf;
                failed = true;
                break;
            }
            // FT_LOAD_NO_SCALE keeps coordinates and advance in face units, so no pixel size has
            // to be set first.
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "cannot load the outline of U+%04X", unsigned(cp));
                error = buf;
                failed = true;
                break;
            }
            // The advance field holds at most max_glyph_advance EM units (1.6 em). A wider glyph is
            // drawn smaller, outline and advance alike, so the text after it stays where the
            // player puts it; the advance is kept a whole number of face units for the tables.
            const long face_advance = face->glyph->metrics.horiAdvance;
            long kept_advance = face_advance;
            if (std::lround(face_advance * scale) > max_glyph_advance)
                kept_advance = static_cast<long>(max_glyph_advance / scale);
            // The outline shrinks by the same ratio as the advance: if 80% of the advance is kept,
            // the outline is drawn at 80%. A glyph with no advance, such as a combining mark, uses
            // the plain scale and avoids dividing by zero.
            const double glyph_scale = face_advance > 0 ? scale * double(kept_advance) / double(face_advance) : scale;
            ShapeEncoder enc(glyph_scale);
            DecomposeState state{&enc};
            if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &state) != 0) {
                error = state.cubic_seen ? "cubic outlines are not supported" : "outline decomposition failed";
                failed = true;
                break;
            }
            ConvertedGlyph g;
            g.code_point = cp;
            g.font_units_advance = static_cast<int>(kept_advance);
            // Uses scale, not glyph_scale, because kept_advance is already reduced and would
            // otherwise shrink twice.
            g.advance = static_cast<int>(std::lround(kept_advance * scale));
            if (!enc.finish(g.shape, g.bounds)) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "U+%04X: ", unsigned(cp));
                error = buf + enc.fault();
                failed = true;
                break;
            }
            out.glyphs.push_back(std::move(g));
        }
        ok = !failed;
    } while (false);
    // The face must go before the library that owns it.
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

// Returns the first matching entry as UTF-8. When the font cannot be opened or has no such entry,
// the result is false and out is left as it was.
bool face_copyright(const std::string& ttf_path, std::string& out) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face = nullptr;
    bool found = false;
    if (FT_New_Face(lib, ttf_path.c_str(), 0, &face) == 0) {
        for (FT_UInt i = 0, n = FT_Get_Sfnt_Name_Count(face); i < n && !found; ++i) {
            FT_SfntName name;
            // The Windows Unicode entry, in UTF-16 big-endian.
            if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_COPYRIGHT ||
                name.platform_id != TT_PLATFORM_MICROSOFT || name.encoding_id != TT_MS_ID_UNICODE_CS)
                continue;
            out.clear();
            // Reads two bytes at a time and ignores an odd last byte. The pair 00 A9 falls in the
            // two-byte range and becomes C2 A9.
            for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
                unsigned c = (unsigned(name.string[k]) << 8) | name.string[k + 1];
                if (c < 0x80) {
                    out += char(c);
                } else if (c < 0x800) {
                    out += char(0xC0 | (c >> 6));
                    out += char(0x80 | (c & 0x3F));
                } else {
                    out += char(0xE0 | (c >> 12));
                    out += char(0x80 | ((c >> 6) & 0x3F));
                    out += char(0x80 | (c & 0x3F));
                }
            }
            found = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return found;
}

// Keeps the face open for repeated has() calls. The handles are stored only when both steps
// succeed; on failure the library is released here.
FaceCoverage::FaceCoverage(const std::string& ttf_path) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, ttf_path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return;
    }
    library_ = lib;
    face_ = face;
}

FaceCoverage::~FaceCoverage() {
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// With no face open the answer is false for every code point.
bool FaceCoverage::has(char32_t cp) const { return face_ && FT_Get_Char_Index(static_cast<FT_Face>(face_), cp) != 0; }

} // namespace moviegen
