// The generator's own writers: a field never wraps, and a glyph wider than the advance field allows
// is converted smaller rather than with a wrapped advance.

#include "byte_writer.h"
#include "font_converter.h"

#include <gtest/gtest.h>

#include <functional>

using moviegen::BitWriter;
using moviegen::ByteWriter;

TEST(GeneratorFields, RefusesEveryFieldOutOfItsRange) {
    struct Case {
        const char* what;
        std::function<void(ByteWriter&)> write;
        bool fits;
    };
    const Case cases[] = {
        {"u8 255", [](ByteWriter& w) { w.u8(255); }, true},
        {"u8 256", [](ByteWriter& w) { w.u8(256); }, false},
        {"s8 -129", [](ByteWriter& w) { w.s8(-129); }, false},
        {"u16 -1", [](ByteWriter& w) { w.u16(-1); }, false},
        {"s16 -32768", [](ByteWriter& w) { w.s16(-32768); }, true},
        {"s16 35540", [](ByteWriter& w) { w.s16(35540); }, false},
        {"s24 8388608", [](ByteWriter& w) { w.s24(8388608); }, false},
        {"u32 4294967296", [](ByteWriter& w) { w.u32(4294967296LL); }, false},
        {"u30 2^30", [](ByteWriter& w) { w.u30(1 << 30); }, false},
        {"u30 2^30 - 1", [](ByteWriter& w) { w.u30((1 << 30) - 1); }, true},
        {"variable u32 0xFFFFFFFF", [](ByteWriter& w) { w.var_u32(0xFFFFFFFF); }, true},
        {"s32 2^31", [](ByteWriter& w) { w.s32(2147483648LL); }, false},
        {"string with a NUL", [](ByteWriter& w) { w.cstring(std::string("a\0b", 3)); }, false},
        {"256-byte short string", [](ByteWriter& w) { w.short_string(std::string(256, 'x')); }, false},
        {"4 bits of 16", [](ByteWriter& w) { BitWriter(w).ub(4, 16); }, false},
        {"4 signed bits of -8", [](ByteWriter& w) { BitWriter(w).sb(4, -8); }, true},
        {"4 signed bits of 8", [](ByteWriter& w) { BitWriter(w).sb(4, 8); }, false},
        {"patched length",
         [](ByteWriter& w) {
             w.u32(0);
             w.patch_u32(0, -1);
         },
         false},
    };
    for (const auto& c : cases) {
        ByteWriter w;
        c.write(w);
        EXPECT_EQ(w.fault().empty(), c.fits) << c.what << ": " << w.fault();
    }

    // A fault is kept through the writers a value passes on its way into the file.
    ByteWriter inner, outer;
    inner.s16(40000);
    outer.append(inner);
    EXPECT_NE(outer.fault().find("40000"), std::string::npos) << outer.fault();
}

TEST(GeneratorFields, FieldsKeepTheirWidthAndTwosComplement) {
    ByteWriter w;
    w.s16(-2);
    w.s24(-3);
    w.s8(-1);
    w.u16(70000); // refused: written as 0, still two bytes
    EXPECT_EQ(w.data(), (moviegen::Bytes{0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(FontConverter, AGlyphWiderThanTheAdvanceFieldIsDrawnSmaller) {
    const std::string face = std::string(ORMEL_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf";
    moviegen::ConvertedFont font;
    std::string error;
    // U+2031 is 3554/2048 em wide: 35,540 units at the movie's EM, past the field's 32,767.
    ASSERT_TRUE(moviegen::convert_font(face, "F", false, {U'W', 0x2031}, font, error)) << error;
    ASSERT_EQ(font.glyphs.size(), 2u);
    const auto& w = font.glyphs[0];
    const auto& wide = font.glyphs[1];
    EXPECT_EQ(w.advance, 20250);
    EXPECT_EQ(w.font_units_advance, 2025);
    EXPECT_LE(wide.advance, moviegen::max_glyph_advance);
    EXPECT_GT(wide.advance, 32000);
    EXPECT_EQ(wide.advance, wide.font_units_advance * 10) << "the advance table stays in whole face units";
    // Outline scaled with the advance: it still ends inside its own advance (3442 of 3554 units).
    EXPECT_LE(wide.bounds.xmax, wide.advance);
    EXPECT_GT(wide.bounds.xmax, wide.advance * 9 / 10);
}
