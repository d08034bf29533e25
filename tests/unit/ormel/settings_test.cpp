/*
 * Feeds small config texts to the framework's settings reader and compares the typed values, the
 * merged entries and the exact warnings. The embedded text is read first and the optional
 * ormel.toml after it, so the later value wins. Saved settings are added in a second step by
 * take_saved_settings, which accepts fewer sections. Bad input never stops the reading in these
 * cases: it ends up as a warning in the result. The last test covers the choice of the interface
 * language.
 */
#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/language/i18n.h"
#include "ormel/settings.h"

namespace {

using namespace ormel;

TEST(FrameworkSettings, SourcesOverridesAndWarnings) {
    struct Case {
        const char* embedded;
        // nullopt stands for having no ormel.toml, which gives no warning.
        std::optional<std::string> ormel_toml;
        std::vector<std::string> warnings;
    };
    // Warnings must match in text and order. In the third case the unknown section comes first,
    // ahead of the [speech] values written above it, and is named once although it appears twice.
    // In the last case each source reports its own error with its own line number, so a broken
    // first source doesn't keep the second from being read.
    const Case cases[] = {
        {"[ormel]\nenabled = false\n", std::string("[ormel]\nenabled = true\n"), {}},
        {"[ormel]\npad_menu_hold_ms = 5001\nmodel_wait_ms = 60001\nbogus = 1\n",
         std::nullopt,
         {"bad value for `ormel.pad_menu_hold_ms`: 5001", "bad value for `ormel.model_wait_ms`: 60001",
          "unknown setting `ormel.bogus`"}},
        {"[speech]\ndistance = 1.5\nvolume = 3\n[mods]\nx = 1\n[mods]\ny = 2\n",
         std::nullopt,
         {"unknown section `[mods]` (known: [ormel], [keys], [mod], [speech])", "bad value for `speech.distance`: 1.5",
          "unknown setting `speech.volume`"}},
        {"[ormel]\npad_menu_chord = \"LB+LT\"\n",
         std::nullopt,
         {"bad value for `ormel.pad_menu_chord`: LB+LT (triggers (LT / RT) can't be in a chord)"}},
        {"a = \"x\n",
         std::string("[broken\n"),
         {"embedded config line 1: string without a closing `\"`", "ormel.toml line 1: section header without `]`"}},
    };
    for (const Case& c : cases) {
        RuntimeSettings s = read_framework_settings(c.embedded, c.ormel_toml);
        EXPECT_EQ(s.warnings, c.warnings) << c.embedded;
    }
    RuntimeSettings first = read_framework_settings(cases[0].embedded, cases[0].ormel_toml);
    EXPECT_TRUE(first.enabled); // the later source wins
}

TEST(FrameworkSettings, TypedValuesAndTheirLimits) {
    // The values sit on the edges or are written loosely: 5000 is the last hold time accepted
    // (5001 is refused above), 0 is a valid wait, 0x10 is 16, and blanks and case are ignored in
    // "Subtitles " and AUTO.
    RuntimeSettings s = read_framework_settings(
        "[ormel]\npad_menu_hold_ms = 5000\nmodel_wait_ms = 0\nprofile_ms = 0x10\ngame_language = AUTO\n"
        "pad_menu_chord = \"LB + RB\"\n[speech]\nmode = \"Subtitles \"\nsize = 2\nsecs = 30\n",
        std::nullopt);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_EQ(s.pad_menu_hold_ms, 5000u);
    EXPECT_EQ(s.model_wait_ms, 0u);
    EXPECT_EQ(s.profile_ms, 16u);
    // "auto" isn't kept as a language code. It reads as no language set.
    EXPECT_EQ(s.game_language, std::nullopt);
    // The chord is one mask with the bits of both buttons.
    EXPECT_EQ(s.pad_menu_chord, 0x0300);
    EXPECT_EQ(s.speech_mode, 2);
    EXPECT_EQ(s.speech_size, 2.0f);
    RuntimeSettings g = read_framework_settings("[ormel]\ngame_language = \" fr \"\n", std::nullopt);
    EXPECT_EQ(g.game_language, std::optional<std::string>("fr"));
    // Section names are lower-cased: [Mod] is [mod].
    RuntimeSettings m = read_framework_settings("[Mod]\nx = 1\n", std::nullopt);
    EXPECT_TRUE(m.warnings.empty());
}

TEST(FrameworkSettings, SavedSettingsTakeOnlyModAndKeys) {
    RuntimeSettings s = read_framework_settings("[mod]\nmax_backup = 1\n", std::nullopt);
    // The [mod...] sections count at any depth, so four values are taken: mod.menu.style,
    // mod.max_backup, keys.menu and mod.menu.deep.z. The value under [ormel] is left out and its
    // section is warned about.
    take_saved_settings(s, std::string("[ormel]\nenabled = false\n[mod.menu]\nstyle = \"x\"\n[mod]\nmax_backup = 2\n"
                                       "[keys]\nmenu = \"F9\"\n[mod.menu.deep]\nz = 1\n"));
    EXPECT_EQ(s.warnings, (std::vector<std::string>{
                              "settings.toml: section `[ormel]` ignored (only [mod...] and [keys] are read there)"}));
    EXPECT_EQ(s.saved_settings_taken, 4u);
    // Both values are in the merged entries. The lookup answers the later one, so the saved 2
    // beats the embedded 1.
    EXPECT_EQ(config_get(s.merged.entries, "mod.max_backup"), std::optional<std::string_view>("2"));
    EXPECT_EQ(config_get(s.merged.entries, "mod.menu.style"), std::optional<std::string_view>("x"));
    EXPECT_EQ(config_get(s.merged.entries, "mod.menu.deep.z"), std::optional<std::string_view>("1"));
    EXPECT_EQ(config_get(s.merged.entries, "ormel.enabled"), std::nullopt);

    // Sections in the order they first appear, each key once at its first place with
    // its last value, behind the other sources.
    RuntimeSettings again = read_framework_settings("[mod]\nmax_backup = 1\n", std::nullopt);
    // Six values are written but two keys repeat, so four are taken: style ends as y and
    // max_backup as 4.
    take_saved_settings(again, std::string("[mod.menu]\nstyle = x\n[mod]\nmax_backup = 2\n[keys]\nmenu = F9\n"
                                           "[mod.menu]\nsize = 3\nstyle = y\n[mod]\nmax_backup = 4\n"));
    // The embedded max_backup = 1 stays in front. Saved values are appended behind it instead of
    // replacing it.
    EXPECT_EQ(again.merged.entries, (std::vector<ConfigEntry>{{"mod.max_backup", "1"},
                                                              {"mod.menu.style", "y"},
                                                              {"mod.menu.size", "3"},
                                                              {"mod.max_backup", "4"},
                                                              {"keys.menu", "F9"}}));
    EXPECT_EQ(again.saved_settings_taken, 4u);
}

TEST(FrameworkSettings, InterfaceLanguage) {
    struct Case {
        const char* setting;
        const char* line;
    };
    // Each line names the language found and the one used for menus, which may differ: Japanese is
    // recognised but its menus are in English. Regional forms map to what is available, so pt_PT
    // gives pt-BR, and de_DE.UTF-8 is read as plain German.
    const Case cases[] = {
        {"", ""},
        {"pt_PT", "language: Portuguese (Brazil) (pt-BR), menus in Portuguese (Brazil)"},
        {"ja", "language: Japanese (ja), menus in English"},
        {"de_DE.UTF-8", "language: German (de), menus in German"},
    };
    for (const Case& c : cases) {
        ConfigDoc doc;
        // The first case leaves the key out of the document altogether, and the answer is then an
        // empty line.
        if (*c.setting)
            config_push(doc, "ormel.language", c.setting);
        EXPECT_EQ(choose_ui_language(doc), c.line) << c.setting;
    }
    // The chosen language outlives the document, so it is set back here to keep the last case's
    // German out of later tests.
    set_ui_language(0);
}

} // namespace
