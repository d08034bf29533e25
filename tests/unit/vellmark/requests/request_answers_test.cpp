// The boss's answers in the stand-in world: a yes pays and closes the request, a failed
// yes keeps it open with nothing else changed, the second press of an answer within
// 1500 ms does nothing, morale moves within the fund's floor, a yes to the cousin hires
// him unless the crew filled up, the reaction 1800 ms later, and asking the driver.
#include "tests/unit/vellmark/requests/favours_world.h"
#include "ormel/game/entities/entity_writes.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/requests/boss_lines.h"
#include "vellmark/requests/request_answers.h"

namespace {

using namespace ormel;

// Each test opens a request by hand, sets the money, presses an answer and then reads the shared
// state, the notifications and the decoded speech.
class RequestAnswers : public FavoursWorld {
protected:
    // The request is dated five seconds back under the name Rico. Without a requester handle
    // nobody in the world stands for him, so his lines are anchored on the boss. The borrow ends
    // with this function, before an answer works on the same state.
    void open(RequestKind kind, u32 cost, std::optional<Handle> requester = std::nullopt) {
        auto s = cell().borrow();
        s->open_request = CrewRequest{requester, "Rico", now() - 5000, 0x1234, cost, kind};
    }
    // The whole bank amount goes into the first older currency. The wallet's cash item is left
    // alone, so a refused wallet currency has no cash set here to fall back on.
    void set_money(i64 wallet, i64 bank, u64 safe) {
        game().set_currency(player(), kUnified, wallet);
        game().set_currency(player(), kOlder[0], bank);
        cell().borrow()->safe = safe;
    }
    // Lines are drawn from a set, so a test can't name the exact one. It is enough that one sent
    // line equals one of the set word for word.
    bool said_one_of(std::span<const std::string_view> lines, const std::vector<SpeechRequest>& got) {
        for (const SpeechRequest& r : got)
            for (std::string_view l : lines)
                if (r.text == l)
                    return true;
        return false;
    }
};

// The cost is split as 2,000 from the wallet, 1,000 from the bank and the missing 2,000 from the
// Safe, which drops from 10,000 to 8,000. Morale starts at 60 and a paid bail adds 4.
TEST_F(RequestAnswers, YesPaysWalletBankThenSafeAndClosesTheRequest) {
    set_money(2000, 1000, 10000);
    open(RequestKind::Bail, 5000);
    cell().borrow()->talk.ride_queue.push_back({"queued pitch", now() + 3000, ride_line_kind::kConversation});
    const i64 before = books();

    ASSERT_TRUE(answer_request_yes(ctx(), shared()).is_ok());

    // The sum over all the purses must fall by exactly the cost, which catches money taken twice
    // or from a place the texts don't mention.
    EXPECT_EQ(books(), before - 5000);
    auto s = cell().borrow();
    EXPECT_FALSE(s->open_request);
    EXPECT_EQ(s->safe, 8000u);
    EXPECT_EQ(s->morale, 64);
    EXPECT_EQ(s->last_answer_ms, now());
    EXPECT_TRUE(s->talk.ride_queue.empty()) << "the pitch's queued lines go";
    EXPECT_EQ(s->ops_log.front(), "[REQUEST] Paid $5,000 (Wallet $2,000 + BuckMe $1,000 + Vault $2,000) for Rico: "
                                  "bail for their cousin");
    EXPECT_EQ(notifications().back(),
              "Paid $5,000 (Wallet $2,000 + BuckMe $1,000 + Vault $2,000) for bail for their cousin. Morale 64 (+4).");
    // The set-up resets the save counter, so this one save belongs to the answer.
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    const std::vector<SpeechRequest> got = said();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].speaker, "Jason");
    EXPECT_TRUE(said_one_of(boss_event_lines(boss_event::kYes, RequestKind::Bail, 0), got)) << got[0].text;
}

