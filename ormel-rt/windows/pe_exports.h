// Export lookup in a loaded PE32+ image, following forwarders between loaded modules.
//
// The image is outside input: every RVA, count, ordinal and name is checked against
// the image size its optional header declares, so a malformed image answers "not
// found" instead of reading wild. The headers themselves must lie in the image's
// first page, which the loader always maps.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

// A lookup at this depth (forwarders followed so far) gives up.
inline constexpr u32 kMaxExportDepth = 5;
// Forwarder texts longer than this are refused.
inline constexpr usize kMaxForwarderBytes = 256;

// Address of the export `name` of the image at `image`, or null.
void* find_export(const void* image, std::string_view name, u32 depth = 0);

// Tries `first` (when non-null), then `second`.
void* find_export_either(const void* first, const void* second, std::string_view name);

// Resolves "module.function" against the loaded modules (".dll" added when missing).
// The text ends at its first NUL or at the end of the view; ordinal forwards ("#n")
// are refused.
void* follow_forwarder(std::string_view text, u32 depth);

} // namespace ormel
