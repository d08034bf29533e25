// The phone app in the runtime: setup (launcher file, page, region), the app/stock
// choice, open and close, navigation commands, page messages, ticks, the holds on
// the game's controls, shutdown, and a region another process spoiled.
#include <cstring>
#include <filesystem>

#include "tests/unit/ormel/phone/phone_fixture.h"
#include "ormel-rt/game_build/phone.h"
#include "ormel-rt/text/format.h"
#include "ormel/phone/launcher.h"

namespace {

using namespace ormel;
using namespace ormel::surface;

class Phone : public PhoneFixture {
protected:
    static size_t gb_count() { return game_build::kPhoneBlanketControls.size(); }
};

constexpr u8 kVkTab = 0x09;
constexpr u8 kVkUp = 0x26;
constexpr u8 kVkNumpad6 = 0x66;
constexpr u8 kVkE = 0x45;
constexpr u8 kVkEscape = 0x1B;

TEST(PhoneLauncher, FileTextIsValidTomlForAnyTitle) {
    struct Case {
        PhoneAppDescriptor d;
        std::string producer;
        std::optional<std::string> app_dir, url;
        std::string lines; // after the comment line
    } cases[] = {
        {{"crew", "Crew OS v1", std::nullopt, 20, 4000},
         "cef",
         "surfaces/apps/crew",
         std::nullopt,
         "id = \"crew\"\ntitle = \"Crew OS v1\"\nproducer = \"cef\"\nregion = \"phone_surface.shm\"\n"
         "width = 20\nheight = 4000\napp_dir = \"surfaces/apps/crew\"\n"},
        {{"x", "say \"hi\"\\\r\n\t\x01\x7f", std::nullopt, 512, 1024},
         "web",
         std::nullopt,
         "http://127.0.0.1:9/p",
         "id = \"x\"\ntitle = \"say \\\"hi\\\"\\\\\\n\\u0009\\u0001\\u007F\"\nproducer = \"web\"\n"
         "region = \"phone_surface.shm\"\nwidth = 512\nheight = 1024\nurl = \"http://127.0.0.1:9/p\"\n"},
        // A text that is not UTF-8 would make the whole file unreadable as TOML.
        {{"x", "Caf\xE9 \xC3", std::nullopt, 512, 1024},
         "cef",
         std::nullopt,
         std::nullopt,
         "id = \"x\"\ntitle = \"Caf\xEF\xBF\xBD \xEF\xBF\xBD\"\nproducer = \"cef\"\n"
         "region = \"phone_surface.shm\"\nwidth = 512\nheight = 1024\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launcher_file_text(c.d, c.producer, c.app_dir, c.url),
                  "# Managed by Ormel phone surface runtime. Read by ormel-tamber to launch the surface host.\n" +
                      c.lines);
}

TEST_F(Phone, SetupWritesThePageAndLauncherAndInitialisesTheRegion) {
    state->phone_descriptor->width = 20;
    state->phone_descriptor->height = 4000;
    frame();
    EXPECT_EQ(game_file("surfaces/apps/crew/index.html"), "<html></html>");
    EXPECT_NE(
        game_file("surfaces/active_phone.toml").find("\nwidth = 20\nheight = 4000\napp_dir = \"surfaces/apps/crew\"\n"),
        std::string::npos);
    EXPECT_EQ(game_file("surfaces/active_phone.toml").find("url"), std::string::npos);
    ASSERT_TRUE(surface_cells().active.load());
    EXPECT_TRUE(check_region(bytes(), kRegionSize).ok());
    EXPECT_EQ(region().wanted_width, 64u);
    EXPECT_EQ(region().wanted_height, 1024u);
    EXPECT_EQ(region().visible, 1u);
    EXPECT_EQ(region().header_time_ms, now);
    const std::vector<std::string> log = log_messages(host());
    EXPECT_NE(
        std::find(log.begin(), log.end(), "ormel::surface: initialized phone_surface.shm (1024x1024, 13144064 bytes)"),
        log.end());

    // A later run reuses the region as the host left it.
    region().host_sequence = 77;
    surface_close();
    testing_only::reset_surface_cells();
    state->phone = PhoneState{};
    frame();
    EXPECT_EQ(region().host_sequence, 77u);
    const std::vector<std::string> again = log_messages(host());
    EXPECT_NE(std::find(again.begin(), again.end(),
                        "ormel::surface: opened existing phone_surface.shm (13144064 bytes, seq=77)"),
              again.end());
}

TEST_F(Phone, AnAppIdThatIsNoFolderNameWritesNoPageAnywhere) {
    // ".." would put the page one folder up, beside the launcher file.
    for (const char* id : {"..", ".", "", "a/b", "a\\b", "c:", "x\x01"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(id)));
        TearDown();
        SetUp();
        state->phone_descriptor->id = id;
        frame();
        EXPECT_TRUE(game_file("surfaces/index.html").empty());
        EXPECT_TRUE(game_file("surfaces/apps/index.html").empty());
        const std::string launcher = game_file("surfaces/active_phone.toml");
        EXPECT_FALSE(launcher.empty());
        EXPECT_EQ(launcher.find("app_dir"), std::string::npos) << launcher;
        const std::vector<std::string> log = log_messages(host());
        EXPECT_NE(std::find(log.begin(), log.end(),
                            format("ormel::surface: app id {:?} is not a folder name; page not written", id)),
                  log.end());
    }
}

TEST_F(Phone, ASetupThatCannotOpenTheFileLogsOnceAndTheAppNeverOpens) {
    std::filesystem::create_directories(host().game_dir() + "/phone_surface.shm"); // not a file
    drawing = true;
    state->phone_app_chosen = true;
    frames(40);
    EXPECT_FALSE(surface_cells().active.load());
    EXPECT_TRUE(calls.empty());
    const std::vector<std::string> log = log_messages(host());
    EXPECT_EQ(std::count(log.begin(), log.end(), "ormel::surface: CreateFileW(phone_surface.shm) failed"), 1);
    // The launcher file is still written: the host may be started and the next run map the file.
    EXPECT_FALSE(game_file("surfaces/active_phone.toml").empty());
}

TEST_F(Phone, AReusedRegionWithOtherRingsIsInitialisedAfresh) {
    frame();
    region().rings[kFromPageRing].data_offset = kRegionSize - 16;
    region().rings[kFromPageRing].write_count = 500;
    surface_close();
    testing_only::reset_surface_cells();
    state->phone = PhoneState{};
    frame();
    EXPECT_EQ(region().rings[kFromPageRing].data_offset, kFromPageRingOffset);
    EXPECT_EQ(region().rings[kFromPageRing].write_count, 0u);
}

TEST_F(Phone, OpensOnlyWithHostUpChosenAndOnScreenAndClosesWhenAnyEnds) {
    struct Step {
        const char* what;
        void (*change)(Phone&);
        bool open;
    } steps[] = {
        {"host up only", [](Phone& t) { t.region().host_word = 1; }, false},
        {"drawn", [](Phone& t) { t.drawing = true; }, false},
        {"chosen", [](Phone& t) { t.state->phone_app_chosen = true; }, true},
        {"host word gone, sequence set",
         [](Phone& t) {
             t.region().host_word = 0;
             t.region().host_sequence = 3;
         },
         true},
        {"host gone", [](Phone& t) { t.region().host_sequence = 0; }, false},
        {"host back", [](Phone& t) { t.region().host_word = 1; }, true},
        {"not drawn for 250 ms",
         [](Phone& t) {
             t.drawing = false;
             t.frames(15);
         },
         false},
        {"drawn again", [](Phone& t) { t.drawing = true; }, true},
        {"stock chosen", [](Phone& t) { t.state->phone_app_chosen = false; }, false},
    };
    frame();
    for (const Step& s : steps) {
        s.change(*this);
        frame();
        EXPECT_EQ(state->phone.open, s.open) << s.what;
        EXPECT_EQ(surface_cells().draw.load(), s.open) << s.what;
    }
    // on_tick keeps its own 250 ms rhythm across closes and opens.
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "tick", "close", "open", "tick", "close", "open", "close"}));
}

