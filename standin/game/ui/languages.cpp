// The stand-in game's text language: the language table, the current language and
// the settings object whose apply operation switches the game's language.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;

uint32_t& current_language(Game::State& s) {
    return *reinterpret_cast<uint32_t*>(data_address(s, language::Data::CurrentLanguage));
}

// The offset counts bytes from the start of the settings object, which init_language must have
// created.
uint32_t& settings_u32(Game::State& s, uint32_t field) {
    return *reinterpret_cast<uint32_t*>(s.language.settings + field);
}

// Checks the object and the record first, then stores the record and brings both places that hold
// the language up to date, so a refused call changes no setting.
ORMEL_MSABI void apply_settings(uint64_t settings, const uint8_t* record) {
    auto& s = game_state();
    uint32_t key;
    std::memcpy(&key, record + language::kRecordLanguage, 4);
    s.enter("apply_settings", {settings, key});
    if (settings != s.language.settings)
        wrong("apply_settings: not the settings object");
    // The comparison stops where the language begins: a changed key passes, a change in the bytes
    // before it aborts.
    if (std::memcmp(record, reinterpret_cast<const void*>(settings + language::kSettingsRecord),
                    language::kRecordLanguage) != 0)
        wrong("apply_settings: the record is not a copy of the settings record");
    std::memcpy(reinterpret_cast<void*>(settings + language::kSettingsRecord), record, language::kSettingsRecordBytes);
    // Logged for every accepted call, even when the key equals the language already in use.
    s.language.applied_languages.push_back(key);
    settings_u32(s, language::kSettingsLanguage) = key;
    current_language(s) = key;
}

// Takes the base from the state, not from the game's data. The caller checks the index.
uint64_t language_row(Game::State& s, uint32_t i) {
    return s.language.language_rows + sizeof(language::LanguageRow) * i;
}

} // namespace

void* function_target(language::Fn fn) {
    // ApplySettings is the one language function with a simulation; the others go to no_simulation
    // by name.
    if (fn == language::Fn::ApplySettings)
        return reinterpret_cast<void*>(&apply_settings);
    no_simulation(function_name(fn));
}

void init_language(Game::State& s) {
    // Comes before the writes below, which go into the game's language data.
    commit_data(s, language::kData);
    LanguageState& p = s.language;
    // The settings object with its operation table, as the game builds it.
    p.settings_methods = data_address(s, language::Data::SettingsMethods);
    // Must precede the slot writes, or it would erase them again.
    std::memset(reinterpret_cast<void*>(p.settings_methods), 0, 0x50);
    *reinterpret_cast<uint64_t*>(p.settings_methods + language::kApplySlot) = s.base + language::kApplySettingsEntry;
    *reinterpret_cast<uint64_t*>(p.settings_methods + language::kRecordSlot) = s.base +
                                                                               language::kSettingsRecordAccessor;
    p.settings = s.heap_alloc(language::kSettingsObjectBytes);
    *reinterpret_cast<uint64_t*>(p.settings) = p.settings_methods;
    // A pattern instead of zeros, so a zeroed buffer can't pass as a copy of the record: bytes 0,
    // 1 and 2 become 1, 8 and 15.
    for (uint32_t i = 0; i < language::kSettingsRecordBytes; ++i)
        *reinterpret_cast<uint8_t*>(p.settings + language::kSettingsRecord + i) = static_cast<uint8_t>(i * 7 + 1);
    p.settings_holder = s.heap_alloc(0x10);
    *reinterpret_cast<uint64_t*>(p.settings_holder + language::kHolderObject) = p.settings;
    *reinterpret_cast<uint64_t*>(data_address(s, language::Data::SettingsHolder)) = p.settings_holder;
    settings_u32(s, language::kSettingsLanguage) = language::kDefaultLanguage;
    // Written after the pattern, which covers the record from its start, so that the default
    // language survives.
    std::memcpy(reinterpret_cast<void*>(p.settings + language::kSettingsRecord + language::kRecordLanguage),
                &language::kDefaultLanguage, 4);
    // Set apart from the settings object's language, which starts at the default; apply_settings
    // is what brings the two together.
    current_language(s) = 0;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_languages(const std::vector<GameLanguageSpec>& rows) {
    State& s = *state_;
    // Each call makes a new table, with at least one row's space so that an empty list still has
    // an address.
    s.language.language_rows = s.heap_alloc(sizeof(language::LanguageRow) * (rows.empty() ? 1 : rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto& r = *reinterpret_cast<language::LanguageRow*>(language_row(s, static_cast<uint32_t>(i)));
        r.key = rows[i].key;
        r.flags = rows[i].flags;
        // The position in this list is the index into the spec's names; an empty name becomes a
        // null address.
        uint64_t* fields[4] = {&r.names_28, &r.names_30, &r.names_40, &r.names_48};
        for (int n = 0; n < 4; ++n)
            *fields[n] = rows[i].names[n].empty() ? 0 : heap_text(s, rows[i].names[n]);
    }
    *reinterpret_cast<uint64_t*>(data_address(s, language::Data::LanguageRows)) = s.language.language_rows;
    *reinterpret_cast<uint32_t*>(data_address(s, language::Data::LanguageRowCount)) = static_cast<uint32_t>(rows.size());
}

// The rows stay as they are, so a smaller count hides the last ones from language_flags.
void Game::set_language_row_count(uint32_t count) {
    *reinterpret_cast<uint32_t*>(data_address(*state_, language::Data::LanguageRowCount)) = count;
}

void Game::set_current_language(uint32_t key) { standin::current_language(*state_) = key; }
uint32_t Game::current_language() const { return standin::current_language(*state_); }

std::uint8_t Game::language_flags(uint32_t key) const {
    State& s = *state_;
    const uint32_t count = *reinterpret_cast<uint32_t*>(data_address(s, language::Data::LanguageRowCount));
    // Reads the count from the game's data, so set_language_row_count takes effect here. Of two
    // rows with one key, the first answers.
    for (uint32_t i = 0; i < count && s.language.language_rows; ++i) {
        const auto& r = *reinterpret_cast<const language::LanguageRow*>(language_row(s, i));
        if (r.key == key)
            return r.flags;
    }
    return 0;
}

// Bypasses apply_settings: nothing is logged and the current language stays.
void Game::set_settings_language(uint32_t key) { settings_u32(*state_, language::kSettingsLanguage) = key; }
uint32_t Game::settings_language() const { return settings_u32(*state_, language::kSettingsLanguage); }

// Writes a single byte, leaving the bytes around the flag untouched.
void Game::set_settings_busy(bool busy) {
    *reinterpret_cast<uint8_t*>(state_->language.settings + language::kSettingsBusyB) = busy ? 1 : 0;
}

// Hides or restores the published holder; the settings object behind it keeps its contents.
void Game::set_settings_holder(bool present) {
    *reinterpret_cast<uint64_t*>(data_address(*state_, language::Data::SettingsHolder)) =
        present ? state_->language.settings_holder : 0;
}

// Holds the keys in call order, repeats included.
const std::vector<uint32_t>& Game::applied_languages() const { return state_->language.applied_languages; }

void Game::set_code_byte(uint32_t rva, std::uint8_t value) { *at<std::uint8_t>(rva) = value; }

} // namespace standin
