// The stand-in game's own description of on-screen text and text labels in the game
// build it plays: the feed, the subtitle queue with its message record, and the label
// lookup. Written independently of the library's binding; a test compares the two
// entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::text {

enum class Fn : std::uint16_t {
    TextLabel,
    ShowNotification,
    ShowHelpText,
    ClearHelpText,
    FillMessage,
    ShowSubtitle,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::TextLabel, 0x010FBF80, "text_label", false},
    {Fn::ShowNotification, 0x0225CA60, "show_notification", false},
    {Fn::ShowHelpText, 0x0225CAA0, "show_help_text", false},
    {Fn::ClearHelpText, 0x0225D2C0, "clear_help_text", false},
    {Fn::FillMessage, 0x02A91B50, "fill_message", false},
    {Fn::ShowSubtitle, 0x01419460, "show_subtitle", false},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

// Data at fixed offsets.
enum class Data : std::uint16_t { Feed, Subtitles, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::Feed, 0x078AEF28, 8},
    {Data::Subtitles, 0x0AB7ECA0, 8},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

// ---- Records, as the game lays them out ------------------------------------

struct MessageRecord {
    std::uint64_t text; // the stand-in's copy
    std::uint32_t duration;
    std::uint32_t kind;
    std::uint32_t style;
    std::uint8_t unknown_14[0x28];
    std::uint32_t field_3c; // 1
    std::uint8_t unknown_40[0xC];
    std::uint32_t field_4c; // 0x4200
    std::uint8_t unknown_50[0x10];
};
static_assert(sizeof(MessageRecord) == 96 && offsetof(MessageRecord, field_3c) == 0x3C);
static_assert(offsetof(MessageRecord, field_4c) == 0x4C);
// What the help-text box's clear routine is asked to empty.
inline constexpr std::uint32_t kHelpTextClearWhich = 4;
inline constexpr std::uint32_t kMessageKind = 7;
inline constexpr std::uint32_t kMessageStyle = 0xB5EE7624;

} // namespace standin::layout::text