TEST_F(Phone, TabAndYInOneFrameFlipOnceWithItsNotification) {
    app_shown();
    key(kVkTab, true);
    pad(0x8000);
    frame();
    EXPECT_FALSE(state->phone_app_chosen);
    key(kVkTab, false);
    pad(0);
    frames(4);   // past the pad's bounce time
    pad(0x8000); // Y alone flips back
    frame();
    EXPECT_TRUE(state->phone_app_chosen);
    EXPECT_EQ(notifications(),
              (std::vector<std::string>{"Phone: Stock UI (Tab/Y for Crew OS)", "Phone: Crew OS (Tab/Y for Stock)"}));
}

TEST_F(Phone, KeysAndPadBecomeNavigationCommandsWhileOpen) {
    key(kVkUp, true); // held before the phone is up: no press
    app_shown();
    EXPECT_TRUE(commands().empty());
    key(kVkUp, false);
    key(kVkNumpad6, true);
    key(kVkE, true);
    pad(0x1000 | 0x0100); // A, LB
    frame();
    std::vector<u32> codes;
    for (const SurfaceCommand& c : commands()) {
        EXPECT_EQ(c.kind, kCommandNavigate);
        EXPECT_EQ(c.time_ms, now);
        codes.push_back(c.code);
    }
    // Keys in key-index order, then pad inputs in input order.
    EXPECT_EQ(codes, (std::vector<u32>{kNavNextTab, kNavRight, kNavSelect, kNavPrevTab}));
}

