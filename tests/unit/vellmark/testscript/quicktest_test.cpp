// The developer test script: the command file beside the mod, its lines and words, the
// log lines, the number forms and the commands that write the mod's state.
#include <cmath>
#include <limits>

#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/windows/win32.h"
#include "standin/game/image/game_imports.h"
#include "vellmark/controls/controls.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/testscript/commands.h"
#include "vellmark/testscript/number_forms.h"
#include "vellmark/testscript/quicktest.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace {

using namespace ormel;

constexpr const char* kFile = "mods/ormel_vellmark.quicktest";

TEST(QuicktestNumbers, EachFormsEdges) {
    // A nullopt column means that this width refuses the word: 256 is refused as u8 but read as
    // 256 by the two wider forms. One leading plus and leading zeros are accepted; a lone sign, a
    // minus, separators and trailing letters are not.
    struct Row {
        const char* word;
        std::optional<u64> u8_value, u32_value, u64_value;
    };
    const Row unsigned_rows[] = {
        {"0", 0, 0, 0},
        {"+7", 7, 7, 7},
        {"255", 255, 255, 255},
        {"256", std::nullopt, 256, 256},
        {"4294967295", std::nullopt, 4294967295u, 4294967295u},
        {"4294967296", std::nullopt, std::nullopt, 4294967296u},
        {"18446744073709551615", std::nullopt, std::nullopt, 18446744073709551615u},
        {"18446744073709551616", std::nullopt, std::nullopt, std::nullopt},
        {"007", 7, 7, 7},
        {"+", std::nullopt, std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt, std::nullopt},
        {"1_000", std::nullopt, std::nullopt, std::nullopt},
        {"1,000", std::nullopt, std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"\xef\xbc\x91", std::nullopt, std::nullopt, std::nullopt}, // a full-width digit one
    };
    for (const Row& r : unsigned_rows) {
        SCOPED_TRACE(r.word);
        // Brings the narrower optionals to optional<u64> so that one column type serves all three
        // widths; an empty optional stays empty and is not turned into 0.
        auto widen = [](auto v) { return v ? std::optional<u64>(*v) : std::nullopt; };
        EXPECT_EQ(widen(parse_u8(r.word)), r.u8_value);
        EXPECT_EQ(widen(parse_u32(r.word)), r.u32_value);
        EXPECT_EQ(parse_u64(r.word), r.u64_value);
    }

    // The negative side reaches one further than the positive: -2147483648 is read, while
    // 2147483648 and -2147483649 are both out of range. Exponents belong to the float form, so 1e3
    // is refused here.
    const std::pair<const char*, std::optional<i32>> signed_rows[] = {
        {"-250", -250},
        {"+3", 3},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", std::numeric_limits<i32>::min()},
        {"-2147483649", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& [word, value] : signed_rows) {
        SCOPED_TRACE(word);
        EXPECT_EQ(parse_i32(word), value);
    }

    // Order matters in the hex form: lower-case 0x prefixes come off first, even repeated ones,
    // and a plus may follow them. So 0x+ab is 0xAB, but +0x10 fails because the x is then met as a
    // digit. The u16 limit is on the value and not on the number of digits: the 13 digits of
    // 000000000ffff still give 0xFFFF.
    const struct {
        const char* word;
        std::optional<u32> u16_value, u32_value;
    } hex_rows[] = {
        {"0x1000", 0x1000, 0x1000},
        {"1000", 0x1000, 0x1000},
        {"0x0xFfFf", 0xFFFF, 0xFFFF},
        {"+ab", 0xAB, 0xAB},
        {"0x+ab", 0xAB, 0xAB},
        {"0x10000", std::nullopt, 0x10000},
        {"000000000ffff", 0xFFFF, 0xFFFF},
        {"0xffffffff", std::nullopt, 0xFFFFFFFF},
        {"0x100000000", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},
        {"0X10", std::nullopt, std::nullopt},
        {"+0x10", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"0xg", std::nullopt, std::nullopt},
    };
    for (const auto& r : hex_rows) {
        SCOPED_TRACE(r.word);
        // A u16 result is widened before the comparison, since the table keeps both hex columns as
        // u32.
        std::optional<u16> h16 = parse_hex_u16(r.word);
        EXPECT_EQ(h16 ? std::optional<u32>(*h16) : std::nullopt, r.u16_value);
        EXPECT_EQ(parse_hex_u32(r.word), r.u32_value);
    }

    // Digits may be missing on one side of the point but not on both, and an exponent needs
    // digits. A value too large for a float, such as 1e39, is refused and does not become
    // infinity; the words inf and nan are refused as well, so a parsed number is finite in these
    // cases.
    const std::pair<const char*, std::optional<float>> float_rows[] = {
        {"10", 10.0f},          {"-2.5", -2.5f},        {"+.5", 0.5f},         {"3.", 3.0f},
        {"1e3", 1000.0f},       {"2.5E-1", 0.25f},      {"-0", -0.0f},         {"3.4e38", 3.4e38f},
        {"1e39", std::nullopt}, {"inf", std::nullopt},  {"nan", std::nullopt}, {".", std::nullopt},
        {"1e", std::nullopt},   {"0x10", std::nullopt}, {"1,5", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [word, value] : float_rows) {
        SCOPED_TRACE(word);
        EXPECT_EQ(parse_f32(word), value);
    }
}

// Fixture for the tests that run whole files. It owns a fresh shared state for each test and
// offers run_file and run_script, which turn one run into the list of the mod's log lines.
class Quicktest : public GamePlayWorld {
protected:
    // The base world comes first because the later steps use its host and clock. The save counter
    // is cleared last, so that a test counts just the saves made by its own lines.
    void SetUp() override {
        GamePlayWorld::SetUp();
        standin::GameImports::install(); // the file is deleted through the game's import
        standin::link_game_image(ORMEL_LINK);
        set_link_pointer();
        testing_only::reset_win32_cells();
        state_ = SharedModState::create();
        advance(5 * 3600 * 1000); // hours after boot, as the real clock is
        testing_only::reset_mod_state_saves();
    }
    // These settings are reached through free functions and not through state_, so a held button,
    // a prompt style or a test drive flag would otherwise carry over into the next test. The state
    // is dropped while the base world still exists.
    void TearDown() override {
        testing_only::reset_pad_cells();
        set_prompt_style_setting(PromptStyleSetting::Auto);
        set_test_drive(false);
        state_.reset();
        GamePlayWorld::TearDown();
    }

    // The state between runs: nothing else borrows it then, so the borrow is released at once.
    ModState& s() {
        auto b = state_->cell().borrow();
        return *b;
    }

    // Writes the command file and runs one second's script; answers the script's log lines.
    std::vector<std::string> run_file(std::string_view bytes) {
        host().write_game_file(kFile, bytes);
        return run_script();
    }
    // Runs the script without writing a file first, which lets a test see what a second run does
    // with a file that stayed on disk or was deleted.
    std::vector<std::string> run_script() {
        // Lines of earlier runs are dropped here, so the result holds this run alone.
        host().clear_debug();
        run_quicktest_script(CallCtx{context(), now()}, *state_);
        // Checked after each run of each test: a command that kept its borrow of the state would
        // fail here, whatever it logged.
        EXPECT_FALSE(state_->cell().is_borrowed());
        std::vector<std::string> lines;
        // Keeps the mod's own lines in the order they were logged and leaves out messages of other
        // origin, so that tests can compare whole lists or take back() as the last outcome.
        for (std::string& m : log_messages(host()))
            if (m.rfind("vellmark: ", 0) == 0)
                lines.push_back(std::move(m));
        return lines;
    }

    // Optional so that SetUp can create it after the base world and TearDown can destroy it before
    // that world goes.
    std::optional<SharedModState> state_;
};

using Lines = std::vector<std::string>;

// The limit is inclusive: 4096 bytes run, 4097 do not. A refused file is neither logged nor
// deleted, so it is met again on the next run.
TEST_F(Quicktest, TheFileIsRunAndDeletedUpTo4096Bytes) {
    for (usize size : {usize{4096}, usize{4097}}) {
        SCOPED_TRACE(size);
        s().rep = 1;
        std::string bytes = "rep 250\n";
        // Pads the one command with blanks up to the wanted size. The padding forms a blank last
        // line, which adds no log line, so both sizes carry the same command.
        bytes.resize(size, ' ');
        const Lines lines = run_file(bytes);
        if (size == 4096) {
            EXPECT_EQ(lines, Lines{"vellmark: quicktest rep 250"});
            EXPECT_EQ(s().rep, 250u);
            EXPECT_FALSE(host().game_file_exists(kFile));
        } else {
            // Skipped again every second, still on disk.
            EXPECT_EQ(lines, Lines{});
            EXPECT_EQ(run_script(), Lines{});
            EXPECT_EQ(s().rep, 1u);
            EXPECT_TRUE(host().game_file_exists(kFile));
        }
    }
    // An empty file holds no command but is still deleted, and the run after it finds nothing and
    // stays silent.
    host().write_game_file(kFile, "");
    EXPECT_EQ(run_script(), Lines{});
    EXPECT_FALSE(host().game_file_exists(kFile));
    EXPECT_EQ(run_script(), Lines{}); // no file
}

TEST_F(Quicktest, LinesAreSplitTrimmedAndLoggedAsTheyRun) {
    // The log keeps a line's inner spacing as written and drops the blanks around it, while the
    // command sees separate words. In the row with the broken byte, the second word is 3 followed
    // by the replacement character; that is no number, so rep becomes 0 and not 3.
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
        u32 rep; // 77 unchanged
    } rows[] = {
        {"CR LF, blank lines, no final line feed",
         "own\r\n\r\n\r\n  \t \r\ncash",
         {"vellmark: quicktest own", "vellmark: quicktest cash"},
         77},
        {"blanks around and between", "   rep    250  \n", {"vellmark: quicktest rep    250"}, 250},
        {"Unicode white space",
         "\xe3\x80\x80rep\xc2\xa0\xe2\x80\x83"
         "9\xe2\x80\xa8\n",
         {"vellmark: quicktest rep\xc2\xa0\xe2\x80\x83"
          "9"},
         9},
        {"a lone CR inside a line splits words", "rep\r12\n", {"vellmark: quicktest rep\r12"}, 12},
        {"invalid UTF-8 becomes U+FFFD", "rep 3\xff\n", {"vellmark: quicktest rep 3\xef\xbf\xbd"}, 0},
        {"words past the used ones", "rep 4 5 6 7\n", {"vellmark: quicktest rep 4 5 6 7"}, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // 77 is a marker: a row whose file has no rep line must leave it as it is, and a rep line
        // must replace it.
        s().rep = 77;
        EXPECT_EQ(run_file(row.bytes), row.lines);
        EXPECT_EQ(s().rep, row.rep);
    }
}

TEST_F(Quicktest, UnknownWordsAndMissingArgumentsMatchNoRow) {
    // Names match whole words in exact case, so Rep and fundbil are unknown. A command with too
    // few words counts as unknown too: dispatch needs two after its name. A word of the wrong kind
    // is still a match, as sol x shows, and drv off is known with one word although drv 10 is not.
    const struct {
        const char* line;
        bool known;
    } rows[] = {
        {"OWN", false},    {"Rep 5", false},   {"bill", false},       {"fundbil", false},     {"sol", false},
        {"sol x", true},   {"sol 3", true},    {"dispatch 1", false}, {"dispatch 1 2", true}, {"wp 1", false},
        {"drv", false},    {"drv 10", false},  {"drv off", true},     {"drv 10 20", true},    {"pad", false},
        {"bank", false},   {"ftask", false},   {"ftask 1", true},     {"heist_meet", true},   {"morale", true},
        {"helicam", true}, {"fundbill", true}, {"fund", true},        {"favour", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // An unknown line is echoed like the others before the complaint, so it gives two log
        // lines where a known one may give one.
        Lines expected{std::string("vellmark: quicktest ") + row.line};
        if (!row.known)
            expected.push_back("vellmark: quicktest: unknown line");
        Lines got = run_file(row.line);
        // Rows with a log line of their own add it after the line.
        if (row.known && got.size() > 1)
            got.resize(1);
        EXPECT_EQ(got, expected);
    }
}

// Errors stay inside their line: the refused wanted level and the unknown OWN both leave the
// following lines running, which the rep and morale results prove.
TEST_F(Quicktest, AFailingLineLogsItsErrorAndTheNextLinesRun) {
    const Lines lines = run_file("wanted 9\nrep 5\nOWN\nmorale 40\n");
    EXPECT_EQ(lines, (Lines{
                         "vellmark: quicktest wanted 9",
                         "vellmark: quicktest wanted 9: InvalidArgument(\"the highest wanted level is 6\")",
                         "vellmark: quicktest rep 5",
                         "vellmark: quicktest OWN",
                         "vellmark: quicktest: unknown line",
                         "vellmark: quicktest morale 40",
                         "vellmark: morale 40 odds -1 walk-off 5% favour None prompt_up false safe 0 crew 0",
                     }));
    EXPECT_EQ(s().rep, 5u);

    // Without the boss: the error of the row, and the diagnostics that need him end the run.
    game().set_player(nullptr);
    EXPECT_EQ(run_file("wanted 2\nweapons\nrep 6\n"),
              (Lines{"vellmark: quicktest wanted 2", "vellmark: quicktest wanted 2: NotInGame",
                     "vellmark: quicktest weapons"}));
    // The 5 comes from the first file. The run ended at weapons, so rep 6 was not reached.
    EXPECT_EQ(s().rep, 5u);
}

TEST_F(Quicktest, EveryRowRunsWithNoBorrowLeftBehind) {
    // Walks the command table itself, so a row added there is covered without a change here. Four
    // numbers follow each name to satisfy the rows that need arguments, and run_script checks the
    // borrow after each one.
    for (const CommandRow& row : quicktest_commands()) {
        SCOPED_TRACE(std::string(row.name));
        const Lines lines = run_file(std::string(row.name) + " 1 2 3 4");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "vellmark: quicktest " + std::string(row.name) + " 1 2 3 4");
        for (const std::string& l : lines)
            EXPECT_EQ(l.find("unknown line"), l.npos);
    }
}

TEST_F(Quicktest, RowsThatWriteTheStateClampAndFallBack) {
    // Each file runs on the same seeded state, and the check sees what that one line changed.
    // Numbers past a limit are clamped, as align -250 gives -100, while words that cannot be read
    // fall back: align 99999999999 does not fit an i32 and gives 0, and morale x keeps the seeded
    // 33.
    const struct {
        const char* file;
        void (*check)(const ModState&);
    } rows[] = {
        {"dispatch 1 7",
         [](const ModState& m) {
             EXPECT_EQ(m.dispatch_kind, 1);
             EXPECT_EQ(m.dispatch_target, 1);
             EXPECT_FALSE(m.dispatch_lead);
             EXPECT_EQ(m.squad_size, 2u);
         }},
        {"dispatch 9 0 lead",
         [](const ModState& m) {
             // Kind 9 falls back to 0 and is not clamped to the highest kind.
             EXPECT_EQ(m.dispatch_kind, 0);
             EXPECT_EQ(m.dispatch_target, 0);
             EXPECT_TRUE(m.dispatch_lead);
             EXPECT_EQ(m.squad_size, 2u);
         }},
        {"dispatch 3 x solo 25",
         [](const ModState& m) {
             EXPECT_EQ(m.dispatch_kind, 3);
             EXPECT_EQ(m.dispatch_target, 0);
             EXPECT_FALSE(m.dispatch_lead);
             EXPECT_EQ(m.squad_size, 25u);
         }},
        {"align -250", [](const ModState& m) { EXPECT_EQ(m.alignment, -100); }},
        {"align 99999999999", [](const ModState& m) { EXPECT_EQ(m.alignment, 0); }},
        {"align +42", [](const ModState& m) { EXPECT_EQ(m.alignment, 42); }},
        {"rep many", [](const ModState& m) { EXPECT_EQ(m.rep, 0u); }},
        {"morale 250", [](const ModState& m) { EXPECT_EQ(m.morale, 100); }},
        {"morale x", [](const ModState& m) { EXPECT_EQ(m.morale, 33); }},
        {"armory 7", [](const ModState& m) { EXPECT_EQ(m.upgrades[0], 3); }},
        {"armory -1", [](const ModState& m) { EXPECT_EQ(m.upgrades[0], 0); }},
        {"tune 1", [](const ModState& m) { EXPECT_TRUE(m.garage_tune); }},
        {"tune yes", [](const ModState& m) { EXPECT_FALSE(m.garage_tune); }},
        {"fundbill", [](const ModState& m) { EXPECT_EQ(m.fund_next_bill_min, 4321u); }},
        {"fallen Dex", [](const ModState& m) { EXPECT_EQ(m.fallen, std::vector<std::string>{"Dex"}); }},
        {"heist_own_yacht",
         [](const ModState& m) {
             EXPECT_TRUE(m.heist.force_unlocked && m.heist.yacht_accepted && m.heist.yacht_owned);
             EXPECT_FALSE(m.heist.jet_owned);
         }},
        {"heist_own_jet",
         [](const ModState& m) { EXPECT_TRUE(m.heist.force_unlocked && m.heist.jet_accepted && m.heist.jet_owned); }},
        {"favour 3",
         [](const ModState& m) {
             // The seed already holds a Rent request from Old, so these values show that the line
             // replaced an open request.
             ASSERT_TRUE(m.open_request.has_value());
             EXPECT_EQ(m.open_request->kind, RequestKind::Funeral);
             EXPECT_EQ(m.open_request->requester_name, "Tito");
         }},
        {"favour 12",
         [](const ModState& m) {
             ASSERT_TRUE(m.open_request.has_value());
             EXPECT_EQ(m.open_request->kind, RequestKind::Recruit); // as drawn
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        {
            // The inner block ends this borrow before run_file, which expects the cell to be free
            // after the script.
            auto b = state_->cell().borrow();
            *b = ModState{};
            // The seeds differ from what the rows should write. With upgrades[0] at 2, the 0 after
            // armory -1 proves a write; with garage_tune on, tune yes must switch it off; and
            // fundbill has to copy the 4321 game minutes, which makes the bill due at once.
            b->morale = 33;
            b->garage_tune = true;
            b->game_minutes = 4321;
            b->upgrades[0] = 2;
            b->open_request = CrewRequest{std::nullopt, "Old", 1, 2, 3, RequestKind::Rent};
        }
        (void)run_file(row.file);
        row.check(*state_->cell().borrow_shared());
    }
    // Only the high-risk rows save; the others live in memory until the next save.
    EXPECT_EQ(testing_only::mod_state_saves(), 2u);
}

// The line is built from the state after the command has written it. The sampled odds agree with
// (morale - 50) / 10: 60 gives +1, 10 gives -4 and 55 gives +0. Without a number, morale reports
// the stored value unchanged.
TEST_F(Quicktest, MoraleLineShowsOddsWalkOffAndTheOpenRequest) {
    s().safe = 1500;
    s().soldiers.resize(2);
    EXPECT_EQ(run_file("morale 60").back(),
              "vellmark: morale 60 odds +1 walk-off 0% favour None prompt_up false safe 1500 crew 2");
    EXPECT_EQ(run_file("morale 10").back(),
              "vellmark: morale 10 odds -4 walk-off 12% favour None prompt_up false safe 1500 crew 2");
    s().open_request = CrewRequest{std::nullopt, "Rico", 1, 2, 2500, RequestKind::Lawyer};
    s().request_prompt_up = true;
    s().morale = 55;
    EXPECT_EQ(run_file("morale").back(),
              "vellmark: morale 55 odds +0 walk-off 1% favour Some((2500, Lawyer, \"Rico\")) prompt_up true safe 1500 "
              "crew 2");
}

TEST_F(Quicktest, HeistUnlockFillsTheRosterToThirtyAndSaves) {
    // An id other than the first shows that the new soldiers continue the count: 30 of them take
    // 40 to 69 and leave next_id at 70.
    s().next_id = 40;
    s().rep = 10;
    Lines lines = run_file("heist_unlock");
    EXPECT_EQ(lines.back(), "vellmark: heist_unlock done (crew=30, safe=2000000)");
    {
        const ModState& m = *state_->cell().borrow_shared();
        ASSERT_EQ(m.soldiers.size(), 30u);
        for (usize i = 0; i < m.soldiers.size(); ++i) {
            const Soldier& so = m.soldiers[i];
            EXPECT_EQ(so.id, 40 + i);
            EXPECT_EQ(so.jobs, 1u);
            EXPECT_TRUE(so.status.is(SoldierStatus::Kind::Available));
            EXPECT_TRUE(so.look.empty());
            EXPECT_FALSE(so.name.empty());
        }
        EXPECT_EQ(m.next_id, 70u);
        EXPECT_EQ(m.rep, 3000u);
        EXPECT_TRUE(m.heist.force_unlocked);
    }
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);

    // The second run starts above both targets. The roster of 34 is not cut to 30, the Safe is not
    // lowered to 2,000,000, and no id is used up because nobody is added.
    s().soldiers.resize(34);
    s().safe = 5'000'000;
    EXPECT_EQ(run_file("heist_unlock").back(), "vellmark: heist_unlock done (crew=34, safe=5000000)");
    EXPECT_EQ(s().next_id, 70u);
}

TEST_F(Quicktest, PadHoldsTheInjectedButtonsForTheirTime) {
    (void)run_file("pad 0x1000 1500");
    // The hold is measured from the run's clock: 1500 ms means pressed at t + 1499 and released at
    // t + 1500. The polls pass a later time themselves, so the world's clock does not move.
    const u64 t = now();
    EXPECT_EQ(poll_pads(t + 1499, false).state.buttons, 0x1000);
    EXPECT_TRUE(poll_pads(t + 1499, false).state.connected);
    EXPECT_EQ(poll_pads(t + 1500, false).state.buttons, 0);

    (void)run_file("pad 4");
    // Without a second number the hold lasts 300 ms, and the button word is read as hex without
    // its prefix.
    EXPECT_EQ(poll_pads(t + 299, false).state.buttons, 4);
    EXPECT_EQ(poll_pads(t + 300, false).state.buttons, 0);

    // Zero buttons and an unreadable word both cancel the running hold of button 8 despite their
    // 5000 ms, and the injected pad no longer counts as connected.
    for (const char* line : {"pad 0 5000", "pad zz 5000"}) {
        SCOPED_TRACE(line);
        (void)run_file("pad 8 5000");
        (void)run_file(line);
        EXPECT_EQ(poll_pads(t, false).state.buttons, 0);
        EXPECT_FALSE(poll_pads(t, false).state.connected);
    }
}

TEST_F(Quicktest, DrvOffClearsTheTestDriveFlagOnly) {
    // The flag is set first, so that the line has something to clear.
    set_test_drive(true);
    EXPECT_EQ(run_file("drv off"), Lines{"vellmark: quicktest drv off"});
    EXPECT_FALSE(test_drive_on());
}

TEST_F(Quicktest, WaypointAndSettingRowsLogTheirOutcome) {
    // Coordinates are rounded to the nearest whole number: -20.6 is logged as -21, where cutting
    // off the fraction would give -20. A word that is no number leaves the echo as the sole line
    // and sets no waypoint.
    EXPECT_EQ(run_file("wp 100.4 -20.6").back(), "vellmark: waypoint set to (100, -21): None");
    EXPECT_EQ(run_file("wp 1 north"), Lines{"vellmark: quicktest wp 1 north"});
    EXPECT_EQ(run_file("call x\ncall -1"), (Lines{"vellmark: quicktest call x", "vellmark: quicktest call -1"}));

    EXPECT_EQ(run_file("padchord rb_up").back(), "vellmark: padchord -> RbUp (RB + D-pad Up)");
    EXPECT_EQ(s().pad_menu_chord, PadChord::RbUp);
    // An unknown chord name does not keep the RbUp chosen just before; it goes back to LbUp.
    EXPECT_EQ(run_file("padchord nonsense").back(), "vellmark: padchord -> LbUp (LB + D-pad Up)");
    EXPECT_EQ(
        run_file("promptstyle playstation").back(),
        "vellmark: promptstyle -> PlayStation (resolved PlayStation): ride_hint=\"Tap Triangle: ride. Hold Triangle: fly.\", bail_hint=\"Hold Triangle to jump\", "
        "pad_chord=\"L1 + D-pad Up\", keys_desc=\"Menu: L1 + D-pad Up. Requests: D-pad Right = yes, D-pad "
        "Left = no; D-pad Down asks the driver. Waiting gang vehicle: tap Triangle to ride, hold Triangle to "
        "drive. Rebind keys in the launcher.\"");
    EXPECT_EQ(s().prompt_style, PromptStyleSetting::PlayStation);
    // The style is held twice, in the saved state and in the process-wide setting that the hints
    // read, and the command has to change both.
    EXPECT_EQ(prompt_style_setting(), PromptStyleSetting::PlayStation);
    // Compares the first 42 characters, enough to show the fallback to Auto and the start of the
    // resolved style, without tying the test to the hint texts.
    EXPECT_EQ(run_file("promptstyle gamepad").back().substr(0, 42), "vellmark: promptstyle -> Auto (resolved Ke");
    EXPECT_EQ(s().prompt_style, PromptStyleSetting::Auto);
    // Two padchord and two promptstyle lines ran, and each saved once, the fallbacks included.
    EXPECT_EQ(testing_only::mod_state_saves(), 4u);

    const Lines board = run_file("board");
    EXPECT_EQ(board.back(), "vellmark: quicktest board near=None");
}

} // namespace
