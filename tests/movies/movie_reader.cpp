/*
 * Takes a movie file apart into its header, its list of tags and the contents of four kinds of
 * tag, and returns the first fault as text or an empty string. read_movie goes first: it records
 * where each tag's body lies, and the tag readers then take the same bytes with one of those tags.
 * Each reader opens a Cursor over its own span, reads fields in file order and asks the cursor
 * afterwards whether they all fitted. Font glyphs get a further walk, record by record.
 */
#include "movie_reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace movietest {

namespace {

// Bounded little-endian and bit reader. A read past the end gives 0 and clears ok_, which nothing
// sets again, so one ok() test can cover a run of reads.
class Cursor {
public:
    Cursor(const Bytes& b, std::size_t start, std::size_t end) : b_(b), pos_(start), end_(end) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    // Gives 0 after a failure too, which stops loops; callers therefore test ok() before taking 0
    // to mean the span was used up.
    std::size_t left() const { return ok_ ? end_ - pos_ : 0; }
    std::uint32_t u8() {
        if (pos_ >= end_) {
            ok_ = false;
            return 0;
        }
        return b_[pos_++];
    }
    std::uint32_t u16() {
        // The low byte needs its own statement, since C++ does not fix the order in which the
        // operands of | are evaluated.
        std::uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    std::string cstring() {
        std::string s;
        for (;;) {
            std::uint32_t c = u8();
            if (!ok_ || c == 0)
                return s;
            s += static_cast<char>(c);
        }
    }
    void skip(std::size_t n) {
        // Comparing with what is left, not adding first, keeps a huge n from wrapping pos_.
        if (n > left())
            ok_ = false;
        else
            pos_ += n;
    }
    // MSB-first bit fields.
    std::uint32_t ub(unsigned n) {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            // bit_ counts the unread bits of byte_; pos_ already stands after that byte.
            if (bit_ == 0) {
                byte_ = u8();
                bit_ = 8;
            }
            --bit_;
            v = (v << 1) | ((byte_ >> bit_) & 1);
        }
        return v;
    }
    std::int32_t sb(unsigned n) {
        std::uint32_t v = ub(n);
        // Copies the sign bit upwards: the five bits 10110 read as 22 and become -10. Widths 0 and
        // 32 are kept out because the shifts would be undefined.
        if (n > 0 && n < 32 && (v >> (n - 1)) & 1)
            v |= ~((1u << n) - 1);
        return static_cast<std::int32_t>(v);
    }
    // Drops the rest of a partly read byte; without this the next ub() would go on from those old
    // bits.
    void align() { bit_ = 0; }

private:
    const Bytes& b_;
    std::size_t pos_, end_;
    bool ok_ = true;
    std::uint32_t byte_ = 0;
    unsigned bit_ = 0;
};

// Walks one glyph shape: one fill bit, no line bits, records up to the end record.
std::string check_glyph_shape(const Bytes& file, std::size_t start, std::size_t end) {
    Cursor c(file, start, end);
    unsigned fill_bits = c.ub(4), line_bits = c.ub(4);
    if (fill_bits != 1 || line_bits != 0)
        return "glyph shape without exactly one fill bit and no line bits";
    bool first = true;
    for (;;) {
        if (!c.ok())
            return "glyph shape runs past its span";
        if (c.ub(1) == 0) {
            unsigned flags = c.ub(5);
            // Failed reads give zeros, which look just like an end record, so ok() is tested again
            // after the loop.
            if (flags == 0)
                break; // end record
            if (flags & 0x10)
                return "new styles inside a glyph";
            if (flags & 0x08)
                return "line style inside a glyph";
            // The order of these tests is the order of the fields in the record: move, then the
            // two fill styles.
            if (flags & 0x01) {
                unsigned n = c.ub(5);
                c.sb(n);
                c.sb(n);
            }
            if (first && !(flags & 0x02))
                return "first glyph record does not select fill style 0";
            if (flags & 0x02)
                c.ub(fill_bits);
            if (flags & 0x04)
                c.ub(fill_bits);
            first = false;
        } else {
            if (first)
                return "glyph shape starts with an edge";
            bool straight = c.ub(1) != 0;
            // The stored width is two less than the real one, so 0 means 2 bits and 15 means 17.
            unsigned n = c.ub(4) + 2;
            if (straight) {
                if (c.ub(1)) {
                    c.sb(n);
                    c.sb(n);
                } else {
                    // This bit picks the axis of a horizontal or vertical line, which stores a
                    // single delta.
                    c.ub(1);
                    c.sb(n);
                }
            } else {
                c.sb(n);
                c.sb(n);
                c.sb(n);
                c.sb(n);
            }
        }
    }
    c.align();
    if (!c.ok())
        return "glyph shape runs past its span";
    if (c.pos() != end)
        return "bytes left after a glyph shape's end record";
    return {};
}

} // namespace

