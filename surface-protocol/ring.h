// Ring arithmetic of the phone-surface region, as pure functions over counts and a
// data area, so that both sides of the region frame messages the same way.
#pragma once

#include "surface-protocol/region.h"

namespace ormel::surface {

// Entries written and not yet read; counts wrap at 2^32.
inline constexpr u32 ring_fill(u32 write, u32 read) { return write - read; }

// Room left; 0 when the counts claim more than the ring holds.
inline constexpr u32 ring_room(u32 capacity, u32 write, u32 read) {
    const u32 fill = ring_fill(write, read);
    return fill >= capacity ? 0 : capacity - fill;
}

// Ring bytes a message of `length` text bytes takes: the length word and the text
// padded to a multiple of 4.
inline constexpr u64 message_need(u64 length) { return 4 + round_up(length, 4); }

// Copies `length` bytes into a ring of `capacity` bytes starting at position `at`.
inline void ring_put(u8* data, u32 capacity, u32 at, const void* src, u32 length) {
    const auto* s = static_cast<const u8*>(src);
    u32 pos = at % capacity;
    for (u32 i = 0; i < length; ++i) {
        data[pos] = s[i];
        pos = pos + 1 == capacity ? 0 : pos + 1;
    }
}

inline void ring_get(const u8* data, u32 capacity, u32 at, void* dst, u32 length) {
    auto* d = static_cast<u8*>(dst);
    u32 pos = at % capacity;
    for (u32 i = 0; i < length; ++i) {
        d[i] = data[pos];
        pos = pos + 1 == capacity ? 0 : pos + 1;
    }
}

// Writes one message at the write count; false (nothing written) when it is over
// 65,536 bytes or does not fit. The caller then stores the returned write count.
inline bool message_put(u8* data, u32 capacity, u32 write, u32 read, const void* text, u32 length, u32& new_write) {
    if (length > kMaxMessage || capacity == 0)
        return false;
    const u64 need = message_need(length);
    if (ring_room(capacity, write, read) < need)
        return false;
    const u32 word = length;
    ring_put(data, capacity, write, &word, 4);
    ring_put(data, capacity, write + 4, text, length);
    new_write = write + static_cast<u32>(need);
    return true;
}

enum class MessageStep : u8 {
    Empty,     // read == write
    Message,   // a message of `length` bytes starts at `text_at`
    Oversized, // a whole message over 65,536 bytes: skipped, nothing delivered
    Broken,    // counts or length word that no writer of this protocol makes: resynchronised
};

struct MessageAt {
    MessageStep step = MessageStep::Empty;
    u32 text_at = 0;  // ring position (count) of the text's first byte
    u32 length = 0;   // text bytes
    u32 new_read = 0; // the read count to store after taking it
};

// The next message of a ring as the reader sees it. Every answer keeps the reader
// within what the writer has published: a message longer than 65,536 bytes is
// skipped whole when it lies within the fill, and a fill beyond the capacity, a
// fill too short for a length word or a length beyond the fill move the read
// count to the write count instead of consuming bytes that were never written.
inline MessageAt message_next(const u8* data, u32 capacity, u32 write, u32 read) {
    MessageAt at;
    const u32 fill = ring_fill(write, read);
    if (fill == 0) {
        at.new_read = read;
        return at;
    }
    at.new_read = write;
    if (capacity == 0 || fill > capacity || fill < 4) {
        at.step = MessageStep::Broken;
        return at;
    }
    u32 length = 0;
    ring_get(data, capacity, read, &length, 4);
    const u64 need = message_need(length);
    if (need > fill) {
        at.step = MessageStep::Broken;
        return at;
    }
    at.new_read = read + static_cast<u32>(need);
    if (length > kMaxMessage) {
        at.step = MessageStep::Oversized;
        return at;
    }
    at.step = MessageStep::Message;
    at.text_at = read + 4;
    at.length = length;
    return at;
}

// Ring 0: a command at record (write mod capacity); false when the ring is full.
inline bool command_put(SurfaceCommand* records, u32 capacity, u32 write, u32 read, const SurfaceCommand& c) {
    if (capacity == 0 || ring_fill(write, read) >= capacity)
        return false;
    records[write % capacity] = c;
    return true;
}

} // namespace ormel::surface
