/*
 * Turns the values of a speech event into a SpeechRequest, or into none when a needed value is
 * missing or of the wrong kind. The word in the second value picks the path: clear_mod needs
 * nothing more, clear adds the entity and handle, and say reads on through its numbers and texts
 * to an optional icon. A value of the wrong kind ends the request, while an odd mode, priority or
 * size is replaced by one that can be used.
 */
#include "ormel/events/speech_request.h"

namespace ormel {

namespace {

constexpr i32 kIcons[] = {0x2605, 0x2665, 0x2666, 0x2660, 0x2663, 0x25CF, 0x25A0, 0x25B2, 0x260E,
                          0x26A0, 0x2620, 0x266A, 0x2709, 0x2713, 0x2717, 0x2691, 0x2694};

bool is_text(std::span<const EventValue> v, usize i) { return i < v.size() && v[i].kind() == EventValue::Kind::Text; }

// An integer, or a float where the sender may give either.
std::optional<double> number_at(std::span<const EventValue> v, usize i) {
    if (i >= v.size())
        return std::nullopt;
    if (v[i].kind() == EventValue::Kind::Int)
        return static_cast<double>(v[i].as_int());
    if (v[i].kind() == EventValue::Kind::Float)
        return v[i].as_float();
    return std::nullopt;
}

// Finite and inside f32 range, else the fallback.
float to_f32(double v, float fallback) {
    // NaN fails v == v. The limit lies just below the largest f32, so the cast stays in range; a
    // double beyond it has no defined f32 value.
    return v == v && v <= 3.4e38 && v >= -3.4e38 ? static_cast<float>(v) : fallback;
}

bool entity_at(std::span<const EventValue> v, SpeechRequest& r) {
    std::optional<i64> entity = event_arg_int(v, 2);
    std::optional<i64> handle = event_arg_int(v, 3);
    // The range test comes before the cast to u32, which would otherwise cut a larger number down
    // to some other handle.
    if (!entity || !handle || *handle < 0 || *handle > i64{0xFFFFFFFF})
        return false;
    r.entity = static_cast<u64>(*entity);
    r.handle = static_cast<u32>(*handle);
    return true;
}

} // namespace

std::optional<i32> speech_icon_first_char(std::string_view t) {
    if (t.empty())
        return std::nullopt;
    const u8 b0 = static_cast<u8>(t[0]);
    // The lead byte gives the length. For E2 98 85, n is 3 and the lead keeps 2; adding six bits
    // from each further byte gives 0x98, then 0x2605.
    usize n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (n > t.size())
        return std::nullopt;
    i32 cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (usize i = 1; i < n; ++i)
        cp = (cp << 6) | (static_cast<u8>(t[i]) & 0x3F);
    return cp;
}

std::optional<i32> allowed_speech_icon(i32 code_point) {
    for (i32 icon : kIcons)
        if (icon == code_point)
            return icon;
    return std::nullopt;
}

std::optional<SpeechRequest> speech_request_of(std::span<const EventValue> v) {
    std::optional<i64> format = event_arg_int(v, 0);
    if (v.size() < 2 || !format || *format <= 0 || !is_text(v, 1))
        return std::nullopt;
    const std::string& word = v[1].as_text();
    SpeechRequest r;
    if (word == "clear_mod") {
        r.kind = SpeechRequest::Kind::ClearMod;
        return r;
    }
    if (word == "clear") {
        r.kind = SpeechRequest::Kind::Clear;
        if (!entity_at(v, r))
            return std::nullopt;
        return r;
    }
    if (word != "say")
        return std::nullopt;
    r.kind = SpeechRequest::Kind::Say;
    if (!entity_at(v, r) || !is_text(v, 4))
        return std::nullopt;
    std::optional<double> duration = number_at(v, 5);
    std::optional<i64> colour = event_arg_int(v, 7);
    std::optional<i64> mode = event_arg_int(v, 8);
    std::optional<i64> priority = event_arg_int(v, 9);
    std::optional<double> size = number_at(v, 10);
    if (!duration || !is_text(v, 6) || !colour || !mode || !priority || !size)
        return std::nullopt;
    if (v.size() > 11 && !is_text(v, 11))
        return std::nullopt;
    r.text = v[4].as_text();
    r.duration = to_f32(*duration, 0);
    r.speaker = v[6].as_text();
    r.colour = static_cast<u32>(*colour) & 0xFFFFFF;
    // Any mode but 1 or 2 becomes 0, automatic. Both this and the priority below are compared as
    // i64, so 257 can't wrap into a valid mode.
    r.mode = *mode == 1 || *mode == 2 ? static_cast<u8>(*mode) : 0;
    r.priority = *priority <= 0 ? 0 : *priority >= 3 ? 3 : static_cast<u8>(*priority);
    r.size = to_f32(*size, 1);
    // An empty, cut short or unlisted icon leaves -1 and the line is still said.
    if (v.size() > 11)
        if (std::optional<i32> c = speech_icon_first_char(v[11].as_text()))
            r.icon = allowed_speech_icon(*c).value_or(-1);
    return r;
}

} // namespace ormel