std::optional<Bytes> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // An empty file gives an empty vector; nullopt means the file could not be opened.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_movie(const Bytes& file, Movie& out) {
    out = {};
    Cursor c(file, 0, file.size());
    for (int i = 0; i < 3; ++i)
        out.signature += static_cast<char>(c.u8());
    out.version = static_cast<std::uint8_t>(c.u8());
    out.declared_length = c.u32();
    if (!c.ok())
        return "file shorter than its header";
    if (out.declared_length != file.size())
        return "header length " + std::to_string(out.declared_length) + " but the file has " +
               std::to_string(file.size()) + " bytes";
    // One 5-bit width serves all four bounds. With a width of 15 they take 65 bits, so align()
    // drops the last 7 bits of the ninth byte.
    unsigned n = c.ub(5);
    out.xmin = c.sb(n);
    out.xmax = c.sb(n);
    out.ymin = c.sb(n);
    out.ymax = c.sb(n);
    c.align();
    // 8.8 fixed point: 0x1E00 is 7680, which gives 30 frames a second.
    out.frame_rate = c.u16() / 256.0;
    out.frame_count = static_cast<std::uint16_t>(c.u16());
    while (c.ok() && c.left() > 0) {
        std::uint32_t head = c.u16();
        Tag t;
        // The upper ten bits are the code and the lower six the length: 0x12CA is code 75 with 10
        // bytes. A length of 63 means the real one follows in 32 bits.
        t.code = static_cast<std::uint16_t>(head >> 6);
        t.length = head & 0x3F;
        if (t.length == 0x3F)
            t.length = c.u32();
        // Taken after any long length, so that it points at the body.
        t.offset = c.pos();
        c.skip(t.length);
        if (!c.ok())
            return "tag " + std::to_string(t.code) + " runs past the end of the file";
        out.tags.push_back(t);
        if (t.code == 0 && c.left() != 0)
            return "bytes after the end tag";
    }
    if (!c.ok())
        return "truncated tag header";
    if (out.tags.empty() || out.tags.back().code != 0)
        return "no end tag";
    return {};
}

