// The speech event "ormel.speech" as the events pump takes it from the values of a
// received event, before the speech board admits it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/values.h"

namespace ormel {

inline constexpr std::string_view kSpeechEventName = "ormel.speech";

struct SpeechRequest {
    enum class Kind : u8 { Say, Clear, ClearMod };
    Kind kind = Kind::ClearMod;
    // Say and Clear.
    u64 entity = 0;
    u32 handle = 0;
    // Say only.
    std::string text;
    std::string speaker; // empty: none
    i32 icon = -1;       // one of the allowed icon code points, or -1
    u32 colour = 0;      // 24-bit RGB
    float size = 1;
    float duration = 0; // seconds, 0 automatic
    u8 mode = 0;        // 0 automatic, 1 bubble, 2 subtitle
    u8 priority = 0;    // 0 ambient to 3

    bool operator==(const SpeechRequest&) const = default;
};

// The request, or none when the values are not one: a format version that is not
// an integer above 0, an unknown request word, too few values or a value of the
// wrong kind anywhere. Another copy's values, so every one is checked.
std::optional<SpeechRequest> speech_request_of(std::span<const EventValue> values);

// The first character of a valid UTF-8 text (the icon value of a Say), none when
// it is empty or cut short.
std::optional<i32> speech_icon_first_char(std::string_view text);

// The code point when it is one of the 17 icons a line may carry.
std::optional<i32> allowed_speech_icon(i32 code_point);

} // namespace ormel