TEST_F(RequestAnswers, AFailedYesKeepsTheRequestOpenAndChangesNothingElse) {
    struct Failing {
        const char* what;
        const char* name; // the call that fails once, null: simply short
        // The number of calls of that name let through before the failing one. The wallet commits
        // first and the bank second, so 0 hits the wallet and 1 hits the bank.
        u32 skip;
        const char* text;
    } cases[] = {
        {"short", nullptr, 0,
         "Not enough funds — Need $5,000 — Wallet $2,000 + BuckMe $1,000 + Gang Vault $1,000 = $4,000."},
        {"the wallet refuses", "commit_transaction", 0, "Not enough funds — Could not take the cash from your wallet."},
        {"the bank refuses", "commit_transaction", 1, "Not enough funds — BuckMe bank refused the withdrawal."},
    };
    // A minute ago lies well outside the 1500 ms window, so the press is not taken for a repeat.
    // Being different from now(), it also shows up if a failed yes writes a new stamp.
    const u64 earlier_answer = now() - 60000;
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal cases get a Safe of 10,000, so there is enough money and the refused call is
        // the reason for failing. The short case has 2,000 + 1,000 + 1,000 = 4,000 against a cost
        // of 5,000.
        set_money(2000, 1000, c.name ? 10000 : 1000);
        open(RequestKind::Surgery, 5000);
        {
            auto s = cell().borrow();
            s->morale = 50;
            s->last_answer_ms = earlier_answer;
        }
        if (c.name)
            game().fail_one_call(c.name, c.skip);
        const i64 before = books();
        // A copy taken before the press, so that the whole request can be compared afterwards and
        // not just its presence.
        const CrewRequest asked = *cell().borrow()->open_request;

        EXPECT_TRUE(answer_request_yes(ctx(), shared()).is_error());

        // In the bank case the wallet's 2,000 had already been taken when the bank refused, so an
        // equal sum means it was put back.
        EXPECT_EQ(books(), before);
        EXPECT_EQ(notifications().back(), c.text);
        auto s = cell().borrow();
        EXPECT_EQ(s->open_request, asked) << "still open to answer again";
        EXPECT_EQ(s->morale, 50);
        EXPECT_EQ(s->last_answer_ms, earlier_answer);
        EXPECT_EQ(testing_only::mod_state_saves(), 0u);
        EXPECT_TRUE(game().unreleased().empty());
        s.release();
        const std::vector<SpeechRequest> got = said();
        ASSERT_EQ(got.size(), 1u) << "one broke line, anchored on the boss";
        EXPECT_TRUE(said_one_of(request_lines::kBroke, got));
        EXPECT_EQ(got[0].speaker, "Rico");
        EXPECT_EQ(got[0].mode, 2);
    }
    // Once the money is there, the same request is paid.
    set_money(6000, 0, 0);
    // This works without waiting because the failed presses left no answer stamp. The wallet's
    // 6,000 covers the 5,000 alone.
    EXPECT_TRUE(answer_request_yes(ctx(), shared()).is_ok());
    EXPECT_FALSE(cell().borrow()->open_request);
}

TEST_F(RequestAnswers, ASecondPressWithin1500msDoesNothing) {
    using Answer = Status (*)(const CallCtx&, const SharedModState&);
    // Yes and no share one stamp, so both are put through the same steps.
    for (Answer answer : {Answer(&answer_request_yes), Answer(&answer_request_no)}) {
        set_money(9000, 0, 0);
        open(RequestKind::Rent, 2000);
        ASSERT_TRUE(answer(ctx(), shared()).is_ok());
        const usize shown = notifications().size();
        // At 1499 ms the press is swallowed and still reports success. One millisecond later it
        // counts as a new press, finds the request already closed and fails with a notification.
        advance(1499);
        EXPECT_TRUE(answer(ctx(), shared()).is_ok());
        EXPECT_EQ(notifications().size(), shown) << "the same press again";
        advance(1);
        // This failed press must not set the answer stamp. If it did, the next pass, which starts
        // at the same clock time, would have its first answer swallowed and its request left open.
        EXPECT_TRUE(answer(ctx(), shared()).is_error());
        EXPECT_EQ(notifications().back(), "Nobody is asking you for anything right now.");
    }
    auto s = cell().borrow();
    s->last_answer_ms = 0; // never answered: the notification at once
    // The borrow is given up before the answer works on the same state.
    s.release();
    EXPECT_TRUE(answer_request_no(ctx(), shared()).is_error());
    EXPECT_EQ(notifications().back(), "Nobody is asking you for anything right now.");
}