TEST_F(Phone, PageMessagesSixteenAFrameInvalidUtf8DroppedAndTheAppsAnswer) {
    frame();
    for (int i = 0; i < 20; ++i)
        page_sends(i == 3 ? std::string("\xC3\x28") : "m" + std::to_string(i));
    app_shown();
    auto messages = [&] {
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.rfind("message", 0) == 0; });
    };
    EXPECT_EQ(messages(), 15); // 16 steps, one of them the invalid text
    frame();
    EXPECT_EQ(messages(), 19);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "message m3"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "message m4"), calls.end());
    // An answer of 0 gives the phone back to the stock interface; the app closes next frame.
    app->message_answer = 0;
    page_sends("bye");
    frame();
    EXPECT_FALSE(state->phone_app_chosen);
    frame();
    EXPECT_FALSE(state->phone.open);
    EXPECT_EQ(calls.back(), "close");
}

TEST_F(Phone, AnAppThatGivesThePhoneBackAsItOpensClosesAtOnceAndGetsNothingElse) {
    frame();
    page_sends("hello"); // sent by the page as it loaded
    region().host_word = 1;
    drawing = true;
    frame();
    key(kVkUp, true);
    state->phone_app_chosen = true;
    app->open_answer = 0;
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(state->phone_app_chosen);
    EXPECT_FALSE(surface_cells().draw.load());
    EXPECT_TRUE(commands().empty());
    // The page's message waits for the next open.
    key(kVkUp, false);
    key(kVkTab, true);
    app->open_answer = 2;
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "close", "open", "message hello", "tick"}));
}

TEST_F(Phone, TicksEvery250MsAndErrorsAreLoggedWithTheAppId) {
    app_shown();
    const auto ticks = [&] { return std::count(calls.begin(), calls.end(), "tick"); };
    EXPECT_EQ(ticks(), 1);
    frames(14); // 224 ms
    EXPECT_EQ(ticks(), 1);
    frames(2);
    EXPECT_EQ(ticks(), 2);
    app->fail = true;
    frames(16);
    const std::vector<std::string> log = log_messages(host());
    EXPECT_NE(std::find(log.begin(), log.end(), "phone app `crew` on_tick failed: the game refused: no"), log.end());
}

