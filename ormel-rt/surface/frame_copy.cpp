/*
 * Equal sizes go to copy_rows; any other pair of sizes goes through a fixed-point loop that calls
 * tap once for a destination row and once for a destination pixel, then blends four source pixels.
 * Both paths check offsets against the source length before they read, and no state is kept
 * between calls. The destination gets no such check: the caller must supply a buffer that holds
 * destination_height rows at destination_pitch.
 */
#include "ormel-rt/surface/frame_copy.h"

namespace ormel {

namespace {

constexpr u64 kOne = 65536;

// One axis of the scaling: the two source lines a destination line mixes and the
// second one's weight.
struct Tap {
    u32 first;
    u32 second;
    u32 fraction;
};

Tap tap(u64 index, u64 step, u32 source_size) {
    const u64 point = step / 2 + index * step;
    const u64 last = source_size - 1;
    const u64 first = point >> 16 < last ? point >> 16 : last;
    const u64 second = first + 1 < last ? first + 1 : last;
    return {static_cast<u32>(first), static_cast<u32>(second), static_cast<u32>(point & 0xFFFF)};
}

void copy_rows(const u8* source, u64 source_length, u32 width, u32 height, u64 stride, u8* destination, u64 pitch) {
    const u64 row_bytes = u64{width} * 4;
    for (u32 y = 0; y < height; ++y) {
        const u64 at = stride * y;
        // Written as a subtraction so that no sum of offset and row length can overflow. Later
        // rows start no earlier, so the first row that does not fit ends the copy.
        if (at > source_length || source_length - at < row_bytes)
            return;
        const u8* from = source + at;
        u8* to = destination + pitch * y;
        for (u32 x = 0; x < width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
}

} // namespace

void copy_surface_pixels(const u8* source, u64 source_length, u32 source_width, u32 source_height, u64 source_stride,
                         u8* destination, u32 destination_width, u32 destination_height, u64 destination_pitch) {
    if (destination_width == 0 || destination_height == 0 || source_width == 0 || source_height == 0)
        return;
    if (source_width == destination_width && source_height == destination_height) {
        copy_rows(source, source_length, source_width, source_height, source_stride, destination, destination_pitch);
        return;
    }
    const u64 step_x = u64{source_width} * kOne / destination_width;
    const u64 step_y = u64{source_height} * kOne / destination_height;
    // A pixel's last byte lies within the source when its offset + 4 does.
    auto inside = [&](u64 offset) { return offset <= source_length && source_length - offset >= 4; };
    for (u32 i = 0; i < destination_height; ++i) {
        const Tap ty = tap(i, step_y, source_height);
        const u64 row0 = source_stride * ty.first;
        const u64 row1 = source_stride * ty.second;
        const u64 fy = ty.fraction;
        // When the row's last pixel lies within the source, every pixel of the row does.
        const u64 row_end = (row0 > row1 ? row0 : row1) + (u64{source_width} - 1) * 4;
        const bool whole_row = inside(row_end);
        u8* to = destination + destination_pitch * i;
        for (u32 j = 0; j < destination_width; ++j, to += 4) {
            const Tap tx = tap(j, step_x, source_width);
            const u64 p00 = row0 + u64{tx.first} * 4, p01 = row1 + u64{tx.first} * 4;
            const u64 p10 = row0 + u64{tx.second} * 4, p11 = row1 + u64{tx.second} * 4;
            if (!whole_row && !(inside(p00) && inside(p01) && inside(p10) && inside(p11)))
                continue;
            const u64 fx = tx.fraction;
            // The products are taken in 64 bits, since kOne * kOne is 2^32. Three weights are
            // rounded down and the fourth takes the remainder, so they add up to exactly 65536 and
            // a flat colour comes out unchanged; with fx and fy both 32768, each weight is 16384.
            const u32 w00 = static_cast<u32>(((kOne - fx) * (kOne - fy)) >> 16);
            const u32 w01 = static_cast<u32>(((kOne - fx) * fy) >> 16);
            const u32 w10 = static_cast<u32>((fx * (kOne - fy)) >> 16);
            const u32 rest = w00 + w01 + w10;
            const u32 w11 = rest < kOne ? static_cast<u32>(kOne) - rest : 0;
            // Each weighted sum stays below 256 * 65536: 32 bits hold it.
            const u8 *a = source + p00, *b = source + p01, *c = source + p10, *d = source + p11;
            to[0] = static_cast<u8>((a[2] * w00 + b[2] * w01 + c[2] * w10 + d[2] * w11) >> 16);
            to[1] = static_cast<u8>((a[1] * w00 + b[1] * w01 + c[1] * w10 + d[1] * w11) >> 16);
            to[2] = static_cast<u8>((a[0] * w00 + b[0] * w01 + c[0] * w10 + d[0] * w11) >> 16);
            to[3] = 255;
        }
    }
}

} // namespace ormel
