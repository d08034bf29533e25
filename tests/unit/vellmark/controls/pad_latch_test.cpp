// The pad latch thread beside the game thread: taps shorter than the shortcuts' period
// reach them through the latched word, the held pad shows in the current word, and the
// thread ends when asked. Run under TSan: the two threads share the latch alone.
#include <unistd.h>

#include <thread>

#include "tests/unit/vellmark/controls/controls_world.h"
#include "ormel-rt/windows/win32.h"
#include "standin/system_modules/windows_modules.h"

namespace {

using namespace ormel;

constexpr int kVkSpace = 0x20;

class PadLatchThread : public ControlsWorld {
protected:
    void SetUp() override {
        ControlsWorld::SetUp();
        // The game window in front: the thread asks the stand-in user32 for its two keys.
        windows_ = std::make_unique<standin::WindowsModules>();
        testing_only::reset_win32_cells();
        windows_->set_window_owner(&window_, 7, u32(getpid()));
        windows_->set_foreground_window(&window_);
    }
    void TearDown() override {
        testing_only::reset_pad_latch();
        windows_.reset();
        testing_only::reset_win32_cells();
        ControlsWorld::TearDown();
    }
    // Until the thread has taken `samples` more samples.
    static void samples(u64 samples) {
        const u64 until = latch_poll_count() + samples;
        while (latch_poll_count() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int window_ = 0;
    std::unique_ptr<standin::WindowsModules> windows_;
};

TEST_F(PadLatchThread, TapsBetweenTwoRunsReachTheShortcutsThroughTheLatch) {
    ASSERT_NE(ORMEL_LINK.create_thread, nullptr);
    hold(pad_button::A); // held all along: the current word shows it
    ride_window(3'600'000);
    start_pad_latch_thread();
    ASSERT_TRUE(latch_thread_running());
    constexpr int kTaps = 12;
    for (int i = 0; i < kTaps; ++i) {
        windows_->set_key_down(kVkSpace, true);
        samples(2);
        windows_->set_key_down(kVkSpace, false);
        samples(2);
        shortcuts(); // Space is up by now: only the latched press counts
    }
    EXPECT_EQ(logged("vellmark: ride: Pull over & stop triggered"), usize(kTaps));
    EXPECT_EQ(latch_current_word(), pad_button::A);
    EXPECT_EQ(resolve_prompt_style(ctx()), PromptStyle::Xbox) << "a pad in use";
    EXPECT_TRUE(stop_pad_latch_thread());
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kStopped);
    EXPECT_EQ(pad_latch().alive.load(), 0u);
    const u64 polls = latch_poll_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(latch_poll_count(), polls) << "no sample after the stop";
}

} // namespace
