// The stand-in game's on-screen text, text labels and languages: feed notifications,
// help texts and subtitles go to a log tests read; labels are texts by hash; the
// language table, the current language and the settings object whose apply
// operation switches the game's language.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

// Ends the whole test process, so a failed check needs no error path and the code after a check
// can rely on its condition.
[[noreturn]] void wrong(const char* what) {
    std::fprintf(stderr, "stand-in game: %s\n", what);
    std::abort();
}

uint32_t& current_language(Game::State& s) {
    return *reinterpret_cast<uint32_t*>(data_address(s, language::Data::CurrentLanguage));
}

// field is a byte offset into the settings object, not an index. It works once init_text has
// stored the object's address.
uint32_t& settings_u32(Game::State& s, uint32_t field) { return *reinterpret_cast<uint32_t*>(s.play.settings + field); }

ORMEL_MSABI uint64_t text_label(uint32_t hash, uint32_t one) {
    auto& s = game_state();
    s.enter("text_label", {hash, one});
    if (one != 1)
        wrong("text_label: unexpected argument");
    // Uses find rather than operator[], so asking for an unknown hash answers 0 without adding an
    // empty label.
    auto it = s.play.labels.find(hash);
    return it == s.play.labels.end() ? 0 : it->second;
}

ORMEL_MSABI void show_notification(uint64_t feed, const char* text) {
    auto& s = game_state();
    s.enter("show_notification", {feed});
    if (feed != s.play.feed)
        wrong("show_notification: not the feed");
    s.play.screen.push_back({ScreenText::Kind::Notification, text, 0, 0});
}

ORMEL_MSABI void show_help_text(uint64_t feed, float seconds, const char* text) {
    auto& s = game_state();
    // The seconds are entered as raw float bits because the list holds integers: 5.0f appears as
    // 0x40A00000.
    s.enter("show_help_text", {feed, std::bit_cast<uint32_t>(seconds)});
    if (feed != s.play.feed)
        wrong("show_help_text: not the feed");
    s.play.screen.push_back({ScreenText::Kind::Help, text, 0, seconds});
}

// Does not set field_3c and field_4c, where show_subtitle demands 1 and 0x4200, so the caller has
// to write them between the two calls.
ORMEL_MSABI void fill_message(uint8_t* record, uint32_t kind, uint32_t duration, const char* text, uint64_t zero,
                              uint32_t style) {
    auto& s = game_state();
    s.enter("fill_message", {kind, duration, zero, style});
    // Has to come before the copy below, which overwrites the whole record and would hide leftover
    // bytes in it.
    for (uint32_t i = 0; i < sizeof(text::MessageRecord); ++i)
        if (record[i] != 0)
            wrong("fill_message: the record is not zeroed");
    if (kind != text::kMessageKind || zero != 0 || style != text::kMessageStyle)
        wrong("fill_message: unexpected arguments");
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
    // Copied out before the call is entered, because the entry includes two of the record's
    // fields. memcpy also lets the byte pointer have any alignment.
    std::memcpy(&m, record, sizeof m);
    s.enter("show_subtitle", {subtitles, one, m.field_3c, m.field_4c});
    if (subtitles != s.play.subtitles || one != 1)
        wrong("show_subtitle: unexpected arguments");
    if (m.field_3c != 1 || m.field_4c != 0x4200 || !m.text)
        wrong("show_subtitle: the message record was not filled and finished");
    s.play.screen.push_back({ScreenText::Kind::Subtitle, read_text(m.text), m.duration, 0});
    // Each accepted subtitle gets its own number: if the counter is 7, this call answers 7 and the
    // next one 8.
    return s.play.subtitle_answer++;
}

