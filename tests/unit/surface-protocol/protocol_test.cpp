/*
 * Pins down the memory layout shared by a surface's two sides, and the rules for reading it when
 * the other side's values are wrong. A region is laid out by init_region and accepted by
 * check_region; commands and messages then pass through rings, and pictures through frame_view.
 * Ring counts run on without being reduced to the capacity: write minus read in 32 bits is the
 * fill, and a count modulo the capacity is the place in the data. The tests use plain byte
 * vectors, so no mapping or second process is needed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "surface-protocol/ring.h"

namespace {

using namespace ormel::surface;

struct Region {
    // Filled with 0xAB rather than zeros, so that the test can tell bytes init_region cleared from
    // bytes it left alone.
    std::vector<u8> bytes = std::vector<u8>(kRegionSize, 0xAB);
    Region() { EXPECT_TRUE(init_region(bytes.data(), bytes.size())); }
    SurfaceRegion& header() { return *reinterpret_cast<SurfaceRegion*>(bytes.data()); }
};

TEST(SurfaceProtocol, InitLaysOutTheFixedHeaderAndZeroesTheRest) {
    Region r;
    const SurfaceRegion& h = r.header();
    EXPECT_EQ(std::memcmp(r.bytes.data(), "OSRF", 4), 0);
    EXPECT_EQ(h.version, 1u);
    // The frames start at 0x89000 and three of 1024 * 1024 * 4 bytes take 0xC00000, which together
    // make 0xC89000.
    EXPECT_EQ(h.total_size, 0xC89000u);
    EXPECT_EQ(h.frame_width, 1024u);
    EXPECT_EQ(h.frame_height, 1024u);
    EXPECT_EQ(h.frame_offset, 0x89000u);
    EXPECT_EQ(h.published, 1u);
    EXPECT_EQ(h.host_index, 2u);
    EXPECT_EQ(h.framework_index, 0u);
    // The areas follow each other without gaps: 0x9000 + 0x40000 = 0x49000, and another 0x40000
    // reaches the frames at 0x89000. The first capacity counts records, the other two count bytes.
    const u64 offsets[] = {4096, 0x9000, 0x49000};
    const u32 capacities[] = {1024, 0x40000, 0x40000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.rings[i].data_offset, offsets[i]);
        EXPECT_EQ(h.rings[i].capacity, capacities[i]);
        EXPECT_EQ(h.rings[i].write_count, 0u);
        EXPECT_EQ(h.rings[i].read_count, 0u);
    }
    for (u64 i = sizeof(SurfaceRegion); i < kHeaderSize; ++i)
        ASSERT_EQ(r.bytes[i], 0) << i;
    EXPECT_EQ(r.bytes[kHeaderSize], 0xAB); // ring data is left as it was
    EXPECT_FALSE(init_region(r.bytes.data(), kRegionSize - 1));
}

TEST(SurfaceProtocol, CheckRefusesEveryBrokenHeaderField) {
    // Each case spoils one thing in a fresh, valid region. The version is reported back only for
    // WrongVersion, so it stays 0 elsewhere.
    struct Case {
        const char* what;
        void (*spoil)(SurfaceRegion&);
        u64 mapped;
        CheckError error;
        u32 version = 0;
    } cases[] = {
        {"intact", [](SurfaceRegion&) {}, kRegionSize, CheckError::None},
        {"mapping under a page", [](SurfaceRegion&) {}, 4095, CheckError::MappingTooSmall},
        {"mapping under the frames", [](SurfaceRegion&) {}, kRegionSize - 1, CheckError::WrongSizes},
        {"magic", [](SurfaceRegion& h) { h.magic = 0x46525350; }, kRegionSize, CheckError::WrongMagic},
        {"version", [](SurfaceRegion& h) { h.version = 7; }, kRegionSize, CheckError::WrongVersion, 7},
        {"total size", [](SurfaceRegion& h) { h.total_size += 4096; }, kRegionSize, CheckError::WrongSizes},
        {"frame offset", [](SurfaceRegion& h) { h.frame_offset = 0; }, kRegionSize, CheckError::WrongSizes},
        {"frame width 0",
         [](SurfaceRegion& h) {
             h.frame_width = 0;
             // The total is made to agree with the width, so that only the zero width is left to
             // refuse.
             h.total_size = expected_total(0, 1024);
         },
         kRegionSize, CheckError::WrongSizes},
        {"frames wider than 1024",
         [](SurfaceRegion& h) {
             // 2048 * 256 is half the pixels of a full frame, so the total would fit the mapping;
             // the limit on the width itself must refuse it.
             h.frame_width = 2048;
             h.frame_height = 256;
             h.total_size = expected_total(2048, 256);
         },
         kRegionSize, CheckError::WrongSizes},
        {"frame product wrapping 32 bits",
         [](SurfaceRegion& h) {
             // 0x10000 * 0x4000 * 4 is 2^32, which is 0 in 32 bits. A product taken that way would
             // agree with the total given here.
             h.frame_width = 0x10000;
             h.frame_height = 0x4000;
             h.total_size = kFrameOffset;
         },
         kRegionSize, CheckError::WrongSizes},
        {"smaller frames that fit",
         [](SurfaceRegion& h) {
             h.frame_width = 512;
             h.frame_height = 512;
             h.total_size = expected_total(512, 512);
         },
         kRegionSize, CheckError::None},
        {"ring data moved", [](SurfaceRegion& h) { h.rings[2].data_offset = kRegionSize - 8; }, kRegionSize,
         CheckError::WrongRings},
        {"ring capacity 0", [](SurfaceRegion& h) { h.rings[0].capacity = 0; }, kRegionSize, CheckError::WrongRings},
        {"ring capacity grown", [](SurfaceRegion& h) { h.rings[1].capacity = 0x80000; }, kRegionSize,
         CheckError::WrongRings},
    };
    for (const Case& c : cases) {
        Region r;
        c.spoil(r.header());
        const CheckResult got = check_region(r.bytes.data(), c.mapped);
        EXPECT_EQ(got.error, c.error) << c.what;
        EXPECT_EQ(got.version_found, c.version) << c.what;
    }
    // A null mapping is refused before any header field is read, whatever size is claimed.
    EXPECT_EQ(check_region(nullptr, kRegionSize).error, CheckError::MappingTooSmall);
}

TEST(SurfaceProtocol, CommandRingDropsWhenFullAndWritesAtWriteModCapacity) {
    std::vector<SurfaceCommand> records(kCommandRingRecords);
    const SurfaceCommand c{kCommandNavigate, 0, kNavSelect, 0, 0, 123};
    EXPECT_FALSE(command_put(records.data(), 1024, 1024, 0, c));        // full
    // 5 - 0xFFFFFC05 is 1024 in 32-bit arithmetic, so the ring is full although write is the
    // smaller number.
    EXPECT_FALSE(command_put(records.data(), 1024, 5, 0xFFFFFC05u, c)); // full across the wrap
    // The fill is 1031 - 8 = 1023, one short of full, and 1031 modulo 1024 puts the record at
    // index 7.
    EXPECT_TRUE(command_put(records.data(), 1024, 1024 + 7, 8, c));     // one read: room again
    EXPECT_EQ(records[7].time_ms, 123u);
    // 3 - 10 wraps to a huge fill, far over the capacity, so the command is dropped.
    EXPECT_FALSE(command_put(records.data(), 1024, 3, 10, c)); // counts past each other: not a fill to trust
}

TEST(SurfaceProtocol, MessagesArePaddedBoundedAndWrapByteByByte) {
    // The need is 4 bytes of length word plus the text rounded up to 4: 5 gives 4 + 8 = 12, and 9
    // gives 4 + 12 = 16. Text over 65536 bytes is refused even in an empty ring.
    struct Case {
        u32 length;
        u32 write, read;
        bool sent;
        u32 need;
    } cases[] = {
        {5, 0, 0, true, 12},
        {0, 0, 0, true, 4},
        {65536, 0, 0, true, 65540},
        {65537, 0, 0, false, 0},
        {8, kMessageRingBytes - 12, 0, true, 12},     // exactly the room left
        {9, kMessageRingBytes - 12, 0, false, 0},     // 16 needed, 12 left
        {3, 0xFFFFFFFEu, 0xFFFFFFFEu - 100, true, 8}, // counts wrap at 2^32
    };
    for (const Case& c : cases) {
        std::vector<u8> ring(kMessageRingBytes, 0xEE);
        const std::string text(c.length, 'x');
        // Starts at the old count, so a refused message can be seen to leave it untouched.
        u32 new_write = c.write;
        EXPECT_EQ(message_put(ring.data(), kMessageRingBytes, c.write, c.read, text.data(), c.length, new_write), c.sent)
            << c.length;
        if (c.sent)
            EXPECT_EQ(new_write - c.write, c.need) << c.length;
        else
            EXPECT_EQ(new_write, c.write);
    }

    // A message across the end of the data reads back whole, and the padding is not written.
    std::vector<u8> ring(kMessageRingBytes, 0xEE);
    // A count of 0x7FFFFFFA, 6 bytes before the end of the data; the 12 bytes written also carry
    // it past 2^31, where signed arithmetic would go wrong.
    const u32 start = 0x7FFFFFFFu / kMessageRingBytes * kMessageRingBytes + kMessageRingBytes - 6;
    u32 write = start;
    ASSERT_TRUE(message_put(ring.data(), kMessageRingBytes, write, start, "hello", 5, write));
    EXPECT_EQ(write, start + 12);
    EXPECT_EQ(ring[kMessageRingBytes - 6], 5); // the length word starts 6 bytes before the end
    // The length word and "he" fill the last 6 bytes, "llo" goes to 0 to 2 and the padding is 3 to
    // 5.
    EXPECT_EQ(ring[5], 0xEE);                  // the 3 padding bytes stay as they were
    const MessageAt at = message_next(ring.data(), kMessageRingBytes, write, start);
    ASSERT_EQ(at.step, MessageStep::Message);
    char back[5];
    ring_get(ring.data(), kMessageRingBytes, at.text_at, back, at.length);
    EXPECT_EQ(std::string(back, 5), "hello");
    // The reader steps over the padding as well, though at.length is just the 5 bytes of text.
    EXPECT_EQ(at.new_read, write);
}

TEST(SurfaceProtocol, ReaderNeverGoesPastWhatTheWriterPublished) {
    // The length word sits at 100, where each case's read count points.
    auto with_length = [](u32 length) {
        std::vector<u8> ring(kMessageRingBytes, 0);
        std::memcpy(ring.data() + 100, &length, 4);
        return ring;
    };
    // An oversized message whose end is known is skipped alone. When the length or the fill cannot
    // be right, no next message can be found, so the reader jumps to the write count. A length of
    // 0xFFFFFFFF plus 4 would wrap to 3 in 32 bits and seem to fit.
    struct Case {
        const char* what;
        u32 length_word;
        u32 write, read;
        MessageStep step;
        u32 new_read;
    } cases[] = {
        {"empty", 5, 100, 100, MessageStep::Empty, 100},
        {"a message", 5, 100 + 12, 100, MessageStep::Message, 112},
        {"oversized within the fill: skipped whole", 70000, 100 + 4 + 70000, 100, MessageStep::Oversized,
         100 + 4 + 70000},
        {"length beyond the fill", 64, 100 + 12, 100, MessageStep::Broken, 112},
        {"huge length", 0xFFFFFFFFu, 100 + 12, 100, MessageStep::Broken, 112},
        {"fill shorter than a length word", 5, 102, 100, MessageStep::Broken, 102},
        {"fill beyond the capacity", 5, 100 + kMessageRingBytes + 4, 100, MessageStep::Broken,
         100 + kMessageRingBytes + 4},
    };
    for (const Case& c : cases) {
        const std::vector<u8> ring = with_length(c.length_word);
        const MessageAt at = message_next(ring.data(), kMessageRingBytes, c.write, c.read);
        EXPECT_EQ(at.step, c.step) << c.what;
        EXPECT_EQ(at.new_read, c.new_read) << c.what;
        // A reader that went past the write count would make this difference wrap to a huge fill.
        EXPECT_LE(ring_fill(c.write, at.new_read), ring_fill(c.write, c.read)) << c.what;
    }
}

TEST(SurfaceProtocol, FrameViewStaysInsideTheMapping) {
    Region r;
    SurfaceRegion& h = r.header();
    h.frames[0] = {512, 1024, {}, 9};
    // Sizes larger than the header's frame are cut down to it, so the view is still given, at 1024
    // by 1024.
    h.frames[1] = {0xFFFFFFFFu, 0xFFFFFFFFu, {}, 10};
    h.frames[2] = {0, 100, {}, 11};
    FrameView v;
    ASSERT_TRUE(frame_view(r.bytes.data(), kRegionSize, 0, v));
    EXPECT_EQ(v.pixels, r.bytes.data() + kFrameOffset);
    EXPECT_EQ(v.width, 512u);
    EXPECT_EQ(v.height, 1024u);
    // The stride comes from the header's width, 1024 * 4, and not from the 512 pixels this frame
    // uses.
    EXPECT_EQ(v.stride, 4096u);
    EXPECT_EQ(v.sequence, 9u);
    ASSERT_TRUE(frame_view(r.bytes.data(), kRegionSize, 1, v));
    EXPECT_EQ(v.width, 1024u);
    EXPECT_EQ(v.height, 1024u);
    EXPECT_LE(v.pixels + v.length, r.bytes.data() + kRegionSize);
    EXPECT_FALSE(frame_view(r.bytes.data(), kRegionSize, 2, v)); // width 0
    EXPECT_FALSE(frame_view(r.bytes.data(), kRegionSize, 3, v)); // would start at the end of the mapping
    // Smaller frames: the last one ends inside its own slot.
    h.frame_width = 256;
    h.frame_height = 128;
    h.total_size = expected_total(256, 128);
    // The frame's own size still claims 1024 by 1024, but the header's smaller size is now the
    // limit; otherwise the view would run past the total.
    h.frames[2] = {1024, 1024, {}, 12};
    ASSERT_TRUE(frame_view(r.bytes.data(), kRegionSize, 2, v));
    EXPECT_EQ(v.width, 256u);
    EXPECT_EQ(v.height, 128u);
    EXPECT_LE(v.pixels + v.length, r.bytes.data() + expected_total(256, 128));
}

} // namespace
