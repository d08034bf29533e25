/*
 * Drives language_switch_step against a simulated game that has a language table, a settings
 * object and code bytes which can be changed. A test sets the wanted name, calls the step with a
 * clock it controls, and then compares the languages applied, the row flags and the exact log
 * lines. A switch takes at least two attempts: one applies the language, and a later one finds the
 * game running in it and finishes. The result of the build check and the link pointers outlive a
 * single test, so the fixture resets them around each one.
 */
#include <algorithm>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel-rt/host/link.h"
#include "ormel/game/world/game_languages.h"
#include "ormel/language/language_switch.h"

namespace ormel::testing_only {
// After this call the build check reports base 0 until set_link_pointer runs again.
void reset_link_pointers();
} // namespace ormel::testing_only

namespace {

using namespace ormel;

// This is the British row. The American one, named "English" in the table, uses kDefault.
constexpr u32 kEnglish = 0x0000E001;
constexpr u32 kFrench = 0x0000F002;
constexpr u32 kGerman = 0x0000D003;
// The code under test turns to this key by itself: its row supplies the flags when the current
// language has no row, and it is applied first when the settings already hold the target.
constexpr u32 kDefault = 0x8659ED8;

class LanguageSwitchTest : public GameWorld {
protected:
    void SetUp() override {
        // The world has to exist before the link is set. The build check is reset last, so the
        // first check of a test reads this world and not an answer kept from an earlier one.
        GameWorld::SetUp();
        set_link_pointer();
        testing_only::reset_language_build_check();
        // Names at 0x28, 0x30, 0x40, 0x48; the one at 0x30 is the row's first name.
        game().set_languages({
            {kDefault, {"English", "american", "en-US", "ENG"}, 0x01},
            {kFrench, {"French", "french", "fr-FR", "FRA"}, 0x03},
            {kGerman, {"German", "german", "de-DE", "DEU"}, 0x02},
            {kEnglish, {"British", "british", "en-GB", "GBR"}, 0x01},
        });
        game().set_current_language(kDefault);
    }
    void TearDown() override {
        // Done while the world still exists, so no kept base address is left over from it for the
        // next test.
        testing_only::reset_language_build_check();
        testing_only::reset_link_pointers();
        GameWorld::TearDown();
    }

    std::vector<std::string> log() { return log_messages(host()); }
    // Compares whole lines, so a changed word in a message gives a count of 0.
    std::size_t count(const std::string& line) {
        const auto l = log();
        return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
    }
    // Attempts every 500 ms from now until the switch finishes or `limit` attempts ran.
    u32 run(LanguageSwitch& r, u32 limit = 1000) {
        u32 n = 0;
        // The default limit lies above the 600 attempts after which the switch gives up, so a
        // switch that never finishes ends the loop with a wrong count instead of hanging the test.
        while (!r.finished && n < limit) {
            language_switch_step(r, now_);
            // Also advances after the last attempt, so on return the clock is 500 ms past it.
            // Tests that call the step directly must add the time themselves.
            now_ += 500;
            ++n;
        }
        return n;
    }
    LanguageSwitch wanting(const char* text) {
        LanguageSwitch r;
        r.wanted = std::string(text);
        return r;
    }

