// The open menu's input: pad repeat and bounce, the pad source it follows, the
// pad menu's chord held back, and a press counted once across keyboard and pad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/menu/menu_input.h"

namespace {

using namespace ormel;
using K = MenuKey::Kind;

// Every time in these tests is an offset from this one, so no tick is near zero.
constexpr u64 kStart = 7'200'000; // two hours after boot
constexpr u16 kA = 0x1000;
constexpr u16 kDown = 0x0002;
constexpr u16 kView = 0x0020;

// A pad with nothing pressed still counts as connected, so a release reads as an idle pad and not
// as a missing one.
PadState pad(u16 buttons, i16 x = 0, i16 y = 0) { return PadState{buttons, x, y, 0, 0, true}; }

// Polls a pad held from 0 to `hold_ms` inclusive and returns the offsets at which a press came
// out. A press shows at the first poll that reaches its time, so the results are exact only where
// the due times are multiples of `step`.
std::vector<u64> press_times(u16 buttons, u64 hold_ms, u64 step = 10) {
    PadRepeatState r;
    std::vector<u64> at;
    for (u64 t = 0; t <= hold_ms; t += step)
        if (!pad_repeat_presses(r, pad(buttons), kStart + t).empty())
            at.push_back(t);
    return at;
}

TEST(PadRepeat, HeldDirectionRepeatsAfter350ThenEvery90AndAOnce) {
    // The first repeat comes 350 ms after the press and the later ones 90 ms apart: 440, 530, 620.
    // The next would be at 710, past the end of the hold.
    EXPECT_EQ(press_times(kDown, 700), (std::vector<u64>{0, 350, 440, 530, 620}));
    EXPECT_EQ(press_times(kA, 700), (std::vector<u64>{0}));
    // The stick held down repeats like the D-pad.
    PadRepeatState r;
    EXPECT_EQ(pad_repeat_presses(r, pad(0, 0, -20000), kStart).span().size(), 1u);
}

// The gap runs from the poll that saw the button up, not from the first press. With the release
// seen at 10 ms, a press at 59 is still a bounce of the old one and a press at 60 is new.
TEST(PadRepeat, ReleasedAndPressedWithin49msIsNoPress) {
    struct Case {
        u64 gap;
        bool press;
    };
    for (Case c : {Case{20, false}, Case{49, false}, Case{50, true}}) {
        PadRepeatState r;
        ASSERT_EQ(pad_repeat_presses(r, pad(kA), kStart).size(), 1u);
        (void)pad_repeat_presses(r, pad(0), kStart + 10);
        EXPECT_EQ(pad_repeat_presses(r, pad(kA), kStart + 10 + c.gap).size(), c.press ? 1u : 0u) << c.gap;
    }
}

TEST(PadRepeat, PrimingTakesWhatIsHeldWithoutRepeat) {
    PadRepeatState r;
    // Priming records Down as already held without reporting it. The loop runs to 992 ms, well
    // past the 350 ms at which a normal press would have repeated.
    prime_pad_repeat(r, pad(kDown));
    for (u64 t = 0; t < 1000; t += 16)
        EXPECT_TRUE(pad_repeat_presses(r, pad(kDown), kStart + t).empty());
}

// A zero mask means that the source gave nothing: game and GameInput stay unset and XInput is
// disconnected. It doesn't stand for an idle pad that is plugged in.
PadReadings readings(u16 game, u16 gameinput, u16 xinput, bool key_down = false) {
    PadReadings r;
    if (game)
        r.game = PadReading{game, 0, 0, 0, 0, kPadReadingTaken};
    if (gameinput)
        r.gameinput = PadReading{gameinput, 0, 0, 0, 0, kPadReadingTaken};
    r.xinput = PadState{xinput, 0, 0, 0, 0, xinput != 0};
    r.any_key_down = key_down;
    return r;
}

TEST(MenuPadSource, FirstActiveCandidateIsFollowedUntilIdleFor120ms) {
    MenuHost host;
    // XInput alone: it becomes the source.
    EXPECT_EQ(menu_pad_state(host, readings(0, 0, kDown), kStart).buttons, kDown);
    // Sources are numbered in the order they are tried: 1 is GameInput and 2 is XInput.
    EXPECT_EQ(host.pad_source, 2);
    // GameInput shows A meanwhile: the XInput source is still followed.
    EXPECT_EQ(menu_pad_state(host, readings(0, kA, kDown), kStart + 16).buttons, kDown);
    // XInput goes quiet: empty readings for 120 ms, then GameInput is chosen.
    EXPECT_EQ(menu_pad_state(host, readings(0, kA, 0), kStart + 32).buttons, 0);
    // The wait is counted from the first quiet reading at 32 ms, not from the last active one at
    // 16. At 151 only 119 ms have passed, so the followed source is still XInput and its empty
    // state is returned.
    EXPECT_EQ(menu_pad_state(host, readings(0, kA, 0), kStart + 151).buttons, 0);
    EXPECT_EQ(menu_pad_state(host, readings(0, kA, 0), kStart + 152).buttons, kA);
    EXPECT_EQ(host.pad_source, 1);
}

TEST(MenuPadSource, ButtonsHeldAtOpenActOnlyAfterRelease) {
    MenuHost host;
    // The first update after opening stores the buttons already down in `held_since_open`. They
    // are masked out until a reading shows them up, so the press that opened the menu can't also
    // select a row.
    update_menu_input(host, KeySnapshot{}, readings(kA, 0, 0), 0, kStart);
    EXPECT_EQ(host.held_since_open, kA);
    EXPECT_EQ(menu_pad_state(host, readings(kA, 0, 0), kStart + 16).buttons, 0);
    EXPECT_EQ(menu_pad_state(host, readings(0, 0, 0), kStart + 32).buttons, 0);
    EXPECT_EQ(host.held_since_open, 0);
    EXPECT_EQ(menu_pad_state(host, readings(kA, 0, 0), kStart + 48).buttons, kA);
}

TEST(MenuPadSource, KeyboardBusySkipsGameAndGameInput) {
    MenuHost host;
    PadState s = menu_pad_state(host, readings(kA, kA, 0, true), kStart);
    EXPECT_EQ(s.buttons, 0);
    // Skipping sources while a key is down must not look like an unplugged pad, so the empty state
    // still says connected.
    EXPECT_TRUE(s.connected);
    EXPECT_EQ(host.pad_source, kNoPadSource);
    // XInput is read even with a key down, so its Down gets through while the A of the other two
    // stays ignored.
    EXPECT_EQ(menu_pad_state(host, readings(kA, kA, kDown, true), kStart + 16).buttons, kDown);
}

TEST(MenuPadSource, ChordIsHeldBackUntilEachButtonWasReleased) {
    MenuHost host;
    const u16 chord = kView | kDown;
    struct Step {
        u16 buttons, want;
    };
    // The steps share one host and build on each other. Down stays masked after View is let go, A
    // passes because it isn't part of the chord, and Down counts again only after the step with
    // nothing held.
    const Step steps[] = {{kView | kDown, 0}, {kDown, 0}, {kDown | kA, kA}, {0, 0}, {kDown, kDown}};
    for (const Step& s : steps) {
        PadState p = pad(s.buttons);
        hold_back_chord(host, p, chord);
        EXPECT_EQ(p.buttons, s.want) << s.buttons;
    }
}

// Runs keyboard and pad through `take_menu_input` together and reads the merged result from the
// key queue. The `host` member hides the fixture's function of that name, so the log has to be
// read through `HostFixture::host()`.
class MenuInputMerge : public HostFixture {
protected:
    void frame(u16 pad_buttons, std::initializer_list<u8> vks) {
        KeySnapshot keys;
        for (u8 vk : vks)
            keys.bytes[vk] = 0x80;
        // Time moves before the input is taken, so a test's first frame is at `kStart` + 16 and n
        // frames span (n - 1) * 16 ms.
        now += 16;
        take_menu_input(host, keys, readings(0, 0, pad_buttons, vks.size() != 0), 0, now);
    }
    // Empties the queue as it reads it, so each call returns just the keys queued since the last
    // one.
    std::vector<std::string> taken() {
        std::vector<std::string> out;
        for (MenuKey k : host.key_queue)
            out.push_back(k.is_char() ? std::string(1, static_cast<char>(k.ch())) : std::string(k.debug_name()));
        host.key_queue.clear();
        return out;
    }
    MenuHost host;
    u64 now = kStart;
};

TEST_F(MenuInputMerge, EnterAndAInOneFrameSelectOnce) {
    frame(0, {});
    frame(kA, {0x0D});
    EXPECT_EQ(taken(), (std::vector<std::string>{"Select"}));
    frame(kA, {0x0D}); // both still held: nothing new
    EXPECT_TRUE(taken().empty());
    // One message for two frames: the second frame brought no new press, so nothing was merged
    // there.
    EXPECT_EQ(log_messages(HostFixture::host()),
              (std::vector<std::string>{"menu: 1 press(es) read twice counted once"}));
}

TEST_F(MenuInputMerge, PadRepeatOfAKeyLastPressedOnTheKeyboardIsDropped) {
    frame(0, {0x28}); // Down on the keyboard
    EXPECT_EQ(taken(), (std::vector<std::string>{"Down"}));
    // 30 frames span 464 ms, enough for the pad's press and its repeats at 350 and 440 ms. All of
    // them are dropped because the keyboard had Down first.
    for (int i = 0; i < 30; ++i)
        frame(kDown, {0x28}); // the pad reports it too and would repeat
    EXPECT_TRUE(taken().empty());
}

TEST_F(MenuInputMerge, HeldPadDirectionKeepsRepeatingAndCharsAlwaysCount) {
    for (int i = 0; i < 30; ++i)
        frame(kDown, {});
    // The last frame is at 464 ms, before the third repeat would be due at 530.
    EXPECT_EQ(taken().size(), 3u); // at 0, 350 and 440 ms
    frame(0, {0x41, 0x42});
    EXPECT_EQ(taken(), (std::vector<std::string>{"a", "b"}));
    for (int i = 0; i < 4; ++i)
        frame(0, {});
    // Past the pad's bounce time but within 120 ms of the key last being held: the
    // same press read again.
    frame(kDown, {});
    // The pad was last down six frames ago, 96 ms, and was seen up for 80 ms. That is past the 50
    // ms bounce limit but inside the 120 ms in which a press counts as the same one.
    EXPECT_TRUE(taken().empty());
    for (int i = 0; i < 8; ++i)
        frame(0, {});
    // Now nine frames, 144 ms, after the last frame that held Down, so this is a press of its own.
    frame(kDown, {});
    EXPECT_EQ(taken(), (std::vector<std::string>{"Down"}));
}

} // namespace
