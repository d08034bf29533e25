/*
 * Turns a mod's call for a spoken line into an event for the speech host. say_line settles style,
 * options and limits into a SpeechRequest; send_speech_event charges it to the mod's rate window,
 * lays it out as a list of values and sends it. The bus ring is tried first and the mod's local
 * queue is the fallback, with the same values. A style must be defined before a line names it,
 * since its settings are copied into the request then.
 */
#include "ormel/speech/say.h"

#include <algorithm>

#include "ormel-rt/bus/layout.h"
#include "ormel-rt/bus/ring.h"
#include "ormel-rt/bus/values.h"
#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/text.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/events/local_events.h"
#include "ormel/events/speech_request.h"

namespace ormel {

namespace {

constexpr usize kSpeechTextMax = 280;
constexpr usize kSpeakerNameMax = 40;

// The pointer goes into ctx.speech.styles, so it holds only until define_style next adds to that
// vector.
const SpeechStyle* style_named(const ModContext& ctx, std::string_view name) {
    for (const SpeechStyle& s : ctx.speech.styles)
        if (s.name == name)
            return &s;
    return nullptr;
}

// A request that makes the window's count pass 12 is refused; one at or after the
// window's end opens a new window.
bool take_rate_slot(SpeechSender& s, u64 now) {
    // The last test covers a clock that went back: without it a full window would refuse requests
    // until the clock caught up. With a window opened at 5000, requests up to 5999 share its count
    // and one at 6000 opens the next.
    if (!s.window_open || now >= s.window_start + kSpeechWindowMs || now < s.window_start) {
        s.window_open = true;
        s.window_start = now;
        s.window_count = 1;
        return true;
    }
    if (s.window_count >= kSpeechEventsPerWindow)
        return false;
    ++s.window_count;
    return true;
}

// Texts go out valid UTF-8 (a receiver drops a payload that is not) and cut to
// their limit on a character boundary.
std::string bounded_text(std::string_view text, usize max) {
    // Repair comes before the cut, because replacing a bad byte can lengthen the text and push it
    // over the limit.
    std::string valid = valid_utf8(text) ? std::string(text) : utf8_lossy(text);
    return std::string(cut_at_char_boundary(valid, max));
}

// The values carry no names, so their order is the format: two for ClearMod, four for Clear,
// twelve for Say. A missing speaker or icon goes out as an empty text, which keeps the later
// places fixed.
std::vector<EventValue> speech_values(const SpeechRequest& r) {
    std::vector<EventValue> v;
    v.push_back(EventValue::of_int(1));
    switch (r.kind) {
    case SpeechRequest::Kind::ClearMod: v.push_back(EventValue::of_text("clear_mod")); return v;
    case SpeechRequest::Kind::Clear:
        v.push_back(EventValue::of_text("clear"));
        v.push_back(EventValue::of_int(static_cast<i64>(r.entity)));
        v.push_back(EventValue::of_int(r.handle));
        return v;
    case SpeechRequest::Kind::Say: break;
    }
    v.push_back(EventValue::of_text("say"));
    v.push_back(EventValue::of_int(static_cast<i64>(r.entity)));
    v.push_back(EventValue::of_int(r.handle));
    v.push_back(EventValue::of_text(bounded_text(r.text, kSpeechTextMax)));
    v.push_back(EventValue::of_float(r.duration));
    v.push_back(EventValue::of_text(bounded_text(r.speaker, kSpeakerNameMax)));
    v.push_back(EventValue::of_int(r.colour & 0xFFFFFF));
    // An unknown mode falls back to 0, while a priority that is too high is capped: 7 gives mode 0
    // but priority 3.
    v.push_back(EventValue::of_int(r.mode <= 2 ? r.mode : 0));
    v.push_back(EventValue::of_int(std::min<u8>(r.priority, 3)));
    v.push_back(EventValue::of_float(r.size));
    std::string icon;
    if (r.icon >= 0 && allowed_speech_icon(r.icon))
        append_utf8(icon, static_cast<char32_t>(r.icon));
    v.push_back(EventValue::of_text(icon));
    return v;
}

} // namespace

void define_style(ModContext& ctx, SpeechStyle style) {
    for (SpeechStyle& s : ctx.speech.styles) {
        if (s.name == style.name) {
            s = std::move(style);
            return;
        }
    }
    ctx.speech.styles.push_back(std::move(style));
}

Status say_line(ModContext& ctx, u64 now, const Ped& ped, std::string_view text, const SayOptions& options) {
    // The checks here come before send_speech_event, so a refused ped, text or style costs no slot
    // in the rate window.
    TRY(check_reference(ped));
    text = trim_white_space(text);
    if (text.empty())
        return Error::invalid_argument("empty speech line");
    const SpeechStyle* style = nullptr;
    if (options.style) {
        style = style_named(ctx, *options.style);
        if (!style)
            return Error::invalid_argument("no such speech style (define_style)");
    }
    SpeechRequest r;
    r.kind = SpeechRequest::Kind::Say;
    r.entity = ped.object();
    r.handle = ped.handle();
    r.text = text;
    // 0 stands for automatic, so a given 0 becomes 0.5 and not automatic; 45 becomes 30. The
    // finite test is needed because clamp lets NaN through.
    r.duration = options.duration_given && math::finite(options.duration) ? std::clamp(options.duration, 0.5f, 30.0f)
                                                                          : 0;
    const float size = style ? style->size : 1.0f;
    r.size = math::finite(size) ? std::clamp(size, 0.5f, 2.0f) : 1.0f;
    if (options.speaker)
        r.speaker = *options.speaker;
    else if (style && style->speaker_label)
        r.speaker = *style->speaker_label;
    r.colour = (options.colour_given ? options.colour : style ? style->colour : kSpeechDefaultColour) & 0xFFFFFF;
    const i32 icon = options.icon != -1 ? options.icon : style ? style->icon : -1;
    r.icon = allowed_speech_icon(icon).value_or(-1);
    r.mode = options.mode;
    r.priority = options.priority;
    return send_speech_event(ctx, now, r);
}

Status send_speech_event(ModContext& ctx, u64 now, const SpeechRequest& request) {
    // The slot is spent before sending, so a send that fails further down still counts.
    if (!take_rate_slot(ctx.speech, now))
        return Error::busy();
    std::vector<EventValue> values = speech_values(request);
    if (ctx.bus.attached()) {
        Result<bool> sent = bus_send_event(ctx.bus, kSpeechEventName, values);
        if (sent.is_error())
            return sent.error();
        if (sent.value())
            return {};
    }
    std::string payload = encode_event_payload(values);
    if (payload.size() > bus::kPayloadMax)
        return Error::invalid_argument("event arguments over 448 bytes");
    queue_local_event(ctx.local_events, {std::string(kSpeechEventName), ctx.mod_id, std::move(payload)});
    return {};
}

} // namespace ormel
