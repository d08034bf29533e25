// The drivers' ride conversations: 89 short rows, each on one topic that says when it
// fits the ride. A row's id is its index.
#pragma once

#include <array>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

namespace talk_topic {
// 0 to 4: the driver persona's role.
inline constexpr u8 kAny = 5;
inline constexpr u8 kCar = 6;
inline constexpr u8 kHelicopter = 7;
inline constexpr u8 kBoat = 8;
inline constexpr u8 kBigCrew = 9;
inline constexpr u8 kSmallCrew = 10;
inline constexpr u8 kLastJobGood = 11;
inline constexpr u8 kLastJobBad = 12;
inline constexpr u8 kYachtByBoat = 13;
inline constexpr u8 kYachtByAir = 14;
inline constexpr u8 kJet = 15;
} // namespace talk_topic

struct DriverConversation {
    u8 topic = talk_topic::kAny;
    u8 count = 0; // 2 to 4
    std::array<std::string_view, 4> lines;
};

inline constexpr usize kDriverConversationCount = 89;
// Rows from here on are the personas' own.
inline constexpr u16 kFirstPersonaConversation = 72;

extern const std::array<DriverConversation, kDriverConversationCount> kDriverConversations;

} // namespace ormel
