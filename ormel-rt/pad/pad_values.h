// Float pad values as the pad state holds them.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// -1..1 to -32767..32767, truncated; a NaN or infinite value is 0.
inline i16 stick_value(float v) {
    if (!__builtin_isfinite(v))
        return 0;
    v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<i16>(v * 32767.0f);
}

// 0..1 to 0..255, truncated; a NaN or infinite value is 0.
inline u8 trigger_value(float v) {
    if (!__builtin_isfinite(v))
        return 0;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<u8>(v * 255.0f);
}

// The larger magnitude wins; -32768 counts as 32768. A tie keeps the value already there.
inline bool larger_magnitude(i16 candidate, i16 kept) {
    auto magnitude = [](i16 v) { return v < 0 ? u32(-i32(v)) : u32(v); };
    return magnitude(candidate) > magnitude(kept);
}

} // namespace ormel
