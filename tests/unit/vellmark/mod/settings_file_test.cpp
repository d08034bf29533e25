// The mod's [mod] settings and its own settings file: the limits of the values, the
// menu key, the one-time move of the old default keys, the key labels and the default
// keys, which never replace a file the mod cannot read.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/ormel/game/fixture.h"
#include "ormel/registrar.h"
#include "vellmark/mod/settings_file.h"

namespace {

using namespace ormel;

// Checks how the mod's settings are read and how its own settings file is migrated and filled in.
// The first tests work on text alone, passing parsed documents, key texts or folder names straight
// to the function under test. The tests on ModSettingsFileOnDisk write the file at kFile, run
// migrate_settings_file or ensure_default_keys, and compare the returned document, the bytes left
// on disk, or both. Two rules run through them: a player's own binding is kept, and a file that
// cannot be read is not rewritten.
constexpr std::string_view kFile = "mods/ormel_vellmark.toml";

// Keeps only the parsed document and drops whatever else the parser returns with it.
ConfigDoc doc_of(std::string_view text) { return parse_config_text(text).doc; }

TEST(ModSettings, ValuesAreKeptWithinTheirLimits) {
    struct Row {
        const char* text;
        u64 max_backup;
        u32 mission_time_pct;
        bool warned;
    };
    // The backup limit is held to 1..3 and the mission time to 25..1000, without a warning when a
    // number is out of range. "7" gives 3 and 25. A negative number lands on the upper limits, so
    // "-2" gives 3 and 1000. "0x10" is read as hexadecimal 16, giving 3 and 25. Text that is no
    // number leaves the defaults of 3 and 100.
    const Row rows[] = {
        {"0", 1, 25, false},      {"1", 1, 25, false},
        {"2", 2, 25, false},      {"3", 3, 25, false},
        {"7", 3, 25, false},      {"-2", 3, 1000, false},
        {"-1", 3, 1000, false},   {"10", 3, 25, false},
        {"24", 3, 25, false},     {"25", 3, 25, false},
        {"26", 3, 26, false},     {"100", 3, 100, false},
        {"999", 3, 999, false},   {"1001", 3, 1000, false},
        {"1000", 3, 1000, false}, {"5000", 3, 1000, false},
        {"0x10", 3, 25, false},   {"ten", 3, 100, true},
        {"-x", 3, 100, true},     {"18446744073709551615", 3, 1000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The same text goes into both settings, which is why a bad one gives two warnings and not
        // one.
        ConfigDoc settings =
            doc_of(format("[mod]\nmax_backup = \"{}\"\nmission_time_pct = \"{}\"\n", row.text, row.text));
        Registrar r("ormel-vellmark", "0.5.8", settings);
        ModSettings s = read_mod_settings(r);
        EXPECT_EQ(s.max_backup, row.max_backup);
        EXPECT_EQ(s.mission_time_pct, row.mission_time_pct);
        EXPECT_EQ(r.warnings.size(), row.warned ? 2u : 0u);
        if (row.warned) {
            // Warnings come in the order the settings are read, with max_backup first.
            EXPECT_EQ(r.warnings[0], format("`mod.max_backup` = {} is not a number; ignored", row.text));
        }
    }
}

TEST(ModSettings, FlagsAndTheirWarnings) {
    ConfigDoc settings = doc_of("[mod]\nhang_out = yes\nquick_test_input = maybe\n");
    Registrar r("ormel-vellmark", "0.5.8", settings);
    ModSettings s = read_mod_settings(r);
    // hang_out is optional, so "not set" can be told apart from "false". quick_test_input is a
    // plain flag, and a bad value leaves it false with a warning.
    EXPECT_EQ(s.hang_out, std::optional<bool>(true));
    EXPECT_FALSE(s.quick_test_input);
    EXPECT_EQ(r.warnings, (std::vector<std::string>{"`mod.quick_test_input` = maybe is not true/false; ignored"}));

    // Missing settings are no mistake: every value takes its default and nothing is warned about.
    ConfigDoc none;
    Registrar empty("ormel-vellmark", "0.5.8", none);
    ModSettings d = read_mod_settings(empty);
    EXPECT_EQ(d.max_backup, 3u);
    EXPECT_EQ(d.mission_time_pct, 100u);
    EXPECT_FALSE(d.hang_out.has_value());
    EXPECT_TRUE(empty.warnings.empty());
}

TEST(ModSettings, MenuKeyForms) {
    struct Row {
        const char* settings;
        std::optional<std::string> key;
    };
    // The text is trimmed, and a blank or "none" in any letter case means no key. "unbound" has no
    // special meaning here and comes back as it was written.
    const Row rows[] = {
        {"", std::nullopt},
        {"[keys]\nmenu = \" None \"\n", std::nullopt},
        {"[keys]\nmenu = \"NONE\"\n", std::nullopt},
        {"[keys]\nmenu = \"  \"\n", std::nullopt},
        {"[keys]\nmenu = \"unbound\"\n", "unbound"},
        {"[keys]\nmenu = \" F6 \"\n", "F6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        ConfigDoc settings = doc_of(row.settings);
        Registrar r("ormel-vellmark", "0.5.8", settings);
        EXPECT_EQ(menu_key_text(r), row.key);
    }
}

TEST(ModSettingsFile, KeyLabels) {
    struct Row {
        const char* value; // null: no such key
        const char* label;
    };
    // The fallback "O" is used only when the key is absent, while an empty text or "none" gives
    // "no key". Numpad names match in any letter case with either prefix, so "NumAdd" becomes "Num
    // +". Names that are not numpad keys, such as "num" and "num12", stay as written, and of a
    // list only the first binding is shown.
    const Row rows[] = {
        {nullptr, "O"},       {"numpad5", "Num 5"},         {"NumAdd", "Num +"},  {"num", "num"},
        {"Numpad", "Numpad"}, {"numpaddivide", "Num /"},    {"NumStar", "Num *"}, {"numminus", "Num -"},
        {"numdot", "Num ."},  {"NumDecimal", "Num ."},      {"F6, Ctrl+M", "F6"}, {"", "no key"},
        {" none ", "no key"}, {"Ctrl+Alt+O", "Ctrl+Alt+O"}, {"num12", "num12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(absent)");
        // An absent key still passes a document, only an empty one. Passing null instead would
        // mean that there is no file.
        ConfigDoc file = row.value ? doc_of(format("[keys]\nostrel_scan = \"{}\"\n", row.value)) : ConfigDoc{};
        EXPECT_EQ(key_binding_label(ConfigDoc{}, &file, "ostrel_scan", "O"), row.label);
    }
    // Without a file the framework's settings name the key; a file hides them.
    ConfigDoc settings = doc_of("[keys]\nostrel_scan = numpad7\n");
    EXPECT_EQ(key_binding_label(settings, nullptr, "ostrel_scan", "O"), "Num 7");
    ConfigDoc file;
    EXPECT_EQ(key_binding_label(settings, &file, "ostrel_scan", "O"), "O");
}

TEST(ModSettingsFile, KeyTextMoved) {
    using Moved = std::optional<std::vector<KeyBinding>>;
    const KeyBinding o{0, 0, 0, key::O};
    // The first text is the binding already loaded, the second the one in the file. An empty
    // optional means there is nothing to move.
    EXPECT_EQ(key_text_moved(std::nullopt, "O"), Moved());
    EXPECT_EQ(key_text_moved("alt+o", std::nullopt), Moved());
    // Spaces and letter case do not count as a difference.
    EXPECT_EQ(key_text_moved(" Alt+O ", "alt+o"), Moved());
    EXPECT_EQ(key_text_moved("alt+o", " O "), Moved(std::vector<KeyBinding>{o}));
    // A move to "none" gives an empty list, which differs from no move: the action ends up with no
    // binding.
    EXPECT_EQ(key_text_moved("alt+o", "none"), Moved(std::vector<KeyBinding>{}));
    // A text that does not parse as a binding causes no move, so the loaded key stays.
    EXPECT_EQ(key_text_moved("alt+o", "Hyper+O"), Moved());
}

TEST(ModSettingsFile, CandidateFolders) {
    using V = std::vector<std::u16string>;
    EXPECT_EQ(settings_file_candidates(u""), V{});
    // Trailing separators of both kinds are stripped, and when nothing is left there is no folder
    // to try.
    EXPECT_EQ(settings_file_candidates(u"\\/"), V{});
    EXPECT_EQ(settings_file_candidates(u"C:\\Games\\OpenWorld\\"), V{u"C:\\Games\\OpenWorld"});
    // A folder whose name starts with ".ormel-rt-" is followed by its parent. The folder itself
    // stays first, and that order decides which file becomes the document.
    EXPECT_EQ(settings_file_candidates(u"C:\\Games\\.ormel-rt-4f2a\\/"),
              (V{u"C:\\Games\\.ormel-rt-4f2a", u"C:\\Games"}));
    // The prefix matches in any letter case and needs nothing after its last dash. Without that
    // dash, as in the next case, the folder counts as an ordinary one.
    EXPECT_EQ(settings_file_candidates(u"C:/Games/.ORMEL-RT-"), (V{u"C:/Games/.ORMEL-RT-", u"C:/Games"}));
    EXPECT_EQ(settings_file_candidates(u"C:\\Games\\.ormel-rt"), V{u"C:\\Games\\.ormel-rt"});
    EXPECT_EQ(settings_file_candidates(u"\\.ormel-rt-1"), V{u"\\.ormel-rt-1"}); // no parent text
}

class ModSettingsFileOnDisk : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Writing a file creates the mods folder, which the default keys need: they are not
        // written where that folder is missing.
        host().write_game_file("mods/.keep", "");
    }
    std::optional<ConfigDoc> migrate() { return migrate_settings_file(standin::kGameFolder); }
    std::string file() { return host().read_game_file(kFile); }
    // Gives a missing document and a missing key different texts, so a failed comparison shows
    // which of the two happened.
    static std::string value(const std::optional<ConfigDoc>& doc, std::string_view key) {
        if (!doc)
            return "(no doc)";
        auto v = config_get(doc->entries, key);
        return v ? std::string(*v) : "(absent)";
    }
};

TEST_F(ModSettingsFileOnDisk, OldDefaultsMoveOnceAndTheVersionIsWritten) {
    // One key of each sort: an old default, a binding of the player's own, and a key that already
    // has the new default.
    host().write_game_file(kFile, "[keys]\nostrel_scan = alt+o\nostrel_backup = \"Ctrl+Alt+I\"\nostrel_dismiss = U\n");
    std::optional<ConfigDoc> doc = migrate();
    EXPECT_EQ(value(doc, "keys.ostrel_scan"), "O");
    EXPECT_EQ(value(doc, "keys.ostrel_backup"), "Ctrl+Alt+I"); // a user's own binding stays
    EXPECT_EQ(value(doc, "keys.ostrel_dismiss"), "U");
    EXPECT_EQ(value(doc, "mod.keys_version"), "1");
    const std::string written = file();
    // Parses the bytes on disk again, since the returned document alone would not prove that the
    // file was written.
    EXPECT_EQ(value(doc_of(written), "keys.ostrel_scan"), "O");
    EXPECT_EQ(value(doc_of(written), "mod.keys_version"), "1");
    // Once moved, the file is left alone.
    EXPECT_EQ(value(migrate(), "keys.ostrel_scan"), "O");
    EXPECT_EQ(file(), written);
}

TEST_F(ModSettingsFileOnDisk, TheVersionDecidesWhetherToMoveAgain) {
    struct Row {
        const char* version;
        bool migrated;
    };
    // A version of 1 or more means the move was done, and a plus sign or spaces around the number
    // are accepted. Everything else counts as not yet moved, including "4294967296", which is one
    // more than 32 bits can hold.
    for (const Row& row : {Row{"2", false}, Row{"+7", false}, Row{" 1 ", false}, Row{"0", true}, Row{"x", true},
                           Row{"+", true}, Row{"-1", true}, Row{"4294967296", true}, Row{"", true}}) {
        SCOPED_TRACE(row.version);
        const std::string text = format("[keys]\nostrel_scan = \"Alt+O\"\n[mod]\nkeys_version = \"{}\"\n", row.version);
        host().write_game_file(kFile, text);
        std::optional<ConfigDoc> doc = migrate();
        EXPECT_EQ(value(doc, "keys.ostrel_scan"), row.migrated ? "O" : "Alt+O");
        if (row.migrated) {
            EXPECT_EQ(value(doc_of(file()), "mod.keys_version"), "1");
        } else {
            // Compares the raw text, so even a rewrite with the same values would fail here.
            EXPECT_EQ(file(), text);
        }
    }
}

TEST_F(ModSettingsFileOnDisk, AFailedWriteStillUsesTheMigratedText) {
    host().write_game_file(kFile, "[keys]\nostrel_scan = alt+o\n");
    host().fail_writes(true);
    std::optional<ConfigDoc> doc = migrate();
    host().fail_writes(false);
    EXPECT_EQ(value(doc, "keys.ostrel_scan"), "O");
    // The returned document carries the version although the file on disk does not, so a later
    // start finds the old text and moves it again.
    EXPECT_EQ(value(doc, "mod.keys_version"), "1");
    std::vector<std::string> log = log_messages(host());
    EXPECT_NE(
        std::find(log.begin(), log.end(), "vellmark: could not write C:\\Games\\OpenWorld\\mods\\ormel_vellmark.toml"),
        log.end());
}

TEST_F(ModSettingsFileOnDisk, AMissingUnreadableOrForeignFileGivesNoDocument) {
    EXPECT_FALSE(migrate().has_value());
    // One byte over the cap is enough for the file to be refused.
    host().write_game_file(kFile, std::string(kModSettingsFileCap + 1, '#'));
    EXPECT_FALSE(migrate().has_value());
    // The byte 0xFF cannot occur in UTF-8, so this file does not count as readable text.
    host().write_game_file(kFile, "[keys]\nostrel_scan = \"\xff\"\n");
    EXPECT_FALSE(migrate().has_value());
    EXPECT_EQ(file(), "[keys]\nostrel_scan = \"\xff\"\n");
}

TEST_F(ModSettingsFileOnDisk, AWorkFolderMigratesItsParentToo) {
    host().set_module_file_name(u"C:\\Games\\OpenWorld\\.ormel-rt-77\\Game.exe");
    // Each file holds a different key, so the result shows which of them became the document.
    host().write_game_file(".ormel-rt-77/mods/ormel_vellmark.toml", "[keys]\nostrel_backup = alt+i\n");
    host().write_game_file(kFile, "[keys]\nostrel_scan = alt+o\n");
    std::optional<ConfigDoc> doc = migrate_settings_file(game_directory());
    // The work folder's own file is the document; both files are migrated.
    EXPECT_EQ(value(doc, "keys.ostrel_backup"), "I");
    // The two files are not merged: the parent's key is missing from the document although its
    // file was migrated too.
    EXPECT_EQ(value(doc, "keys.ostrel_scan"), "(absent)");
    EXPECT_EQ(value(doc_of(file()), "keys.ostrel_scan"), "O");
    EXPECT_EQ(value(doc_of(file()), "mod.keys_version"), "1");
}

TEST_F(ModSettingsFileOnDisk, DefaultKeysAreAddedWhenMissing) {
    ensure_default_keys(standin::kGameFolder);
    ConfigDoc made = doc_of(file());
    EXPECT_EQ(value(made, "keys.ostrel_scan"), "O");
    EXPECT_EQ(value(made, "keys.ostrel_backup"), "I");
    EXPECT_EQ(value(made, "keys.ostrel_dismiss"), "U");

    host().write_game_file(kFile, "[keys]\nostrel_scan = P\n[mod]\nmax_backup = 2\n");
    // Only the missing keys are added. The player's P and the [mod] section must come through the
    // rewrite.
    ensure_default_keys(standin::kGameFolder);
    ConfigDoc added = doc_of(file());
    EXPECT_EQ(value(added, "keys.ostrel_scan"), "P");
    EXPECT_EQ(value(added, "keys.ostrel_dismiss"), "U");
    EXPECT_EQ(value(added, "mod.max_backup"), "2");

    // Nothing to add: the file is not written.
    const std::string full = file();
    ensure_default_keys(standin::kGameFolder);
    EXPECT_EQ(file(), full);
}

TEST_F(ModSettingsFileOnDisk, AFileTheModCannotReadIsLeftByteForByte) {
    // The header's 7 bytes come on top of a full cap of '#', so the text is 7 bytes too long.
    const std::string oversized = "[keys]\n" + std::string(kModSettingsFileCap, '#');
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one, so the text is invalid.
    const std::string foreign = "[keys]\nostrel_scan = \"\xc3\x28\"\n";
    for (const std::string& bytes : {oversized, foreign}) {
        host().write_game_file(kFile, bytes);
        // Taking an unreadable file for an empty one would replace the player's text with the
        // defaults.
        ensure_default_keys(standin::kGameFolder);
        EXPECT_EQ(file(), bytes);
    }
}

TEST_F(ModSettingsFileOnDisk, NoModsFolderNoFile) {
    // With this folder the file would belong in mods\mods, which does not exist and must not be
    // created.
    ensure_default_keys(u"C:\\Games\\OpenWorld\\mods\\");
    EXPECT_FALSE(host().game_file_exists("mods/mods/ormel_vellmark.toml"));
    // An empty folder name gives no candidates, so the call has to return without doing anything.
    ensure_default_keys(u"");
}

} // namespace