// A yes to the surgery stops at 100, and a no costs 2 or 3 depending on the kind. The fund's floor
// also lifts a morale that was already under it: a refusal at 12 ends at 45.
TEST_F(RequestAnswers, MoraleWithinTheFloorAndTheNoTexts) {
    const struct {
        RequestKind kind;
        bool yes;
        u8 morale;
        bool fund;
        u8 after;
    } cases[] = {{RequestKind::Surgery, true, 99, false, 100},
                 {RequestKind::FamilyBusiness, false, 12, true, 45},
                 {RequestKind::FamilyBusiness, false, 12, false, 10},
                 {RequestKind::TrackEntry, false, 60, false, 58},
                 {RequestKind::GarageDebt, false, 60, false, 57}};
    for (const auto& c : cases) {
        set_money(20000, 0, 0);
        open(c.kind, 8000);
        {
            auto s = cell().borrow();
            s->morale = c.morale;
            s->fund_on = c.fund;
        }
        ASSERT_TRUE((c.yes ? answer_request_yes(ctx(), shared()) : answer_request_no(ctx(), shared())).is_ok());
        EXPECT_EQ(cell().borrow()->morale, c.after) << int(c.morale);
        // Steps past the 1500 ms window, or the next case's answer would be ignored as a repeat of
        // this one.
        advance(2000);
    }
    // These texts belong to the last row, the garage debt, 60 - 3 = 57. A new row at the end of
    // the table changes them.
    EXPECT_EQ(notifications().back(), "Said no to Rico. Morale 57 (-3).");
    EXPECT_EQ(cell().borrow()->ops_log.front(),
              "[REQUEST] Said no to Rico: a mechanic lien on their personal ride (morale 57)");
}

TEST_F(RequestAnswers, YesToTheCousinHiresHimUnlessTheCrewIsFull) {
    set_money(9000, 0, 0);
    open(RequestKind::Recruit, 3000);
    // The cap for no Rep, filled completely here, so that the first yes has no place for the
    // cousin.
    const u32 cap = soldier_cap_for_rep(0);
    for (u32 i = 0; i < cap; ++i)
        add_soldier("S" + std::to_string(i));
    EXPECT_TRUE(answer_request_yes(ctx(), shared()).is_error());
    EXPECT_EQ(notifications().back(),
              "The crew is full (" + std::to_string(cap) + "). Earn Rep or cut someone loose first, or say no.");
    EXPECT_TRUE(cell().borrow()->open_request);
    EXPECT_EQ(game().currency(player(), kUnified), 9000) << "nothing paid";

    // One free place is enough. The second yes comes at the same clock time as the refused one,
    // which therefore left no answer stamp behind.
    cell().borrow()->soldiers.pop_back();
    // Read before the answer, since hiring gives the cousin this id and moves the counter on by
    // one.
    const u32 id = cell().borrow()->next_id;
    ASSERT_TRUE(answer_request_yes(ctx(), shared()).is_ok());
    auto s = cell().borrow();
    ASSERT_EQ(s->soldiers.size(), cap);
    const Soldier& cousin = s->soldiers.back();
    EXPECT_EQ(cousin.id, id);
    EXPECT_EQ(s->next_id, id + 1);
    EXPECT_EQ(cousin.status, SoldierStatus::available());
    EXPECT_EQ(cousin.jobs, 0);
    EXPECT_TRUE(cousin.look.empty());
    EXPECT_NE(cousin.model, 0u);
    // Name and stats are not fixed by the test, so the expected text is built from the soldier
    // that was stored.
    EXPECT_EQ(notifications().back(), "Rico's cousin " + cousin.name + " joined the crew (CMB " +
                                          std::to_string(cousin.cmb) + " STL " + std::to_string(cousin.stl) + " DRV " +
                                          std::to_string(cousin.drv) + ", cut " + std::to_string(cousin.cut) +
                                          "%) — paid Wallet $3,000. Morale 63 (+3).");
    EXPECT_EQ(s->ops_log.front(),
              "[RECRUIT Rico] +Soldier " + cousin.name + " (their cousin, $3,000 via Wallet $3,000)");
}

TEST_F(RequestAnswers, TheReactionComes1800msLaterFromTheRequesterNearby) {
    for (bool near : {true, false}) {
        SCOPED_TRACE(near);
        const Vec3 p = player_at();
        // Five units away the driver speaks for himself. At sixty he is too far, and the line is
        // anchored on the player while still carrying the name Rico.
        const standin::EntityRef driver = crew_ped({p.x + (near ? 5.0f : 60.0f), p.y, p.z});
        set_money(9000, 0, 0);
        open(RequestKind::Lawyer, 5000, handle(driver));
        ASSERT_TRUE(answer_request_no(ctx(), shared()).is_ok());
        // Throws away what was said at the answer itself, so that the next look finds just the
        // delayed reaction.
        said();
        play(1700);
        EXPECT_TRUE(said().empty());
        // Now 1900 ms after the answer, past the 1800 ms delay, where the look at 1700 ms still
        // found silence.
        play(200);
        const std::vector<SpeechRequest> got = said();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(said_one_of(request_reaction_lines(RequestKind::Lawyer, false), got)) << got[0].text;
        EXPECT_EQ(got[0].speaker, "Rico");
        EXPECT_EQ(got[0].handle, game().pool_handle(near ? driver : player()));
        // Also carries the clock far past the 1500 ms window, so the second pass can answer again.
        play(5000);
        EXPECT_TRUE(said().empty()) << "once";
    }
}