ORMEL_MSABI void apply_settings(uint64_t settings, const uint8_t* record) {
    auto& s = game_state();
    uint32_t key;
    std::memcpy(&key, record + language::kRecordLanguage, 4);
    s.enter("apply_settings", {settings, key});
    if (settings != s.play.settings)
        wrong("apply_settings: not the settings object");
    // Compares just the bytes before the language, so the caller may change the key but nothing
    // ahead of it. It must precede the copy below, after which the two would match whatever was
    // passed.
    if (std::memcmp(record, reinterpret_cast<const void*>(settings + language::kSettingsRecord),
                    language::kRecordLanguage) != 0)
        wrong("apply_settings: the record is not a copy of the settings record");
    std::memcpy(reinterpret_cast<void*>(settings + language::kSettingsRecord), record, language::kSettingsRecordBytes);
    s.play.applied_languages.push_back(key);
    // The language is kept both in the settings object and in the game's data. Both are updated
    // here so that they agree after an apply.
    settings_u32(s, language::kSettingsLanguage) = key;
    current_language(s) = key;
}

// The index is not checked; callers keep it below the number of rows. Row 2 starts two row sizes
// past the table's address.
uint64_t language_row(Game::State& s, uint32_t i) { return s.play.language_rows + sizeof(language::LanguageRow) * i; }

} // namespace

void* function_target(text::Fn fn) {
    using Fn = text::Fn;
    switch (fn) {
    case Fn::TextLabel: return reinterpret_cast<void*>(&text_label);
    case Fn::ShowNotification: return reinterpret_cast<void*>(&show_notification);
    case Fn::ShowHelpText: return reinterpret_cast<void*>(&show_help_text);
    case Fn::FillMessage: return reinterpret_cast<void*>(&fill_message);
    case Fn::ShowSubtitle: return reinterpret_cast<void*>(&show_subtitle);
    // Count names no function, so it leaves the switch and ends in no_simulation like a value
    // outside the enumeration.
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

void* function_target(language::Fn fn) {
    if (fn == language::Fn::ApplySettings)
        return reinterpret_cast<void*>(&apply_settings);
    no_simulation(function_name(fn));
}

// Creates the objects the calls above compare their arguments with and publishes their addresses
// in the game's data. The state keeps its own copies, which lets the setters below blank a
// published pointer and restore it later.
void init_text(Game::State& s) {
    PlayState& p = s.play;
    p.feed = s.heap_alloc(0x40);
    p.subtitles = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(data_address(s, text::Data::Feed)) = p.feed;
    *reinterpret_cast<uint64_t*>(data_address(s, text::Data::Subtitles)) = p.subtitles;

    // The settings object with its operation table, as the game builds it.
    p.settings_methods = data_address(s, language::Data::SettingsMethods);
    // Clears the table before its two entries are written, so the other slots in this range hold
    // null.
    std::memset(reinterpret_cast<void*>(p.settings_methods), 0, 0x50);
    *reinterpret_cast<uint64_t*>(p.settings_methods + language::kApplySlot) = s.base + language::kApplySettingsEntry;
    *reinterpret_cast<uint64_t*>(p.settings_methods + language::kRecordSlot) =
        s.base + language::kSettingsRecordAccessor;
    p.settings = s.heap_alloc(language::kSettingsObjectBytes);
    *reinterpret_cast<uint64_t*>(p.settings) = p.settings_methods;
    // Gives the record a varied pattern, so an argument that isn't a real copy fails the
    // comparison in apply_settings. Byte 0 is 1, byte 1 is 8, and byte 37 wraps from 260 to 4.
    for (uint32_t i = 0; i < language::kSettingsRecordBytes; ++i)
        *reinterpret_cast<uint8_t*>(p.settings + language::kSettingsRecord + i) = static_cast<uint8_t>(i * 7 + 1);
    p.settings_holder = s.heap_alloc(0x10);
    *reinterpret_cast<uint64_t*>(p.settings_holder + language::kHolderObject) = p.settings;
    *reinterpret_cast<uint64_t*>(data_address(s, language::Data::SettingsHolder)) = p.settings_holder;
    settings_u32(s, language::kSettingsLanguage) = language::kDefaultLanguage;
    // Must follow the pattern fill, which would otherwise overwrite the language inside the
    // record.
    std::memcpy(reinterpret_cast<void*>(p.settings + language::kSettingsRecord + language::kRecordLanguage),
                &language::kDefaultLanguage, 4);
    current_language(s) = 0;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_label(uint32_t hash, std::string_view text) { state_->play.labels[hash] = heap_text(*state_, text); }

// Notifications, help texts and subtitles share this list in the order they were shown. It refers
// to the live vector, so a later text can invalidate references to its elements.
const std::vector<ScreenText>& Game::screen_texts() const { return state_->play.screen; }

// Changes the published pointer alone. The feed object stays, and show_notification still compares
// with its address.
void Game::set_feed(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, text::Data::Feed)) = present ? state_->play.feed : 0;
}

void Game::set_subtitles(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, text::Data::Subtitles)) = present ? state_->play.subtitles : 0;
}