TEST_F(Phone, SentMessagesReachThePageRing) {
    app_shown();
    surface_send_message("{\"type\":\"state\"}");
    SurfaceRing& r = region().rings[kToPageRing];
    EXPECT_EQ(r.write_count, 4u + 16u);
    const MessageAt at = message_next(bytes() + kToPageRingOffset, kMessageRingBytes, r.write_count, r.read_count);
    ASSERT_EQ(at.step, MessageStep::Message);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes() + kToPageRingOffset + at.text_at), at.length),
              "{\"type\":\"state\"}");
    surface_send_message(std::string(65537, 'x'));
    EXPECT_EQ(r.write_count, 20u);
}

TEST_F(Phone, ControlsHeldWhileThePhoneIsUpAndTheBlanketHoldWhileTheAppHasIt) {
    frame();
    EXPECT_EQ(held_this_frame, 0u);
    region().host_word = 1;
    drawing = true;
    frame();
    EXPECT_EQ(held_this_frame, 2u); // stock phone up
    state->phone_app_chosen = true;
    frame(); // opens in the phase, after this frame's hold
    frame();
    EXPECT_EQ(held_this_frame, 2u + gb_count());
    key(kVkEscape, true);
    frame();
    EXPECT_EQ(held_this_frame, 2u); // backing out: the game sees Escape
    key(kVkEscape, false);
    frames(31); // 496 ms of grace
    EXPECT_EQ(held_this_frame, 2u);
    frame();
    EXPECT_EQ(held_this_frame, 2u + gb_count());
    // Y held as the phone goes away keeps the two held for 650 ms.
    pad(0x8000);
    frame();
    drawing = false;
    pad(0);
    frames(20);
    EXPECT_EQ(held_this_frame, 2u);
    frames(25);
    EXPECT_EQ(held_this_frame, 0u);
}

TEST_F(Phone, ShutdownClosesTheAppAndReleasesTheMapping) {
    app_shown();
    phone_shutdown(*state, now);
    EXPECT_EQ(calls.back(), "close");
    EXPECT_FALSE(surface_cells().active.load());
    EXPECT_EQ(surface_cells().region.load(), nullptr);
    EXPECT_TRUE(surface_cells().shutting_down.load());
    EXPECT_FALSE(state->phone.setup_done);
}

TEST_F(Phone, ASpoiledRegionIsNeitherReadNorWritten) {
    app_shown();
    calls.clear();
    // Counts that claim more than was written: the reader resynchronises and logs once.
    SurfaceRing& in = region().rings[kFromPageRing];
    in.write_count = in.read_count + 0x7FFFFFF0u;
    frame();
    EXPECT_EQ(in.read_count, in.write_count);
    u32 length = 0x10000000;
    std::memcpy(bytes() + kFromPageRingOffset + in.read_count % kMessageRingBytes, &length, 4);
    in.write_count += 8;
    frame();
    EXPECT_EQ(in.read_count, in.write_count);
    const std::vector<std::string> log = log_messages(host());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("page ring out of step") != std::string::npos; }),
              1);
    // Ring descriptors moved to the end of the mapping: nothing is read or written,
    // the header included, and the host no longer counts as up.
    page_sends("held");
    region().rings[kCommandRing].data_offset = kRegionSize - 8;
    const std::vector<u8> before(bytes(), bytes() + kHeaderSize);
    key(kVkUp, true);
    frames(20);
    surface_send_message("lost");
    EXPECT_EQ(std::vector<u8>(bytes(), bytes() + kHeaderSize), before);
    EXPECT_FALSE(state->phone.open);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "message held"), 0);
    EXPECT_FALSE(surface_host_up());
}

} // namespace
