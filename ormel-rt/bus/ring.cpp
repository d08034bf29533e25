/*
 * Passes named events between mods through a ring in the shared block. The block's counter holds
 * the next sequence number, and event s lives in entry s modulo the ring size, so a new event
 * replaces the one a full ring before it. A send checks and encodes before it takes the lock, then
 * fills the entry and advances the counter. A read copies out everything from the attachment's own
 * position up to the counter.
 */
#include "ormel-rt/bus/ring.h"

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/fields.h"

namespace ormel {

bool valid_event_name(std::string_view name) {
    if (name.empty() || name.size() >= bus::kNameField)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

Result<bool> bus_send_event(const BusAttachment& att, std::string_view name, std::span<const EventValue> values) {
    if (!valid_event_name(name))
        return Error::invalid_argument("an event name (lower-case letters, digits, `_.-:`, max 47)");
    std::string payload = encode_event_payload(values);
    if (payload.size() > bus::kPayloadMax)
        return Error::invalid_argument("event arguments over 448 bytes");
    if (!att.attached())
        return false;
    bus::Block* b = att.block;
    BusLock lock(b);
    const u64 seq = bus::load(b->event_counter);
    bus::Event& e = b->ring[seq % bus::kRingEntries];
    bus::store(e.sequence, seq);
    bus::store(e.sender, att.owner());
    bus::store(e.length, static_cast<u16>(payload.size()));
    bus::copy_name_field(e.name, name);
    volatile u8* p = e.payload;
    for (usize i = 0; i < payload.size(); ++i)
        p[i] = static_cast<u8>(payload[i]);
    // The counter moves after the entry is filled, so a counted event has its contents in place.
    bus::store(b->event_counter, seq + 1);
    return true;
}

BusEventBatch bus_read_events(BusAttachment& att) {
    BusEventBatch out;
    if (!att.attached())
        return out;
    bus::Block* b = att.block;
    BusLock lock(b);
    const u64 end = bus::load(b->event_counter);
    u64 start = att.read_position;
    if (start >= end)
        return out; // nothing new, or a position ahead of the counter: it stays
    if (end - start > bus::kRingEntries) {
        // With 256 entries, a start of 10 and an end of 300 give 34 lost events and a new start of
        // 44.
        out.overwritten = end - bus::kRingEntries - start;
        start = end - bus::kRingEntries;
    }
    for (u64 seq = start; seq < end; ++seq) {
        const bus::Event& e = b->ring[seq % bus::kRingEntries];
        if (bus::load(e.sequence) != seq)
            continue; // a faster writer already reused the entry
        BusEventRead ev;
        ev.sequence = seq;
        ev.name = bus::fixed_field_text(e.name);
        u16 sender = bus::load(e.sender);
        // Owner numbers are slot indexes plus one; the check keeps the table index in range.
        if (sender >= 1 && sender <= bus::kModSlots)
            ev.sender = bus::fixed_field_text(b->mods[sender - 1].name);
        u16 length = bus::load(e.length);
        // The length is read from shared memory, so it is capped before it sizes the copy.
        usize n = length < bus::kPayloadMax ? length : bus::kPayloadMax;
        const volatile u8* p = e.payload;
        ev.payload.resize(n);
        for (usize i = 0; i < n; ++i)
            ev.payload[i] = static_cast<char>(p[i]);
        out.events.push_back(std::move(ev));
    }
    att.read_position = end;
    return out;
}

} // namespace ormel
