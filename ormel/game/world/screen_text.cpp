/*
 * Shows texts as notifications, subtitles or help texts, and reads and orders the game's label
 * texts. Each show function first fetches the game object it needs and gives up when that is
 * missing, then makes a NUL-terminated copy cut to its own byte limit and passes the pointer on.
 * That copy lives only until the function returns. Subtitles take an extra step, a message record
 * that one game function fills and another shows.
 */
#include "ormel/game/world/screen_text.h"

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/text.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/game/game_data.h"

namespace ormel {

namespace gb = game_build;

namespace {

using NotifyFn = void(ORMEL_MSABI*)(u64 feed, const char* text);
using HelpFn = void(ORMEL_MSABI*)(u64 feed, float seconds, const char* text);
using ClearHelpFn = void(ORMEL_MSABI*)(u64 feed, u32 which);
using FillMessageFn = void(ORMEL_MSABI*)(u8* record, u32 kind, u32 duration_ms, const char* text, u64 zero, u32 style);
using ShowSubtitleFn = u32(ORMEL_MSABI*)(u64 subtitles, u8* record, u32 one);
using TextLabelFn = u64(ORMEL_MSABI*)(u32 hash, u32 one);

u32 capped_duration(u32 ms) { return ms > gb::kDurationMaxMs ? gb::kDurationMaxMs : ms; }

} // namespace

std::string to_game_text(std::string_view text, usize limit) {
    std::string out;
    out.reserve(text.size() < limit ? text.size() : limit);
    for (char c : text) {
        if (out.size() >= limit)
            break;
        // A skipped NUL does not count towards the limit: the bytes a, NUL, b, c with a limit of 2
        // give "ab".
        if (c != '\0')
            out.push_back(c);
    }
    return out;
}

std::optional<std::string> game_text_label(u32 label_hash) {
    const u64 text = game_function<TextLabelFn>(gb::kFnTextLabel)(label_hash, 1);
    if (!game_range_ok(text))
        return std::nullopt;
    usize n = 0;
    // The bound ends the scan when no NUL turns up, and the text is then cut there.
    while (n < gb::kTextLabelBytes && game_read<char>(text + n) != '\0')
        ++n;
    if (n == 0)
        return std::nullopt;
    // The result is a string of its own, so callers do not hold a pointer into game memory.
    return utf8_lossy(std::string_view(reinterpret_cast<const char*>(text), n));
}

int compare_ascii_lowercase(std::string_view a, std::string_view b) {
    const usize n = a.size() < b.size() ? a.size() : b.size();
    for (usize i = 0; i < n; ++i) {
        // Only A to Z change, so 'A' (0x41) becomes 0x61. The cast to u8 makes bytes of 0x80 and
        // above sort after ASCII; as signed chars they would come first.
        auto lower = [](char c) { return static_cast<u8>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); };
        const u8 x = lower(a[i]), y = lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Reached when the shared length is equal after lower-casing: "Bank" against "bank 2" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool show_notification(std::string_view text) {
    const u64 feed = game_data_u64(gb::kFeedPointer);
    if (feed == 0)
        return false;
    const std::string game_text = to_game_text(text, gb::kNotificationBytes);
    game_function<NotifyFn>(gb::kFnShowNotification)(feed, game_text.c_str());
    return true;
}

SubtitleShown show_subtitle(std::string_view text, u32 duration_ms) {
    if (text.empty())
        return {};
    const u64 subtitles = game_object_at(gb::kSubtitlePointer);
    if (!subtitles)
        return {};
    const std::string game_text = to_game_text(text, gb::kSubtitleBytes);
    alignas(16) u8 record[gb::kMessageRecordBytes] = {};
    game_function<FillMessageFn>(gb::kFnFillMessage)(record, gb::kMessageKind, capped_duration(duration_ms),
                                                     game_text.c_str(), 0, gb::kMessageStyle);
    // These two fields are written after the fill call, so that it cannot overwrite them, and
    // before the record is shown.
    __builtin_memcpy(record + gb::kMessageField3C, &gb::kMessageValue3C, 4);
    __builtin_memcpy(record + gb::kMessageField4C, &gb::kMessageValue4C, 4);
    return {true, game_function<ShowSubtitleFn>(gb::kFnShowSubtitle)(subtitles, record, 1)};
}

bool show_help_text(std::string_view text, u32 duration_ms) {
    const u64 feed = game_data_u64(gb::kFeedPointer);
    if (feed == 0)
        return false;
    const std::string game_text = to_game_text(text, gb::kHelpTextBytes);
    // The game takes the duration as a signed number: a u32 above the i32 maximum is
    // capped rather than read as negative.
    const float seconds = static_cast<float>(static_cast<double>(capped_duration(duration_ms)) / 1000.0);
    // This function takes seconds where subtitles take milliseconds: 2500 ms goes in as 2.5.
    game_function<HelpFn>(gb::kFnShowHelpText)(feed, seconds, game_text.c_str());
    return true;
}

void clear_help_text() {
    const u64 feed = game_data_u64(gb::kFeedPointer);
    if (feed != 0)
        game_function<ClearHelpFn>(gb::kFnClearHelpText)(feed, gb::kHelpTextClearWhich);
}

} // namespace ormel
