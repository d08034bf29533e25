// The copy of a surface frame into a staging image: the host's B, G, R, A pixels
// become the game's R, G, B, A with alpha 255, row by row when the sizes agree and
// scaled bilinearly (16.16 fixed point) when they do not.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// Reads only whole pixels that lie within `source_length` bytes of `source`: a row
// (1:1) or a destination pixel (scaled) whose source pixels do not is left as it is.
// `source_stride` and `destination_pitch` are in bytes.
void copy_surface_pixels(const u8* source, u64 source_length, u32 source_width, u32 source_height, u64 source_stride,
                         u8* destination, u32 destination_width, u32 destination_height, u64 destination_pitch);

} // namespace ormel
