// The frame copy: B, G, R, A to R, G, B, A with alpha 255, rows one to one, the
// bilinear path on hand-worked goldens, and sources cut short never read past.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ormel-rt/surface/frame_copy.h"

namespace {

using ormel::copy_surface_pixels;
using ormel::u32;
using ormel::u8;

constexpr u8 kUntouched = 0xEE;

struct Bgr {
    u8 b, g, r;
};

// A source of width x height pixels in rows of `stride` bytes (padding 0x77).
std::vector<u8> source_of(u32 width, u32 height, u32 stride, Bgr (*pixel)(u32 x, u32 y)) {
    std::vector<u8> s(std::size_t{stride} * height, 0x77);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            const Bgr p = pixel(x, y);
            u8* at = &s[std::size_t{y} * stride + x * 4];
            at[0] = p.b, at[1] = p.g, at[2] = p.r, at[3] = 0x12; // the host's alpha is not kept
        }
    return s;
}

std::array<u8, 4> at(const std::vector<u8>& image, u32 pitch, u32 x, u32 y) {
    const u8* p = &image[std::size_t{y} * pitch + x * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(FrameCopy, RowsOneToOneSwapRedAndBlueAndSetAlpha) {
    auto src = source_of(2, 2, 12, [](u32 x, u32 y) { return Bgr{u8(1 + x), u8(10 + y), u8(100 + x + y)}; });
    std::vector<u8> dst(16 * 2, kUntouched);
    copy_surface_pixels(src.data(), src.size(), 2, 2, 12, dst.data(), 2, 2, 16);
    EXPECT_EQ(at(dst, 16, 0, 0), (std::array<u8, 4>{100, 10, 1, 255}));
    EXPECT_EQ(at(dst, 16, 1, 0), (std::array<u8, 4>{101, 10, 2, 255}));
    EXPECT_EQ(at(dst, 16, 0, 1), (std::array<u8, 4>{101, 11, 1, 255}));
    EXPECT_EQ(at(dst, 16, 1, 1), (std::array<u8, 4>{102, 11, 2, 255}));
    // The pitch's padding is not the copy's.
    for (u32 y = 0; y < 2; ++y)
        EXPECT_EQ(at(dst, 16, 2, y), (std::array<u8, 4>{kUntouched, kUntouched, kUntouched, kUntouched}));
}

TEST(FrameCopy, PhoneSizedFrameIsCopiedRowByRow) {
    // A frame of the staging image's own size, 512 x 1024 in rows of 1024 pixels.
    constexpr u32 kStride = 4096, kPitch = 2048 + 64;
    auto src = source_of(512, 1024, kStride, [](u32 x, u32 y) { return Bgr{u8(x), u8(y), u8(x ^ y)}; });
    std::vector<u8> dst(std::size_t{kPitch} * 1024, kUntouched);
    copy_surface_pixels(src.data(), src.size(), 512, 1024, kStride, dst.data(), 512, 1024, kPitch);
    for (u32 y : {0u, 1u, 511u, 1023u})
        for (u32 x : {0u, 7u, 300u, 511u})
            EXPECT_EQ(at(dst, kPitch, x, y), (std::array<u8, 4>{u8(x ^ y), u8(y), u8(x), 255})) << x << "," << y;
}

TEST(FrameCopy, BilinearWidensAQuarterAndThreeQuarters) {
    // 2 x 1 to 4 x 1: the points fall at 0.25, 0.75, 1.25 and 1.75 source pixels; the
    // ones past the last pixel take it alone.
    auto src = source_of(2, 1, 8, [](u32 x, u32) { return x == 0 ? Bgr{0, 10, 100} : Bgr{200, 110, 0}; });
    std::vector<u8> dst(16, kUntouched);
    copy_surface_pixels(src.data(), src.size(), 2, 1, 8, dst.data(), 4, 1, 16);
    EXPECT_EQ(at(dst, 16, 0, 0), (std::array<u8, 4>{75, 35, 50, 255}));
    EXPECT_EQ(at(dst, 16, 1, 0), (std::array<u8, 4>{25, 85, 150, 255}));
    EXPECT_EQ(at(dst, 16, 2, 0), (std::array<u8, 4>{0, 110, 200, 255}));
    EXPECT_EQ(at(dst, 16, 3, 0), (std::array<u8, 4>{0, 110, 200, 255}));
}

TEST(FrameCopy, FullFrameToPhoneTargetTakesOddColumnsAndMixesRowPairs) {
    // 1024 x 1024 to 512 x 1024: column j is source column 2j + 1 alone; row i mixes rows
    // i and i + 1 equally, and the last row mixes with itself.
    constexpr u32 kStride = 4096, kPitch = 2048;
    auto pixel = [](u32 x, u32 y) { return Bgr{u8(x * 3), u8(y * 5), u8(x + y * 7)}; };
    auto src = source_of(1024, 1024, kStride, pixel);
    std::vector<u8> dst(std::size_t{kPitch} * 1024, kUntouched);
    copy_surface_pixels(src.data(), src.size(), 1024, 1024, kStride, dst.data(), 512, 1024, kPitch);
    for (u32 i : {0u, 1u, 500u, 1022u, 1023u})
        for (u32 j : {0u, 1u, 255u, 511u}) {
            const Bgr a = pixel(2 * j + 1, i), b = pixel(2 * j + 1, i == 1023 ? 1023 : i + 1);
            const std::array<u8, 4> want = {u8((a.r + b.r) / 2), u8((a.g + b.g) / 2), u8((a.b + b.b) / 2), 255};
            EXPECT_EQ(at(dst, kPitch, j, i), want) << j << "," << i;
        }
}

TEST(FrameCopy, ASourceCutShortIsNeverReadPast) {
    // The source holds 2 full rows of 4 and one pixel of the third: a read past it
    // would show under ASan; what cannot be read is left as it is.
    auto full = source_of(4, 3, 16, [](u32 x, u32 y) { return Bgr{u8(x), u8(y), 9}; });
    const std::vector<u8> cut(full.begin(), full.begin() + 2 * 16 + 4);
    {
        std::vector<u8> dst(16 * 3, kUntouched);
        copy_surface_pixels(cut.data(), cut.size(), 4, 3, 16, dst.data(), 4, 3, 16);
        EXPECT_EQ(at(dst, 16, 3, 1), (std::array<u8, 4>{9, 1, 3, 255}));
        for (u32 x = 0; x < 4; ++x) // a row that does not fit whole is not copied
            EXPECT_EQ(at(dst, 16, x, 2)[3], kUntouched);
    }
    {
        // 4 x 3 to 2 x 3: columns 1 and 3; the last row's pixels need row 2 in full.
        std::vector<u8> dst(8 * 3, kUntouched);
        copy_surface_pixels(cut.data(), cut.size(), 4, 3, 16, dst.data(), 2, 3, 8);
        EXPECT_EQ(at(dst, 8, 1, 0)[3], 255);
        EXPECT_EQ(at(dst, 8, 0, 1)[3], kUntouched); // mixes rows 1 and 2 at column 1: cut
        EXPECT_EQ(at(dst, 8, 1, 2)[3], kUntouched);
    }
    {
        // No destination, or an empty source: nothing happens.
        std::vector<u8> dst(8, kUntouched);
        copy_surface_pixels(full.data(), full.size(), 4, 3, 16, dst.data(), 0, 3, 8);
        copy_surface_pixels(full.data(), full.size(), 4, 3, 16, dst.data(), 2, 0, 8);
        copy_surface_pixels(full.data(), 0, 4, 3, 16, dst.data(), 2, 1, 8);
        EXPECT_EQ(dst, std::vector<u8>(8, kUntouched));
    }
}

} // namespace
