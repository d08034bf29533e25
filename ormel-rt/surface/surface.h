// The framework's side of the phone surface: mapping the shared file, its header
// words, the command ring to the host and the two message rings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "surface-protocol/region.h"

namespace ormel {

inline constexpr std::string_view kSurfaceFileName = "phone_surface.shm";

// Lays out a fresh region; an error when the mapping is under the region's size.
Status surface_init_region(void* region, u64 mapped);
// Whether the mapping holds a region this build uses (magic, version, sizes, rings).
surface::CheckResult surface_check_region(const void* region, u64 mapped);

// Maps "phone_surface.shm" in `folder` (which ends in a separator) through kernel32,
// reusing a region that checks and initialising any other; then the surface is
// active. Each failure undoes what it opened and logs one line. Nothing when it is
// active already.
void surface_open(const std::u16string& folder, u32 wanted_width, u32 wanted_height, u64 now);

// Unmaps the view and closes the mapping and the file; the surface is inactive afterwards.
void surface_close();

// The surface is active, the region checks and the host said it is up.
bool surface_host_up();

// Wanted size, visible (both words) and the time; only while the region checks.
void surface_write_header(u32 wanted_width, u32 wanted_height, bool visible, u64 now);

// A command for the host; dropped while the surface is not live or ring 0 is full.
void surface_push_command(const surface::SurfaceCommand& command);
// A navigation command (kind 11) with its code.
void surface_push_navigation(u32 code, u64 now);

// A message for the page; dropped when over 65,536 bytes, while the surface is not
// live, or when ring 1 has no room. Nothing is reported either way.
void surface_send_message(std::string_view text);

// One step over the page's ring: none when it is empty or the surface is not live.
// `taken` is false for a step that consumed something but gives no text (an
// oversized message skipped whole, a broken ring resynchronised, invalid UTF-8).
struct PageMessage {
    bool taken = false;
    std::string text;
};
std::optional<PageMessage> surface_next_page_message();

#if ORMEL_TEST_SEAMS
namespace testing_only {
// The once-only log lines may be written again.
void reset_surface_logs();
} // namespace testing_only
#endif

} // namespace ormel
