// The game's side of drawing into the phone, on the render thread: the two staging
// images (made, mapped, unmapped and released through the game), the render
// thread's graphics context, and the GPU copy of a staging image into a target.
#pragma once

#include <optional>

#include "ormel-rt/base.h"

namespace ormel {

// Two CPU-writable images of 512 x height in the format (false when either could not
// be made; none is kept then).
bool make_staging_pair(u16 height, u8 format, u64 (&images)[2]);
void release_staging_image(u64 image);

// A staging image's pixels while it is mapped: data and row pitch.
struct MappedImage {
    u8* data = nullptr;
    u32 pitch = 0;
    alignas(8) u8 record[64] = {};
};
// False when the map failed or left no pixels (the image is then not mapped).
bool map_staging_image(u64 image, MappedImage& out);
void unmap_staging_image(MappedImage& mapped);

// The render thread's graphics context, or none (logged the first time).
std::optional<u64> read_tls_gfx_context();

// The GPU copy of a staging image into a render target; the copy routine's answer.
u8 record_staging_copy(u64 context, u64 image, u64 target);

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_staging_cells();
} // namespace testing_only
#endif

} // namespace ormel
