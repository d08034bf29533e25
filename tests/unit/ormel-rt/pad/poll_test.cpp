// Reading the pads: XInput users merged, focus, simulated presses, the bus pad
// word, and XInput looked up once in the libraries the process has or can load.
#include "tests/unit/ormel-rt/pad/pad_fixture.h"

#include <thread>

#include "ormel-rt/bus/words.h"

namespace {

using namespace ormel;
using standin::XInputLibrary;
using standin::XInputPad;

class PadPolling : public PadFixture {};

TEST_F(PadPolling, UsersMergeIntoOneState) {
    struct Case {
        const char* what;
        std::vector<std::optional<XInputPad>> users;
        PadState merged;
    };
    // Each axis is merged on its own, by magnitude and with its sign kept: 20000 against -30000
    // gives -30000. The -32768 row needs the magnitude taken in more than 16 bits, where negating
    // it would not fit. In the buttons row 0x1000 | 0x0021 is 0x1021, and the triggers come from
    // different users, 200 from the first and 255 from the third.
    const Case cases[] = {
        {"nobody answers", {}, {}},
        {"the larger magnitude wins",
         {XInputPad{0, 0, 0, 20000, 0}, XInputPad{0, 0, 0, -30000, 0}},
         {0, -30000, 0, 0, 0, true}},
        {"a tie keeps the first user's value",
         {XInputPad{0, 0, 0, 20000, 5}, XInputPad{0, 0, 0, -20000, -5}},
         {0, 20000, 5, 0, 0, true}},
        {"-32768 counts as 32768",
         {XInputPad{0, 0, 0, 32767, 32767}, XInputPad{0, 0, 0, -32768, -32768}},
         {0, -32768, -32768, 0, 0, true}},
        {"buttons OR, triggers take the maximum, a silent user is skipped",
         {XInputPad{0x1000, 200, 10, 0, 0}, std::nullopt, XInputPad{0x0021, 30, 255, 0, 100}},
         {0x1021, 0, 100, 200, 255, true}},
        {"a pad at rest still connects", {std::nullopt, std::nullopt, std::nullopt, XInputPad{}}, {0, 0, 0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        standin::XInputModules& x = xinput();
        for (unsigned user = 0; user < c.users.size(); ++user)
            if (c.users[user])
                x.set_pad(user, *c.users[user]);
        // The function found by an earlier poll is kept in the pad cells, so they are cleared once
        // this case's modules are in place; otherwise the poll would not look up the new ones.
        testing_only::reset_pad_cells();
        const PadPoll poll = poll_pads(1000);
        EXPECT_EQ(poll.state, c.merged) << c.what;
        // One call for each of the four XInput users, also when a user is silent: a gap does not
        // end the loop, as the pad at user 3 in the last case shows.
        EXPECT_EQ(x.calls(), 4u) << c.what;
        EXPECT_EQ(x.bad_calls(), 0u) << c.what;
    }
}

TEST_F(PadPolling, InTheBackgroundOnlySimulatedPressesCount) {
    standin::XInputModules& x = xinput();
    x.set_pad(0, XInputPad{0x1000, 255, 255, 30000, 30000});
    // Stamped with the very time of the poll, so the word is fresh and only the missing focus can
    // explain bus_buttons being 0 below.
    bus_store_pad_word(&bus(), 5000, 0x0002);
    set_simulated_pad_buttons(0x0010, 5100);
    focus(false);
    EXPECT_EQ(poll_pads(5000).state, (PadState{0x0010, 0, 0, 0, 0, true}));
    EXPECT_EQ(poll_pads(5000).bus_buttons, 0u);
    // In the background XInput is not even asked, rather than asked and its answer dropped.
    EXPECT_EQ(x.calls(), 0u);
    EXPECT_EQ(poll_pads(5100).state, PadState{}); // the simulated time has passed

    focus(true);
    // The clock is set back to 5000, before the simulated deadline, so both sources count: 0x1000
    // | 0x0010 is 0x1010. The bus button 0x0002 is not part of the state.
    EXPECT_EQ(poll_pads(5000).state, (PadState{0x1010, 30000, 30000, 255, 255, true}));
}

TEST_F(PadPolling, SimulatedPressesCountUntilTheirTime) {
    const u64 boot = 7'200'000; // two hours after boot, as the frame clock is
    // The second argument is an absolute time on the clock given to poll_pads, not a duration, and
    // it is exclusive: the press still counts at boot + 499 and is gone at boot + 500.
    set_simulated_pad_buttons(0x2000, boot + 500);
    EXPECT_EQ(poll_pads(boot).state, (PadState{0x2000, 0, 0, 0, 0, true}));
    EXPECT_EQ(poll_pads(boot + 499).state.buttons, 0x2000u);
    EXPECT_EQ(poll_pads(boot + 500).state, PadState{});
    set_simulated_pad_buttons(0, boot + 10'000);
    EXPECT_FALSE(poll_pads(boot + 600).state.connected); // no buttons: nothing delivered
}

TEST_F(PadPolling, TheBusPadWordCountsForAQuarterSecond) {
    const u64 now = 7'200'000;
    struct Case {
        u64 stamped;
        u16 buttons;
    };
    // An age of 250 ms still counts and 251 does not. A stamp one ahead of now is refused as well;
    // a bare unsigned now - stamped would wrap to a huge age there. The last row leaves a fresh
    // word behind, so the zero written after the loop is what empties the buttons.
    const Case cases[] = {{now - 250, 0x0102}, {now - 251, 0}, {now + 1, 0}, {now, 0x0102}};
    for (const Case& c : cases) {
        bus_store_pad_word(&bus(), c.stamped, 0x0102);
        const PadPoll poll = poll_pads(now);
        EXPECT_EQ(poll.bus_buttons, c.buttons) << now - c.stamped;
        EXPECT_EQ(poll.state, PadState{}) << "the bus buttons stay apart from the XInput state";
    }
    bus().pad_word = 0;
    EXPECT_EQ(poll_pads(now).bus_buttons, 0u);
}

TEST_F(PadPolling, XInputComesFromTheFirstLibraryThatHasIt) {
    struct Case {
        const char* what;
        std::vector<XInputLibrary> libraries;
        int used; // index of the library whose function answers, -1 none
        std::vector<std::string> loads;
    };
    // Libraries are tried as xinput1_4, xinput9_1_0, xinput1_3, first among those already loaded
    // and then by loading them. The order of a row's list does not matter, nor does the case of a
    // name: XInput1_4.DLL wins over xinput1_3.dll listed before it. Loading stops at the first
    // success, so the fourth row has two requests and no third for xinput1_3.dll.
    const Case cases[] = {
        {"the newest loaded one", {{u"xinput1_3.dll", true, true}, {u"XInput1_4.DLL", true, true}}, 1, {}},
        {"a loaded one before loading another",
         {{u"xinput1_4.dll", false, true}, {u"xinput9_1_0.dll", true, true}},
         1,
         {}},
        {"a loaded one without the function is passed over",
         {{u"xinput1_4.dll", true, false}, {u"xinput1_3.dll", true, true}},
         1,
         {}},
        {"loaded when none is",
         {{u"xinput9_1_0.dll", false, true}, {u"xinput1_3.dll", false, true}},
         0,
         {"xinput1_4.dll", "xinput9_1_0.dll"}},
        {"none anywhere", {{u"xinput1_4.dll", false, false}}, -1, {"xinput1_4.dll", "xinput9_1_0.dll", "xinput1_3.dll"}},
    };
    for (const Case& c : cases) {
        // New Windows modules start with an empty request list, so the loads compared below belong
        // to this case alone.
        fresh_windows();
        testing_only::reset_pad_cells();
        standin::XInputModules& x = xinput(c.libraries);
        x.set_pad(2, XInputPad{0x4000, 0, 0, 0, 0});
        const PadState state = poll_pads(1000).state;
        EXPECT_EQ(state.buttons, c.used >= 0 ? 0x4000u : 0u) << c.what;
        // Four calls are one poll of the four users; a library that was passed over must not be
        // called at all.
        for (int i = 0; i < int(c.libraries.size()); ++i)
            EXPECT_EQ(x.calls(std::size_t(i)), i == c.used ? 4u : 0u) << c.what << " library " << i;
        EXPECT_EQ(windows().load_requests(), c.loads) << c.what;
        xinput_.reset();
    }
}

TEST_F(PadPolling, XInputIsLookedUpOnceAndAFailureIsFinal) {
    EXPECT_EQ(poll_pads(1000).state, PadState{}); // no XInput library at all
    const std::size_t asked = windows().load_requests().size();
    // One request for each of the three library names, all of them failing.
    EXPECT_EQ(asked, 3u);
    standin::XInputModules& x = xinput(); // arrives later: never looked at
    x.set_pad(0, XInputPad{0x1000, 0, 0, 0, 0});
    // Later polls must neither find the new library nor ask again; retrying would cost three
    // failed loads in every frame.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(poll_pads(1016 + frame).state, PadState{});
    EXPECT_EQ(x.calls(), 0u);
    EXPECT_EQ(windows().load_requests().size(), asked);
}

TEST_F(PadPolling, ThreadsRacingTheFirstLookUpShareOneAnswer) {
    // The only library is the last name tried and is not loaded, so one look-up makes exactly
    // three requests; eight threads each doing their own would make more.
    standin::XInputModules& x = xinput({{u"xinput1_3.dll", false, true}});
    x.set_pad(0, XInputPad{0x8000, 0, 0, 0, 0});
    std::vector<std::thread> threads;
    std::vector<u16> seen(8);
    // Each thread writes its own element, and the vector is read only after the joins, so the test
    // adds no data race of its own.
    for (usize i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = poll_pads(1000).state.buttons; });
    for (std::thread& t : threads)
        t.join();
    for (u16 buttons : seen)
        EXPECT_EQ(buttons, 0x8000u);
    EXPECT_EQ(windows().load_requests().size(), 3u) << "one look-up for all threads";
}

TEST_F(PadPolling, LoadLibraryComesFromKernel32WithoutKernelbase) {
    // This has to come before xinput(), because fresh_windows() drops the XInput modules.
    fresh_windows(standin::WindowsOptions{.kernelbase_loaded = false});
    standin::XInputModules& x = xinput({{u"xinput1_3.dll", false, true}});
    x.set_pad(1, XInputPad{0x0001, 0, 0, 0, 0});
    EXPECT_EQ(poll_pads(1000).state.buttons, 0x0001u);
    // Being the last request, it shows that the load function taken from kernel32 went through the
    // names up to the one that exists.
    EXPECT_EQ(windows().load_requests().back(), "xinput1_3.dll");
}

} // namespace