TEST_F(RequestAnswers, AskingTheDriverOnlyInAnOpenTalkWindow) {
    // Rewrites every field the gate looks at, because a successful ask leaves itself pending and
    // stamps the time for the next case.
    auto setup = [&](u8 talks, bool pending, u64 last_ask, u64 window_end) {
        auto s = cell().borrow();
        s->ride_chat = RideChat{"Rico", window_end, last_ask};
        s->talks_left = talks;
        s->talk.ask_pending = pending;
    };
    // Each refused row breaks one condition and keeps the others good. The limits are exact: 800
    // ms since the last ask is enough and 799 is not, and a window ending at this very moment
    // counts as closed. The clock stands still through the loop, so these ages stay true.
    const struct {
        const char* what;
        u8 talks;
        bool pending;
        u64 last_ask;
        u64 window_end;
        bool asks;
    } cases[] = {
        {"open", 2, false, now() - 800, now() + 10000, true},
        {"no talks left", 0, false, now() - 5000, now() + 10000, false},
        {"an ask pending", 2, true, now() - 5000, now() + 10000, false},
        {"asked 799 ms ago", 2, false, now() - 799, now() + 10000, false},
        {"the window closed", 2, false, now() - 5000, now(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup(c.talks, c.pending, c.last_ask, c.window_end);
        said();
        EXPECT_TRUE(ask_driver_to_talk(ctx(), shared()).is_ok());
        auto s = cell().borrow();
        // A refused ask leaves the flag as it was, so the row that began with a pending ask still
        // has it.
        EXPECT_EQ(s->talk.ask_pending, c.asks || c.pending);
        EXPECT_EQ(s->ride_chat.last_ask_ms, c.asks ? now() : c.last_ask);
        s.release();
        const std::vector<SpeechRequest> got = said();
        EXPECT_EQ(got.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_TRUE(said_one_of(boss_event_lines(boss_event::kAskDriver, RequestKind::Recruit, 0), got));
        }
    }
    cell().borrow()->ride_chat.driver.clear();
    setup(2, false, 0, now() + 10000);
    // The setup writes Rico back as the driver, so the name has to be emptied after it. Everything
    // else would allow the ask.
    cell().borrow()->ride_chat.driver.clear();
    EXPECT_TRUE(ask_driver_to_talk(ctx(), shared()).is_ok());
    EXPECT_FALSE(cell().borrow()->talk.ask_pending) << "no driver, no window";
}

// The last argument of the line lookup picks the speaker's set, 0 for Jason and 1 for Lucia. With
// any other model, as with the plain ped's here, the boss stays silent.
TEST_F(RequestAnswers, OnlyThePlayableCharactersSpeak) {
    game().set_model(player(), game_build::kLuciaModel);
    EXPECT_TRUE(crew_event_line(context(), now(), *cell().borrow(), boss_event::kBoard, RequestKind::Recruit));
    std::vector<SpeechRequest> got = said();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].speaker, "Lucia");
    EXPECT_TRUE(said_one_of(boss_event_lines(boss_event::kBoard, RequestKind::Recruit, 1), got));
    game().set_model(player(), kPedModel);
    EXPECT_FALSE(crew_event_line(context(), now(), *cell().borrow(), boss_event::kBoard, RequestKind::Recruit));
    game().set_model(player(), game_build::kJasonModel);
    // The model is Jason's again, so the unknown event number is the one thing left to refuse the
    // line.
    EXPECT_FALSE(crew_event_line(context(), now(), *cell().borrow(), 7, RequestKind::Recruit));
    // Model and event are both good from here, which leaves the speech switch as the reason for
    // silence.
    cell().borrow()->speech = false;
    EXPECT_FALSE(crew_event_line(context(), now(), *cell().borrow(), boss_event::kBoard, RequestKind::Recruit));
    EXPECT_TRUE(said().empty());
}

} // namespace