void Game::set_languages(const std::vector<GameLanguageSpec>& rows) {
    State& s = *state_;
    // An empty list still gets room for one row, so the table's address is set while its count is
    // 0.
    s.play.language_rows = s.heap_alloc(sizeof(language::LanguageRow) * (rows.empty() ? 1 : rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto& r = *reinterpret_cast<language::LanguageRow*>(language_row(s, static_cast<uint32_t>(i)));
        r.key = rows[i].key;
        r.flags = rows[i].flags;
        // Ties names[n] to its field in the row; the order of this list decides which text lands
        // where. An empty name is stored as a null address.
        uint64_t* fields[4] = {&r.names_28, &r.names_30, &r.names_40, &r.names_48};
        for (int n = 0; n < 4; ++n)
            *fields[n] = rows[i].names[n].empty() ? 0 : heap_text(s, rows[i].names[n]);
    }
    *reinterpret_cast<uint64_t*>(data_address(s, language::Data::LanguageRows)) = s.play.language_rows;
    *reinterpret_cast<uint32_t*>(data_address(s, language::Data::LanguageRowCount)) =
        static_cast<uint32_t>(rows.size());
}

// Overrides the count without touching the rows. language_flags walks up to this number, so it
// should stay within the table when that is called.
void Game::set_language_row_count(uint32_t count) {
    *reinterpret_cast<uint32_t*>(data_address(*state_, language::Data::LanguageRowCount)) = count;
}

// The qualification is needed because the member function hides the free function of the same
// name.
void Game::set_current_language(uint32_t key) { standin::current_language(*state_) = key; }
uint32_t Game::current_language() const { return standin::current_language(*state_); }

std::uint8_t Game::language_flags(uint32_t key) const {
    State& s = *state_;
    const uint32_t count = *reinterpret_cast<uint32_t*>(data_address(s, language::Data::LanguageRowCount));
    // The first row with the key wins. Before set_languages has run there is no table, and the
    // answer is 0, the same as for a row without flags.
    for (uint32_t i = 0; i < count && s.play.language_rows; ++i) {
        const auto& r = *reinterpret_cast<const language::LanguageRow*>(language_row(s, i));
        if (r.key == key)
            return r.flags;
    }
    return 0;
}

// Leaves the game's current language and the list of applied languages alone, unlike
// apply_settings.
void Game::set_settings_language(uint32_t key) { settings_u32(*state_, language::kSettingsLanguage) = key; }
uint32_t Game::settings_language() const { return settings_u32(*state_, language::kSettingsLanguage); }

void Game::set_settings_busy(bool busy) {
    *reinterpret_cast<uint8_t*>(state_->play.settings + language::kSettingsBusyB) = busy ? 1 : 0;
}

void Game::set_settings_holder(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, language::Data::SettingsHolder)) =
        present ? state_->play.settings_holder : 0;
}

const std::vector<uint32_t>& Game::applied_languages() const { return state_->play.applied_languages; }

// Overwrites one byte at an offset in the game's image. The old value isn't kept, so a caller that
// wants to restore it must remember it.
void Game::set_code_byte(uint32_t rva, std::uint8_t value) { *at<std::uint8_t>(rva) = value; }

} // namespace standin
