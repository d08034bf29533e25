// A fixture for the phone app in the runtime: the stand-in game and Windows, a
// registered app that records every call, frames of the input and phone steps, and
// the mapped region to play the surface host on.
#pragma once

#include <fstream>
#include <sstream>

#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/surface.h"
#include "ormel/phone/phone_phase.h"
#include "ormel/runtime.h"
#include "surface-protocol/ring.h"
#include "tests/unit/ormel-rt/pad/pad_fixture.h"

// Runs the phone's steps against a hand-built runtime state, with no start-up through the input
// hook. The app notes each callback in a list the fixture owns and gives back answers a test can
// set beforehand. A test sets keys, pad buttons or page messages, calls frame(), and then looks at
// the app's calls, the commands in the mapped region or the game's records. The test also plays
// the surface host: it writes the region's host word, fills the page's ring and empties the
// command ring.
class RecordingApp final : public ormel::PhoneApp {
public:
    explicit RecordingApp(std::vector<std::string>& calls) : calls_(calls) {}
    // Left empty, as is page(): the fixture puts the descriptor and the page straight into the
    // state.
    ormel::PhoneAppDescriptor descriptor() override { return {}; }
    ormel::PhonePageSource page() override { return {}; }
    ormel::Status on_open(const ormel::CallCtx&, ormel::u8& shown) override {
        calls_.push_back("open");
        // Written even when the answer is a failure, so a test can combine a refused call with any
        // value here.
        shown = open_answer;
        return answer();
    }
    ormel::Status on_message(const ormel::CallCtx&, ormel::u8& shown, std::string_view m) override {
        calls_.push_back("message " + std::string(m));
        shown = message_answer;
        return answer();
    }
    // Unlike opening and messages, a tick leaves the shown value as it was passed in.
    ormel::Status on_tick(const ormel::CallCtx&, ormel::u8&) override {
        calls_.push_back("tick");
        return answer();
    }
    ormel::Status on_close(const ormel::CallCtx&) override {
        calls_.push_back("close");
        return answer();
    }
    // The flag is looked at on each call, so a test can let the app open and make a later callback
    // fail.
    ormel::Status answer() {
        if (fail)
            return ormel::Error::refused("no");
        return ormel::Status();
    }

    ormel::u8 open_answer = 2;
    ormel::u8 message_answer = 2;
    bool fail = false;

private:
    // Refers to the fixture's list. TearDown destroys the state, and the app with it, while that
    // list still exists.
    std::vector<std::string>& calls_;
};

class PhoneFixture : public PadFixture {
public:
    static constexpr ormel::u64 kStart = 3'600'000; // an hour after boot

    void SetUp() override {
        PadFixture::SetUp();
        pads = &xinput();
        // The surface's cells and logs are shared by the whole process, so what an earlier test
        // left is cleared before the state is made.
        ormel::testing_only::reset_surface_cells();
        ormel::testing_only::reset_surface_logs();
        state = std::make_unique<ormel::RuntimeState>(std::string("ormel-test"));
        state->home_thread = 1;
        auto a = std::make_unique<RecordingApp>(calls);
        // Taken before the move, because the state owns the app from then on. The pointer is good
        // only until the state lets go of the app.
        app = a.get();
        state->phone_app = std::move(a);
        state->phone_descriptor = ormel::PhoneAppDescriptor{"crew", "Crew OS", std::nullopt, 512, 1024};
        state->phone_page = ormel::PhonePageSource{ormel::PhonePageSource::Kind::Inline, "<html></html>"};
    }
    void TearDown() override {
        // Closed while the cells still hold the region's address, which the next line resets.
        ormel::surface_close();
        ormel::testing_only::reset_surface_cells();
        state.reset();
        PadFixture::TearDown();
    }

    // One frame of the steps the phone takes part in; the game's frame then releases the holds.
    void frame(ormel::u64 advance = 16) {
        now += advance;
        ++state->ticks;
        // The host seems to have drawn 5 ms before each frame. Once drawing is false the stamp
        // stays put and grows older with every frame, as when a host stops.
        if (drawing)
            ormel::surface_cells().last_drew_ms = now - 5;
        const size_t held_before = game().calls_named("disable_control").size();
        ormel::phone_control_hold(*state, now);
        ormel::phone_phase(*state, now);
        // Counts the disable_control calls of both steps in this frame alone: 12 before and 15
        // after give 3.
        held_this_frame = game().calls_named("disable_control").size() - held_before;
        game().step(advance);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // The high bit means down, as in the Windows keyboard state array.
    void key(ormel::u8 vk, bool down) { state->keyboard.bytes[vk] = down ? 0x80 : 0; }
    void pad(ormel::u16 buttons) { pads->set_pad(0, standin::XInputPad{buttons}); }

    // The address is read from the cells on each call and isn't checked for null, so a frame must
    // have mapped the region first.
    ormel::surface::SurfaceRegion& region() {
        return *reinterpret_cast<ormel::surface::SurfaceRegion*>(ormel::surface_cells().region.load());
    }
    ormel::u8* bytes() { return ormel::surface_cells().region.load(); }
    // Plays the host coming up, the phone drawn, and the app chosen.
    void app_shown() {
        // This frame comes first so that the region is there for the host word; the second frame
        // lets the phone's steps see the host, the drawing and the choice together.
        frame();
        region().host_word = 1;
        drawing = true;
        state->phone_app_chosen = true;
        frame();
    }
    void page_sends(std::string_view text) {
        using namespace ormel::surface;
        SurfaceRing& r = region().rings[kFromPageRing];
        // The write count goes in as the start and comes back moved on through the last argument.
        // If the message doesn't fit, the assertion records a failure and leaves only this helper;
        // the test goes on.
        ASSERT_TRUE(message_put(bytes() + kFromPageRingOffset, kMessageRingBytes, r.write_count, r.read_count,
                                text.data(), static_cast<ormel::u32>(text.size()), r.write_count));
    }
    std::vector<ormel::surface::SurfaceCommand> commands() {
        using namespace ormel::surface;
        SurfaceRing& r = region().rings[kCommandRing];
        std::vector<SurfaceCommand> out;
        auto* records = reinterpret_cast<SurfaceCommand*>(bytes() + kCommandRingOffset);
        // Takes the records out: the read count catches up with the write count, so a second call
        // gives only newer commands. The counts run on past the ring's size and the remainder
        // picks the slot; in a ring of 8, count 10 is slot 2.
        for (; r.read_count != r.write_count; ++r.read_count)
            out.push_back(records[r.read_count % kCommandRingRecords]);
        return out;
    }
    // A file that can't be opened gives an empty string, the same as an empty file.
    std::string game_file(const std::string& tail) {
        std::ifstream in(host().game_dir() + "/" + tail, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> notifications() {
        std::vector<std::string> out;
        for (const standin::ScreenText& t : game().screen_texts())
            if (t.kind == standin::ScreenText::Kind::Notification)
                out.push_back(t.text);
        return out;
    }

    std::unique_ptr<ormel::RuntimeState> state;
    RecordingApp* app = nullptr;
    std::vector<std::string> calls;
    standin::XInputModules* pads = nullptr;
    ormel::u64 now = kStart;
    bool drawing = false;
    size_t held_this_frame = 0;
};
