/*
 * Switches the game to the wanted language in small steps that are meant to be repeated.
 * language_switch_step limits the pace, lists the rows of the game's language table and matches
 * the wanted name; switch_to then hands the game a changed copy of its settings record. The
 * LanguageSwitch record carries the state between steps: next_try spaces the attempts, tries
 * counts failed ones and finished ends the work. Success is not assumed after the call but noted
 * when a later step finds the current key equal to the target.
 */
#include "ormel/language/language_switch.h"

#include <array>
#include <vector>

#include "ormel-rt/text/config.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/language.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/memory.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/game_languages.h"

namespace ormel {

namespace gb = game_build;

namespace {

using ApplySettingsFn = void(ORMEL_MSABI*)(u64 settings, u8* record);

constexpr std::string_view kTableReason = "the game's language table did not show up (another game build?)";
constexpr std::string_view kBusyReason = "the game's settings stayed busy";


struct GameLanguage {
    u64 row = 0;
    u32 key = 0;
    u8 flags = 0;
    // The row's flags share at least one bit with the game's current flags.
    bool offered = false;
    std::array<std::string, 4> names; // in the order they are compared
};

// The printable ASCII bytes from the pointer on, at most 64; empty for a pointer
// that is not usable.
std::string row_name(u64 pointer) {
    std::string name;
    if (!game_user_pointer_ok(pointer))
        return name;
    for (u32 i = 0; i < gb::kLanguageNameBytes; ++i) {
        const u8 c = game_read<u8>(pointer + i);
        if (c < 0x20 || c > 0x7E)
            break;
        name.push_back(static_cast<char>(c));
    }
    return name;
}

std::vector<GameLanguage> collect_languages(const LanguageTable& table, u8 current_flags) {
    std::vector<GameLanguage> out;
    for (u32 i = 0; i < table.count; ++i) {
        GameLanguage l;
        l.row = table.rows + gb::kLanguageRowBytes * i;
        l.key = game_read<u32>(l.row + gb::kLanguageRowKeyField);
        // Rows without a key are left out, so the target given to switch_to never has key 0.
        if (l.key == 0)
            continue;
        for (usize n = 0; n < l.names.size(); ++n)
            l.names[n] = row_name(game_read<u64>(l.row + gb::kLanguageRowNameFields[n]));
        l.flags = game_read<u8>(l.row + gb::kLanguageRowFlagsField);
        l.offered = (l.flags & current_flags) != 0;
        out.push_back(std::move(l));
    }
    return out;
}

// The settings object when it is the one the switch knows and it is idle.
u64 idle_settings_object(u64 base) {
    const u64 holder = game_read<u64>(base + gb::kSettingsHolderPointer);
    if (!game_user_pointer_ok(holder) || holder % 8 != 0)
        return 0;
    const u64 settings = game_read<u64>(holder + gb::kSettingsHolderObjectField);
    if (!game_user_pointer_ok(settings) || settings % 8 != 0)
        return 0;
    const u64 methods = game_read<u64>(settings);
    // kSettingsApply is later called by its address with this object, so the method table and both
    // slots must be exactly the known ones; otherwise a foreign object would be handed to that
    // function.
    if (methods != base + gb::kSettingsMethods ||
        game_read<u64>(methods + gb::kSettingsApplySlot) != base + gb::kSettingsApply ||
        game_read<u64>(methods + gb::kSettingsRecordSlot) != base + gb::kSettingsRecordOf)
        return 0;
    if (game_read<u32>(settings + gb::kSettingsLanguageField) == 0)
        return 0;
    for (u64 busy : gb::kSettingsBusyFields)
        if (game_read<u8>(settings + busy) != 0)
            return 0;
    return settings;
}

void cannot_switch(LanguageSwitch& record) {
    log_line("language: can't switch on this game build; `ormel.game_language` ignored");
    record.finished = true;
}

void switch_to(LanguageSwitch& record, u64 base, const GameLanguage& target) {
    const std::string& n2 = target.names[1];
    const std::string& n3 = target.names[2];
    const u32 current = game_read<u32>(base + gb::kCurrentLanguageKey);
    // Reached on a later step once the game has taken the language, or at once when it already
    // runs in it.
    if (current != 0 && current == target.key) {
        log_fmt("language: the game runs in {} ({})", n2, n3);
        record.finished = true;
        return;
    }
    // The build check passed before the table was read (its answer is kept for the run).
    if (!find_language_row(base, target.key))
        return cannot_switch(record);
    const u64 settings = idle_settings_object(base);
    // A busy object is worth another try, unlike the cannot_switch cases, which end the work at
    // once.
    if (!settings)
        return count_until_give_up(record, gb::kLanguageSettingsTries, kBusyReason);
    const std::optional<u8> flags = current_language_flags(base);
    if (!flags)
        return cannot_switch(record);
    // Missing bits are added and the others kept: row flags 0x01 with current flags 0x03 become
    // 0x03, while 0x05 with 0x01 needs no write.
    const u8 row_flags = game_read<u8>(target.row + gb::kLanguageRowFlagsField);
    if ((row_flags & *flags) != *flags)
        game_write<u8>(target.row + gb::kLanguageRowFlagsField, row_flags | *flags);

    u8* buffer = static_cast<u8*>(mem_alloc(gb::kSettingsRecordBuffer, 16));
    // Bytes that the copy below doesn't fill are zero, not leftover heap data.
    __builtin_memset(buffer, 0, gb::kSettingsRecordBuffer);
    __builtin_memcpy(buffer, reinterpret_cast<const void*>(settings + gb::kSettingsRecordField),
                     gb::kSettingsRecordBytes);
    // A record that already holds the target is sent through the default first, so
    // the game sees a change.
    const bool already = game_read<u32>(settings + gb::kSettingsLanguageField) == target.key;
    // When the default is sent, `finished` stays unset, so a later step can send the target
    // itself.
    const u32 key = already ? gb::kDefaultLanguageKey : target.key;
    __builtin_memcpy(buffer + gb::kSettingsRecordLanguageField, &key, 4);
    game_function<ApplySettingsFn>(gb::kSettingsApply)(settings, buffer);
    mem_free(buffer, 16);
    log_fmt("language: switching to {} ({}){}", n2, n3,
            target.offered ? std::string_view() : std::string_view(", which this edition doesn't offer by itself"));
}

} // namespace

// Both reasons share one counter, so tries spent waiting for the table also count against the
// settings limit. With a limit of 3, the third call logs and finishes.
void count_until_give_up(LanguageSwitch& record, u32 limit, std::string_view reason) {
    ++record.tries;
    if (record.tries >= limit) {
        log_fmt("language: {}; `ormel.game_language` ignored", reason);
        record.finished = true;
    }
}

void language_switch_step(LanguageSwitch& record, u64 now) {
    if (!record.wanted || record.finished || now < record.next_try)
        return;
    // Set before the work, so a failed attempt has to wait as well.
    record.next_try = now + gb::kLanguageAttemptMs;
    const LanguageBuildCheck build = check_game_build_for_language();
    // On a build that doesn't match, the table isn't read, and the attempt counts like one where
    // the table isn't there yet.
    const std::optional<LanguageTable> table = build.matches ? game_language_table(build.base) : std::nullopt;
    if (!table)
        return count_until_give_up(record, gb::kLanguageTableTries, kTableReason);
    const std::vector<GameLanguage> languages = collect_languages(*table,
                                                                  current_language_flags(build.base).value_or(0));
    if (languages.empty())
        return count_until_give_up(record, gb::kLanguageTableTries, kTableReason);

    const std::string_view wanted = trim_white_space(*record.wanted);
    const GameLanguage* match = nullptr;
    for (const GameLanguage& l : languages) {
        // An unusable name pointer gives an empty name, so an empty wish must be kept from
        // matching it. The first matching row in table order wins.
        for (const std::string& name : l.names)
            if (!wanted.empty() && eq_ignore_ascii_case(name, wanted))
                match = &l;
        if (match)
            break;
    }
    if (!match) {
        std::string names;
        for (const GameLanguage& l : languages) {
            if (!names.empty())
                names += ", ";
            names += l.names[0];
        }
        log_fmt("language: `{}` is not one of the game's languages ({})", *record.wanted, names);
        record.finished = true;
        return;
    }
    // `match` points into `languages`, which lives until this call has returned.
    switch_to(record, build.base, *match);
}

} // namespace ormel
