// The stand-in game's on-screen text and text labels: feed notifications, help texts
// and subtitles go to a log tests read; labels are texts by hash.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

ORMEL_MSABI uint64_t text_label(uint32_t hash, uint32_t one) {
    auto& s = game_state();
    s.enter("text_label", {hash, one});
    if (one != 1)
        wrong("text_label: unexpected argument");
    // Comes after the argument check, so a scripted answer does not hide a wrong call, but it does
    // win over a label that exists.
    if (const std::optional<uint64_t> answer = s.fault_answer("text_label"))
        return *answer;
    auto it = s.text.labels.find(hash);
    // An unknown hash answers 0; a known one answers the address that heap_text gave in set_label.
    return it == s.text.labels.end() ? 0 : it->second;
}

ORMEL_MSABI void show_notification(uint64_t feed, const char* text) {
    auto& s = game_state();
    s.enter("show_notification", {feed});
    if (feed != s.text.feed)
        wrong("show_notification: not the feed");
    s.text.screen.push_back({ScreenText::Kind::Notification, text, 0, 0});
}

ORMEL_MSABI void show_help_text(uint64_t feed, float seconds, const char* text) {
    auto& s = game_state();
    // The float is logged by its bit pattern, so 1.0 appears as 0x3F800000; the text log below
    // keeps the seconds as a float.
    s.enter("show_help_text", {feed, std::bit_cast<uint32_t>(seconds)});
    if (feed != s.text.feed)
        wrong("show_help_text: not the feed");
    s.text.screen.push_back({ScreenText::Kind::Help, text, 0, seconds});
}

// The box is emptied; the log shows where.
ORMEL_MSABI void clear_help_text(uint64_t feed, uint32_t which) {
    auto& s = game_state();
    s.enter("clear_help_text", {feed, which});
    if (feed != s.text.feed || which != text::kHelpTextClearWhich)
        wrong("clear_help_text: unexpected arguments");
    // Clearing adds an entry and removes none, so a test can see which help texts came before it
    // and which after.
    s.text.screen.push_back({ScreenText::Kind::HelpCleared, "", 0, 0});
}

ORMEL_MSABI void fill_message(uint8_t* record, uint32_t kind, uint32_t duration, const char* text, uint64_t zero,
                              uint32_t style) {
    auto& s = game_state();
    s.enter("fill_message", {kind, duration, zero, style});
    // Every byte is checked before anything is written, so a record cannot be filled twice without
    // being zeroed in between.
    for (uint32_t i = 0; i < sizeof(text::MessageRecord); ++i)
        if (record[i] != 0)
            wrong("fill_message: the record is not zeroed");
    if (kind != text::kMessageKind || zero != 0 || style != text::kMessageStyle)
        wrong("fill_message: unexpected arguments");
    // Only text, duration, kind and style are assigned here. The caller still has to finish
    // field_3c and field_4c, which show_subtitle checks.
    text::MessageRecord m{};
    m.text = heap_text(s, text);
    m.duration = duration;
    m.kind = kind;
    m.style = style;
    std::memcpy(record, &m, sizeof m);
}

ORMEL_MSABI uint32_t show_subtitle(uint64_t subtitles, const uint8_t* record, uint32_t one) {
    auto& s = game_state();
    text::MessageRecord m;
    std::memcpy(&m, record, sizeof m);
    s.enter("show_subtitle", {subtitles, one, m.field_3c, m.field_4c});
    if (subtitles != s.text.subtitles || one != 1)
        wrong("show_subtitle: unexpected arguments");
    // Catches a record shown straight after fill_message: field_3c must be 1, field_4c must be
    // 0x4200 and the text must be set.
    if (m.field_3c != 1 || m.field_4c != 0x4200 || !m.text)
        wrong("show_subtitle: the message record was not filled and finished");
    s.text.screen.push_back({ScreenText::Kind::Subtitle, read_text(m.text), m.duration, 0});
    // Each subtitle gets the next number, so two calls in a row answer different values.
    return s.text.subtitle_answer++;
}

} // namespace

void* function_target(text::Fn fn) {
    using Fn = text::Fn;
    switch (fn) {
    case Fn::TextLabel: return reinterpret_cast<void*>(&text_label);
    case Fn::ShowNotification: return reinterpret_cast<void*>(&show_notification);
    case Fn::ShowHelpText: return reinterpret_cast<void*>(&show_help_text);
    case Fn::ClearHelpText: return reinterpret_cast<void*>(&clear_help_text);
    case Fn::FillMessage: return reinterpret_cast<void*>(&fill_message);
    case Fn::ShowSubtitle: return reinterpret_cast<void*>(&show_subtitle);
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

void init_text(Game::State& s) {
    commit_data(s, text::kData);
    TextState& p = s.text;
    // The routines only compare the addresses of these two objects; nothing here reads what is in
    // them.
    p.feed = s.heap_alloc(0x40);
    p.subtitles = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(data_address(s, text::Data::Feed)) = p.feed;
    *reinterpret_cast<uint64_t*>(data_address(s, text::Data::Subtitles)) = p.subtitles;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_label(uint32_t hash, std::string_view text) { state_->text.labels[hash] = heap_text(*state_, text); }

// Hands out the live log and not a copy, so later calls add to what the caller is looking at.
const std::vector<ScreenText>& Game::screen_texts() const { return state_->text.screen; }

// Changes only the pointer the game's data holds. The object's address is kept, so passing true
// restores the same feed, and the routines go on accepting that address alone.
void Game::set_feed(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, text::Data::Feed)) = present ? state_->text.feed : 0;
}

// Works like set_feed: the pointer goes to null while show_subtitle still expects the original
// object.
void Game::set_subtitles(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, text::Data::Subtitles)) = present ? state_->text.subtitles : 0;
}

} // namespace standin