std::string read_define_font3(const Bytes& file, const Tag& tag, Font& out) {
    out = {};
    const std::size_t end = tag.offset + tag.length;
    Cursor c(file, tag.offset, end);
    out.id = static_cast<std::uint16_t>(c.u16());
    out.flags = static_cast<std::uint8_t>(c.u8());
    c.u8(); // language
    std::size_t name_len = c.u8();
    for (std::size_t i = 0; i < name_len; ++i)
        out.name += static_cast<char>(c.u8());
    std::size_t glyphs = c.u16();
    const bool wide_offsets = out.flags & 0x08;
    if (!(out.flags & 0x04))
        return "font without wide codes";
    const std::size_t table_start = c.pos();
    std::vector<std::size_t> offsets;
    // One more offset than there are glyphs: each glyph ends where the next begins, and the last
    // offset locates the code table. All count from table_start.
    for (std::size_t i = 0; i <= glyphs; ++i)
        offsets.push_back(wide_offsets ? c.u32() : c.u16());
    if (!c.ok())
        return "font offset table runs past the tag";
    for (std::size_t i = 0; i < glyphs; ++i) {
        std::size_t a = table_start + offsets[i], b = table_start + offsets[i + 1];
        // Must pass before the shape is walked, since a cursor needs its start at or before its
        // end.
        if (offsets[i] > offsets[i + 1] || b > end)
            return "glyph offsets out of order or past the tag";
        if (auto e = check_glyph_shape(file, a, b); !e.empty())
            return out.name + " glyph " + std::to_string(i) + ": " + e;
    }
    // A fresh cursor, because the first one stopped after the offset table, ahead of the shapes.
    Cursor codes(file, table_start + offsets[glyphs], end);
    for (std::size_t i = 0; i < glyphs; ++i)
        out.codes.push_back(static_cast<std::uint16_t>(codes.u16()));
    if (out.flags & 0x80) {
        out.ascent = static_cast<std::uint16_t>(codes.u16());
        out.descent = static_cast<std::uint16_t>(codes.u16());
        out.leading = static_cast<std::int16_t>(codes.u16());
        for (std::size_t i = 0; i < glyphs; ++i)
            out.advances.push_back(static_cast<std::int16_t>(codes.u16()));
        // The bounds boxes follow all the advances, and each starts on a byte edge. Their values
        // are read only to get past them.
        for (std::size_t i = 0; i < glyphs; ++i) {
            unsigned n = codes.ub(5);
            for (int k = 0; k < 4; ++k)
                codes.sb(n);
            codes.align();
        }
        out.kerning_count = codes.u16();
        // A kerning record is two 16-bit codes and a 16-bit adjustment, so 10 records take 60
        // bytes.
        codes.skip(out.kerning_count * 6);
    }
    if (!codes.ok())
        return out.name + ": code or layout tables run past the tag";
    if (codes.left() != 0)
        return out.name + ": bytes left at the end of the font";
    // The field is signed, but no left-to-right glyph moves the pen backwards: a negative advance is
    // a wider value that wrapped, and every character after it would be drawn out of place.
    for (std::size_t i = 0; i < out.advances.size(); ++i)
        if (out.advances[i] < 0) {
            // Codes have 16 bits, so the text needs at most seven bytes with its NUL.
            char cp[16];
            std::snprintf(cp, sizeof cp, "U+%04X", unsigned(out.codes[i]));
            return out.name + ": " + cp + " has the negative advance " + std::to_string(out.advances[i]);
        }
    return {};
}

std::string read_define_font_name(const Bytes& file, const Tag& tag, FontName& out) {
    Cursor c(file, tag.offset, tag.offset + tag.length);
    out.id = static_cast<std::uint16_t>(c.u16());
    out.name = c.cstring();
    out.copyright = c.cstring();
    if (!c.ok())
        return "font name tag runs past its end (a string without its NUL)";
    if (c.left() != 0)
        return "bytes left after the font name tag's copyright";
    return {};
}

std::string read_do_abc(const Bytes& file, const Tag& tag, DoAbc& out) {
    Cursor c(file, tag.offset, tag.offset + tag.length);
    out.flags = c.u32();
    out.name = c.cstring();
    if (!c.ok())
        return "code block header runs past the tag";
    // The code has no length field of its own: whatever follows the name, up to the tag's end, is
    // copied.
    out.abc.assign(file.begin() + static_cast<std::ptrdiff_t>(c.pos()),
                   file.begin() + static_cast<std::ptrdiff_t>(tag.offset + tag.length));
    return {};
}

std::string read_symbol_class(const Bytes& file, const Tag& tag,
                              std::vector<std::pair<std::uint16_t, std::string>>& out) {
    Cursor c(file, tag.offset, tag.offset + tag.length);
    std::size_t n = c.u16();
    for (std::size_t i = 0; i < n; ++i) {
        auto id = static_cast<std::uint16_t>(c.u16());
        // Pairs are added to what out already holds, and those read before a failure stay in it.
        out.emplace_back(id, c.cstring());
    }
    if (!c.ok())
        return "symbol table runs past the tag";
    if (c.left() != 0)
        return "bytes left after the symbol table";
    return {};
}

} // namespace movietest
