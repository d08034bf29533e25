/*
 * Tags pile up in one buffer in the order they are added, and finish copies that buffer behind a
 * header whose length field is filled in last. Each body function builds one tag's payload in its
 * own writer, which goes to add_tag for its header. The caller chooses the tag order, adds the end
 * tag itself, and uses the same font id in every tag that refers to a font.
 */
#include "swf_writer.h"

#include <algorithm>

namespace moviegen {

void write_rect(ByteWriter& out, int xmin, int xmax, int ymin, int ymax) {
    // All four edges share one width, so the widest decides it. For 0 to 38400 twips that is 16
    // bits plus the sign, so n is 17.
    unsigned n = std::max({signed_bits(xmin), signed_bits(xmax), signed_bits(ymin), signed_bits(ymax)});
    BitWriter bits(out);
    bits.ub(5, n);
    bits.sb(n, xmin);
    bits.sb(n, xmax);
    bits.sb(n, ymin);
    bits.sb(n, ymax);
}

void MovieWriter::add_tag(std::uint16_t code, const ByteWriter& body) {
    if (code > 0x3FF)
        tags_.refuse("tag code " + std::to_string(code) + " does not fit its 10 bits");
    // The short header only holds lengths below 63.
    if (body.size() < 0x3F) {
        // Code 69 with a 4-byte body gives 0x1140 | 4 = 0x1144.
        tags_.u16((code << 6) | static_cast<std::uint32_t>(body.size()));
    } else {
        // A length field of 63 announces a 32-bit length, so a body of exactly 63 bytes must come
        // this way too.
        tags_.u16((code << 6) | 0x3F);
        tags_.u32(static_cast<std::int64_t>(body.size()));
    }
    tags_.append(body);
}

ByteWriter MovieWriter::finish(const char signature[3], std::uint8_t version, StageRect stage, double frame_rate,
                               std::uint16_t frame_count) const {
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(signature[0]));
    w.u8(static_cast<std::uint8_t>(signature[1]));
    w.u8(static_cast<std::uint8_t>(signature[2]));
    w.u8(version);
    w.u32(0); // length, patched below
    write_rect(w, stage.xmin, stage.xmax, stage.ymin, stage.ymax);
    // Adding 0.5 makes the cast round: 23.976 gives 6138, not 6137.
    w.u16(static_cast<std::int64_t>(frame_rate * 256.0 + 0.5)); // 8.8 fixed point
    w.u16(frame_count);
    w.append(tags_);
    // The length counts the header too, so it is known only now. It sits at offset 4, after the
    // signature and version.
    w.patch_u32(4, static_cast<std::int64_t>(w.size()));
    return w;
}

ByteWriter file_attributes_body(std::uint32_t flags) {
    ByteWriter w;
    w.u32(flags);
    return w;
}

ByteWriter define_font3_body(std::uint16_t font_id, const ConvertedFont& font) {
    const std::size_t n = font.glyphs.size();
    // The code table offset is the largest one, so if it fits 16 bits they all do. With 100 glyphs
    // and 70000 shape bytes it would be 70202, so the entries become 4 bytes wide.
    std::size_t shapes_size = 0;
    for (const auto& g : font.glyphs)
        shapes_size += g.shape.size();
    // Offsets count from the start of the offset table, which holds n + 1 entries.
    const bool wide = (n + 1) * 2 + shapes_size > 0xFFFF;
    const std::size_t entry = wide ? 4 : 2;

    ByteWriter w;
    w.u16(font_id);
    std::uint8_t flags = 0x80 /* has layout */ | 0x04 /* wide codes */;
    if (wide)
        flags |= 0x08;
    if (font.bold)
        flags |= 0x01;
    w.u8(flags);
    w.u8(1); // language: Latin
    w.short_string(font.name);
    w.u16(static_cast<std::int64_t>(n));

    // The first shape follows the table itself: at 202 for 100 glyphs with narrow entries, at 404
    // with wide ones.
    std::size_t offset = (n + 1) * entry;
    auto put = [&](std::size_t v) {
        if (wide)
            w.u32(static_cast<std::int64_t>(v));
        else
            w.u16(static_cast<std::int64_t>(v));
    };
    for (const auto& g : font.glyphs) {
        put(offset);
        offset += g.shape.size();
    }
    put(offset); // code table offset
    for (const auto& g : font.glyphs)
        w.bytes(g.shape);
    // Shapes, codes, advances and bounds are matched by index alone, so every loop keeps the order
    // of font.glyphs. The format wants codes ascending, so the list must arrive sorted.
    for (const auto& g : font.glyphs)
        w.u16(g.code_point);

    w.u16(font.ascent);
    w.u16(font.descent);
    w.s16(font.leading);
    for (const auto& g : font.glyphs)
        w.s16(g.advance);
    for (const auto& g : font.glyphs)
        write_rect(w, g.bounds.xmin, g.bounds.xmax, g.bounds.ymin, g.bounds.ymax);
    w.u16(0); // no kerning pairs
    return w;
}

ByteWriter define_font_name_body(std::uint16_t font_id, const std::string& name, const std::string& copyright) {
    ByteWriter w;
    w.u16(font_id);
    w.cstring(name);
    w.cstring(copyright);
    return w;
}

ByteWriter do_abc_body(std::uint32_t flags, const std::string& name, const Bytes& abc) {
    ByteWriter w;
    w.u32(flags);
    w.cstring(name);
    // No length is stored for the code; it runs to the end of the tag and must stay last.
    w.bytes(abc);
    return w;
}

ByteWriter symbol_class_body(const std::vector<std::pair<std::uint16_t, std::string>>& symbols) {
    ByteWriter w;
    w.u16(static_cast<std::int64_t>(symbols.size()));
    for (const auto& [id, name] : symbols) {
        // Id 0 stands for the main timeline, so its name is the document class.
        w.u16(id);
        w.cstring(name);
    }
    return w;
}

} // namespace moviegen