    u64 now_ = 1000;
};

TEST_F(LanguageSwitchTest, TheBuildIsComparedOnceAndKept) {
    testing_only::reset_link_pointers();
    EXPECT_EQ(check_game_build_for_language().base, 0u);
    set_link_pointer();
    // A filled block without the image base yet: unlinked, nothing read from low
    // addresses, and nothing kept.
    ORMEL_LINK.image_base = 0;
    const LanguageBuildCheck early = check_game_build_for_language();
    EXPECT_FALSE(early.matches);
    EXPECT_EQ(early.base, 0u);
    EXPECT_FALSE(find_language_row(0, kFrench).has_value());
    EXPECT_FALSE(current_language_flags(0).has_value());
    // No reset comes before this check, so its success shows that the early answer was not kept.
    ORMEL_LINK.image_base = game().base();
    const LanguageBuildCheck ok = check_game_build_for_language();
    EXPECT_TRUE(ok.matches);
    EXPECT_EQ(ok.base, game().base());

    // The matching answer has been kept by now; without this reset the changed byte below would go
    // unnoticed.
    testing_only::reset_language_build_check();
    game().set_code_byte(0x02217641 + 5, 0x05);
    EXPECT_FALSE(check_game_build_for_language().matches);
    EXPECT_FALSE(check_game_build_for_language().matches);
    game().set_code_byte(0x02217641 + 5, 0x04);
    EXPECT_FALSE(check_game_build_for_language().matches); // kept for the life of the process
    // Three checks after the change, but one log line.
    EXPECT_EQ(count("language: game code differs from the measured build; language switching stays off"), 1u);
}

TEST_F(LanguageSwitchTest, LanguageRowsAndTheCurrentFlags) {
    const u64 base = game().base();
    EXPECT_TRUE(find_language_row(base, kFrench).has_value());
    EXPECT_FALSE(find_language_row(base, 0).has_value());
    EXPECT_FALSE(find_language_row(base, 0x12345).has_value());
    EXPECT_EQ(current_language_flags(base), u8{0x01});
    game().set_current_language(kFrench);
    EXPECT_EQ(current_language_flags(base), u8{0x03});
    // The row has 0x01 and French had 0x03, so the result shows that the flags come from the
    // default's row and not from the language read before.
    game().set_current_language(0x12345); // no row: the default's
    EXPECT_EQ(current_language_flags(base), u8{0x01});

    // Counts that are no power of two, or above 256, make no table.
    for (u32 rows : {3u, 257u, 512u, 0u}) {
        game().set_language_row_count(rows);
        EXPECT_FALSE(find_language_row(base, kDefault).has_value()) << rows;
    }
    // 256 rows is the largest table accepted. The keys run from 0x100 to 0x1FF, so the lookup
    // below asks for the very last row.
    std::vector<standin::GameLanguageSpec> many(256);
    for (u32 i = 0; i < 256; ++i)
        many[i] = {0x100 + i, {"n", "n", "n", "n"}, 0x01};
    game().set_languages(many);
    EXPECT_TRUE(find_language_row(base, 0x1FF).has_value());
    EXPECT_FALSE(current_language_flags(base).has_value()); // the default language has no row now
}

TEST_F(LanguageSwitchTest, SwitchesThenFindsTheGameRunningInIt) {
    // The name is matched without its outer spaces and without regard to case.
    LanguageSwitch r = wanting("  FRENCH ");
    language_switch_step(r, now_);
    EXPECT_EQ(game().applied_languages(), (std::vector<u32>{kFrench}));
    EXPECT_EQ(count("language: switching to French (fr-FR)"), 1u);
    EXPECT_FALSE(r.finished);
    // Not again before 500 ms have passed.
    language_switch_step(r, now_ + 499);
    EXPECT_EQ(game().applied_languages().size(), 1u);
    language_switch_step(r, now_ + 500);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(count("language: the game runs in French (fr-FR)"), 1u);
    // Still one: the second attempt only saw that the game runs in French and did not apply it
    // again.
    EXPECT_EQ(game().applied_languages().size(), 1u);
    EXPECT_EQ(game().current_language(), kFrench);
}

TEST_F(LanguageSwitchTest, AnyOfTheFourNamesMatches) {
    for (const char* name : {"en-GB", "GBR", "british", "British"}) {
        game().set_current_language(kEnglish);
        LanguageSwitch r = wanting(name);
        // The game already runs in the wanted language, so the first attempt finishes and nothing
        // is applied.
        EXPECT_EQ(run(r), 1u) << name;
    }
    EXPECT_EQ(count("language: the game runs in British (en-GB)"), 4u);
    EXPECT_TRUE(game().applied_languages().empty());
}

TEST_F(LanguageSwitchTest, ANameNoRowHasListsTheRows) {
    LanguageSwitch r = wanting(" Klingon");
    EXPECT_EQ(run(r), 1u);
    // The message quotes the name as it was given, with its leading space, and lists each row by
    // its second name in the fixture's table, the one at 0x30.
    EXPECT_EQ(count("language: ` Klingon` is not one of the game's languages (american, french, german, british)"), 1u);
    // A name of spaces matches no row either and ends at the first attempt; it does not count as
    // "nothing wanted".
    LanguageSwitch blank = wanting("   ");
    EXPECT_EQ(run(blank), 1u);
    EXPECT_TRUE(game().applied_languages().empty());
}

TEST_F(LanguageSwitchTest, ARowTheEditionDoesNotOfferGetsItsFlags) {
    LanguageSwitch r = wanting("german");
    language_switch_step(r, now_);
    EXPECT_EQ(count("language: switching to German (de-DE), which this edition doesn't offer by itself"), 1u);
    // The row's 0x02 is joined with the current language's 0x01, which makes 0x03. French starts
    // with 0x03 and so needs no such change.
    EXPECT_EQ(game().language_flags(kGerman), 0x03);
    EXPECT_EQ(game().applied_languages(), (std::vector<u32>{kGerman}));
}

TEST_F(LanguageSwitchTest, ARecordThatHoldsTheTargetGoesThroughTheDefaultFirst) {
    // The settings already hold French while the game still runs in the default language. Only the
    // order of the applied languages is checked, not the attempt in which each one happens.
    game().set_settings_language(kFrench);
    LanguageSwitch r = wanting("french");
    run(r);
    EXPECT_EQ(game().applied_languages(), (std::vector<u32>{kDefault, kFrench}));
    EXPECT_EQ(count("language: the game runs in French (fr-FR)"), 1u);
}

TEST_F(LanguageSwitchTest, BusySettingsAreGivenUpOnAfterSixHundredTries) {
    game().set_settings_busy(true);
    LanguageSwitch r = wanting("french");
    const u64 first = now_;
    EXPECT_EQ(run(r), 600u);
    // Attempt 600 comes 599 steps of 500 ms after the first, so 299500 ms later. The extra 500 is
    // taken off because run moves the clock once more after the last attempt.
    EXPECT_EQ(now_ - 500 - first, 299500u);
    EXPECT_EQ(count("language: the game's settings stayed busy; `ormel.game_language` ignored"), 1u);
    EXPECT_TRUE(game().applied_languages().empty());

    // A missing holder counts the same.
    game().set_settings_busy(false);
    game().set_settings_holder(false);
    LanguageSwitch again = wanting("french");
    EXPECT_EQ(run(again), 600u);
}

// Only the settings object the switch knows is written: its operation table at its
// own address, with the apply and record entries of the measured build.
TEST_F(LanguageSwitchTest, ASettingsObjectOfAnotherShapeIsNeverApplied) {
    // Follows the game's own pointers: the global gives the holder, the word at holder + 8 the
    // settings object, and that object's first word its operation table. Entries 8 and 9 of the
    // table are the apply and record operations.
    const u64 holder = *game().at<u64>(0x0AAD3CE0);
    u64* const settings = reinterpret_cast<u64*>(*reinterpret_cast<u64*>(holder + 8));
    u64* const methods = reinterpret_cast<u64*>(settings[0]);
    std::vector<u64> copy(methods, methods + 10); // the same entries somewhere else
    struct Case {
        const char* name;
        u64* slot;
        u64 value;
    };
    const Case cases[] = {
        {"another operation table", &settings[0], reinterpret_cast<u64>(copy.data())},
        {"another apply operation", &methods[8], methods[8] + 0x10},
        {"another record operation", &methods[9], methods[9] + 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back at the end of each case, so each one differs from the known object in a single
        // word.
        const u64 kept = *c.slot;
        *c.slot = c.value;
        LanguageSwitch r = wanting("french");
        language_switch_step(r, now_);
        EXPECT_EQ(r.tries, 1u); // counted as busy, tried again later
        EXPECT_FALSE(r.finished);
        EXPECT_TRUE(game().applied_languages().empty());
        EXPECT_TRUE(game().calls_named("apply_settings").empty());
        *c.slot = kept;
    }
    // With all three words restored the same call applies French, which shows that the refusals
    // above came from the changed words alone.
    LanguageSwitch r = wanting("french");
    language_switch_step(r, now_);
    EXPECT_EQ(game().applied_languages(), (std::vector<u32>{kFrench}));
}

// Without edition flags for the current language the switch can't tell what to add
// to the target's row: it stops without writing anything.
TEST_F(LanguageSwitchTest, NoCurrentEditionFlagsCantSwitch) {
    // The current language's flags are 0x00, so there is no edition bit to add to French, whose
    // 0x02 must stay as it is.
    game().set_languages({
        {kDefault, {"English", "american", "en-US", "ENG"}, 0x00},
        {kFrench, {"French", "french", "fr-FR", "FRA"}, 0x02},
    });
    LanguageSwitch r = wanting("french");
    language_switch_step(r, now_);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(count("language: can't switch on this game build; `ormel.game_language` ignored"), 1u);
    EXPECT_TRUE(game().applied_languages().empty());
    EXPECT_EQ(game().language_flags(kFrench), 0x02);
}

TEST_F(LanguageSwitchTest, AMissingTableIsGivenUpOnAfterAHundredAndTwentyTries) {
    game().set_language_row_count(0);
    LanguageSwitch r = wanting("french");
    EXPECT_EQ(run(r), 120u);
    EXPECT_EQ(count("language: the game's language table did not show up (another game build?); "
                    "`ormel.game_language` ignored"),
              1u);

    // One counter for both limits: tries spent waiting for the table count towards the settings limit.
    game().set_language_row_count(4);
    game().set_settings_busy(true);
    LanguageSwitch shared = wanting("french");
    game().set_language_row_count(0);
    // 100 attempts stay below the table limit of 120, so the switch is still running when the
    // table comes back.
    run(shared, 100);
    game().set_language_row_count(4);
    // The 100 attempts spent on the table leave 500 of the 600 allowed for busy settings.
    EXPECT_EQ(run(shared), 500u);
    EXPECT_EQ(shared.tries, 600u);
}

TEST_F(LanguageSwitchTest, AnotherBuildIsNeverWritten) {
    game().set_code_byte(0x05073A10, 0x90);
    LanguageSwitch r = wanting("french");
    // A failed build check looks like a table that never shows up, so the switch ends at the limit
    // of 120 and logs both messages.
    EXPECT_EQ(run(r), 120u);
    EXPECT_EQ(count("language: game code differs from the measured build; language switching stays off"), 1u);
    EXPECT_EQ(count("language: the game's language table did not show up (another game build?); "
                    "`ormel.game_language` ignored"),
              1u);
    EXPECT_TRUE(game().applied_languages().empty());
    // 0x03 is the value the fixture gave this row, so the table was not written either.
    EXPECT_EQ(game().language_flags(kFrench), 0x03);
    EXPECT_TRUE(game().calls_named("apply_settings").empty());
}

TEST_F(LanguageSwitchTest, NothingWantedNothingDone) {
    LanguageSwitch r;
    language_switch_step(r, now_);
    EXPECT_FALSE(r.finished);
    // Without a wanted name a call doesn't count as an attempt, so the switch can be stepped
    // without ever reaching a limit.
    EXPECT_EQ(r.tries, 0u);
    EXPECT_TRUE(log().empty());
}

} // namespace
