// The play command's pieces the hosts share: what its command line asks for, the phone
// region as a surface host sees it, and the speech scene's frames as the player view reads
// them. The
// sessions themselves run in tests/play (both hosts, as a player runs them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "standin/host/play_options.h"
#include "standin/host/play_session.h"
#include "standin/host/player_view.h"
#include "surface-protocol/ring.h"

namespace {

using standin::TimedInput;

// One command line covers each form of input, and the empty error shows that the whole line parsed
// before any option is trusted.
TEST(PlayCommandLine, ReadsKeysButtonsTimesAndThePoint) {
    const standin::PlayCommandLine line = standin::parse_play_command_line(
        {"--game", "g", "--seconds", "9.5", "--at", "1,-2.5,30", "--press", "Ctrl+F5@8.25", "--press", "down@0+250",
         "--pad", "cross@9", "--pad", "left stick@1.0005", "--phone-up", "--dll", "x.dll"});
    ASSERT_EQ(line.error, "");
    const standin::PlayOptions& o = line.options;
    EXPECT_EQ(o.game_dir.string(), "g");
    EXPECT_EQ(o.dll_path.string(), "x.dll");
    // Seconds become whole milliseconds: 9.5 * 1000 = 9500.
    EXPECT_EQ(o.length_ms, 9500u);
    EXPECT_EQ(o.at, (standin::Vec{1, -2.5f, 30}));
    EXPECT_TRUE(o.phone_up);
    // Key presses and pad presses share one list, here in the order they were given, so the two
    // --press entries come before the two --pad ones.
    ASSERT_EQ(o.inputs.size(), 4u);
    // The key's own code first, then its modifier's.
    EXPECT_EQ(o.inputs[0].kind, TimedInput::Kind::Key);
    EXPECT_EQ(o.inputs[0].key_codes, (std::vector<std::uint8_t>{0x74, 0x11}));
    EXPECT_EQ(o.inputs[0].at_ms, 8250u);
    // A press with no "+" part is held for 100 ms; "down@0+250" below gives its own hold, in
    // milliseconds although the start is in seconds.
    EXPECT_EQ(o.inputs[0].hold_ms, 100u);
    EXPECT_EQ(o.inputs[1].key_codes, (std::vector<std::uint8_t>{0x28}));
    EXPECT_EQ(o.inputs[1].at_ms, 0u);
    EXPECT_EQ(o.inputs[1].hold_ms, 250u);
    EXPECT_EQ(o.inputs[2].kind, TimedInput::Kind::Pad);
    // "cross" comes out as 0x1000, the XInput bit of the A button, and "left stick" as 0x0040, the
    // bit of the left stick's click.
    EXPECT_EQ(o.inputs[2].pad_bit, 0x1000);
    EXPECT_EQ(o.inputs[2].at_ms, 9000u);
    EXPECT_EQ(o.inputs[3].pad_bit, 0x0040);
    // 1.0005 s is 1000.5 ms, so cutting the fraction off would give 1000 here.
    EXPECT_EQ(o.inputs[3].at_ms, 1001u) << "times round to the millisecond";
}

// A region file as the framework lays it out, with the page-bound messages written in.
struct RegionFile {
    // The process id keeps test processes that run at the same time off each other's file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("ormel-play-region-" + std::to_string(getpid()) + ".shm");
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ormel::surface::kRegionSize);

    RegionFile() { ormel::surface::init_region(bytes.data(), bytes.size()); }
    ~RegionFile() { std::filesystem::remove(path); }
    ormel::surface::SurfaceRegion& region() { return *reinterpret_cast<ormel::surface::SurfaceRegion*>(bytes.data()); }
    // Queues one message in memory only; the watch sees it after save(). A failed ASSERT_TRUE
    // leaves just this function, with the ring's write count unmoved.
    void send(const std::string& text) {
        namespace s = ormel::surface;
        s::SurfaceRing& ring = region().rings[s::kToPageRing];
        std::uint32_t write = 0;
        ASSERT_TRUE(s::message_put(bytes.data() + s::kToPageRingOffset, s::kMessageRingBytes, ring.write_count,
                                   ring.read_count, text.data(), static_cast<std::uint32_t>(text.size()), write));
        // message_put hands back the new count and the ring takes it after the bytes are in place,
        // so the count covers finished messages only.
        ring.write_count = write;
    }
    void save() const {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads the file afresh, because the watch marks the file and not the bytes held here. The
    // file must have been saved first, or there is nothing to copy from.
    std::uint64_t host_word() const {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::uint64_t word = 0;
        std::memcpy(&word, file.data() + offsetof(ormel::surface::SurfaceRegion, host_word), 8);
        return word;
    }
};

TEST(PlayPhoneWatch, TakesThePagesMessagesOnceTheRegionIsThereAndSaysTheHostIsUp) {
    RegionFile file;
    {
        // The watch is made before the file exists, so take_messages has to look for the region
        // again on a later call.
        standin::PhoneWatch watch(file.path);
        EXPECT_TRUE(watch.take_messages().empty()) << "no region yet";
        EXPECT_FALSE(watch.mapped());
        file.send("{\"type\":\"state\"}");
        file.send("second");
        file.save();
        EXPECT_EQ(watch.take_messages(), (std::vector<std::string>{"{\"type\":\"state\"}", "second"}));
        EXPECT_NE(file.host_word(), 0u);
        EXPECT_TRUE(watch.take_messages().empty()) << "each message once";
    }
    // The watch's scope has closed by now, so this reads what its destructor left in the file.
    EXPECT_EQ(file.host_word(), 0u) << "marked down when the watch goes";
}

TEST(PlayPhoneWatch, ACountNoWriterMakesIsToldNotRead) {
    RegionFile file;
    // With the read count at 0 the fill is 2 bytes, while a length word takes 4. The watch reports
    // this once in place of a message, and the next call finds nothing more.
    file.region().rings[ormel::surface::kToPageRing].write_count = 2; // too short for a length word
    file.save();
    standin::PhoneWatch watch(file.path);
    EXPECT_EQ(watch.take_messages(), (std::vector<std::string>{"(the ring out of step)"}));
    EXPECT_TRUE(watch.take_messages().empty());
}

TEST(PlayerView, ASpeechFrameReadsAsTheLinesOverTheSpeakers) {
    // Eleven fields split by tabs: the kind first, the name and the spoken text last. "b" reads as
    // a bubble and "s" as a subtitle.
    const std::string faded = "b\t960\t540\t100\t40\t10470378\t168\t70\t22\t\xE2\x98\x85 Rico\tRight behind you.";
    // The last line has two fields only; it is dropped without losing the two good lines before
    // it.
    const std::string frame = faded + "\ns\t960\t885\t100\t100\t10470378\t168\t70\t22\tKilo\tOn it.\nb\tcut";
    EXPECT_EQ(standin::speech_lines(frame),
              (std::vector<standin::Seen>{{standin::Seen::What::Bubble, "\xE2\x98\x85 Rico: Right behind you."},
                                          {standin::Seen::What::SpeechSubtitle, "Kilo: On it."}}))
        << "a line without its 11 fields is left out";
    EXPECT_EQ(standin::describe(standin::speech_lines(faded)[0]), "speech bubble: \xE2\x98\x85 Rico: Right behind you.");
    EXPECT_TRUE(standin::speech_lines("").empty()) << "the empty frame clears the screen";
}

} // namespace
