// The stand-in game's criminal profile: the four profile values that hold the player's
// criminal status, the raw tier values it reads back, the value that means "not in use",
// and the stand-in's own thresholds that turn a written value into a raw tier. Written
// independently of the library's binding; a test compares the two.
#pragma once

#include <cstdint>

namespace standin::layout::criminal {

inline constexpr std::uint32_t kStatusValues[4] = {0x072B3FF4, 0x257E5BAC, 0xD058819F, 0x2FE5AF54};
// Psycho, Violent, Hardened, Professional.
inline constexpr std::int32_t kRawTiers[4] = {2, 4, 5, 7};
inline constexpr std::int32_t kNotInUse = 6;
// A written value below the first reads Psycho, below the second Violent, below the third
// Hardened, else Professional.
inline constexpr float kThresholds[3] = {-37.5f, 8.25f, 61.0f};

constexpr bool is_status_value(std::uint32_t id) {
    for (std::uint32_t v : kStatusValues)
        if (v == id)
            return true;
    return false;
}

constexpr std::int32_t raw_for(float written) {
    for (int i = 0; i < 3; ++i)
        if (written < kThresholds[i])
            return kRawTiers[i];
    return kRawTiers[3];
}

} // namespace standin::layout::criminal
