/*
 * Shares short-lived input state between mods through atomic words in the block, without the bus
 * lock. The menu time and the pad word need just a block pointer, while the chord functions need
 * an attached slot and write to that slot's entry. A chord is pressed once, refreshed against the
 * current keys so that released ones drop out, and cleared at the end. Refresh and clear do
 * nothing until the chord area carries its magic.
 */
#include "ormel-rt/bus/words.h"

namespace ormel {

namespace {

constexpr u64 kPadWordMaxAgeMs = 250;
// The pad word has 48 bits for the time, so both the stored time and the age are cut to that
// width.
constexpr u64 kLow48 = (u64{1} << 48) - 1;

bool chord_area_ready(const bus::Block* b) {
    return __atomic_load_n(&b->chord_magic, __ATOMIC_ACQUIRE) == bus::kChordMagicWord;
}

void set_bit(ChordBits& bits, u8 vk) { bits[vk / 64] |= u64{1} << (vk % 64); }

// A modifier counts as held while any code of its family is down; other keys are looked up
// directly.
bool still_held(const KeySnapshot& keys, u8 vk) {
    std::span<const u8> family = modifier_vk_family(vk);
    if (family.empty())
        return keys.vk_down(vk);
    for (u8 code : family)
        if (keys.vk_down(code))
            return true;
    return false;
}

} // namespace

void bus_raise_menu_open_until(bus::Block* b, u64 until) {
    if (!b)
        return;
    u64 seen = __atomic_load_n(&b->menu_open_until, __ATOMIC_RELAXED);
    // A failed exchange loads the current value into `seen`, so the loop retries, or ends once
    // another mod has stored a time at least as late.
    while (seen < until &&
           !__atomic_compare_exchange_n(&b->menu_open_until, &seen, until, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
    }
}

bool bus_menu_open(const bus::Block* b, u64 now_ms) { return b && now_ms < bus::load(b->menu_open_until); }

void bus_store_pad_word(bus::Block* b, u64 now_ms, u16 buttons) {
    if (b)
        bus::store(b->pad_word, ((now_ms & kLow48) << 16) | buttons);
}

std::optional<u16> bus_pad_buttons(const bus::Block* b, u64 now_ms) {
    if (!b)
        return std::nullopt;
    u64 word = bus::load(b->pad_word);
    // Zero is taken as a word nobody has written.
    if (word == 0)
        return std::nullopt;
    // The mask makes the subtraction wrap at 48 bits: a word written at 2^48 - 10 and read at 5 is
    // 15 ms old. A time ahead of now wraps to a huge age and is refused.
    u64 age = ((now_ms & kLow48) - (word >> 16)) & kLow48;
    if (age > kPadWordMaxAgeMs)
        return std::nullopt;
    return static_cast<u16>(word & 0xFFFF);
}

ChordBits chord_bits_of(KeyBinding binding) {
    ChordBits bits{};
    for (u8 vk : binding_key_codes(binding)) {
        std::span<const u8> family = modifier_vk_family(vk);
        if (family.empty())
            set_bit(bits, vk);
        for (u8 code : family)
            set_bit(bits, code);
    }
    return bits;
}

void bus_chord_press(const BusAttachment& att, const ChordBits& bits, u64 now_ms) {
    if (!att.attached())
        return;
    bus::Block* b = att.block;
    u64 expected = 0;
    // When the exchange fails, `expected` holds the value found, so an area already set up passes
    // the second test.
    if (!__atomic_compare_exchange_n(&b->chord_magic, &expected, bus::kChordMagicWord, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE) &&
        expected != bus::kChordMagicWord)
        return;
    bus::ChordSlot& slot = b->chords[att.slot];
    // The bits are added to those of earlier chords whose keys are still down.
    for (usize w = 0; w < bits.size(); ++w)
        if (bits[w])
            __atomic_fetch_or(&slot.keys[w], bits[w], __ATOMIC_ACQ_REL);
    bus::store(slot.refreshed_ms, now_ms);
}

void bus_chord_refresh(const BusAttachment& att, const KeySnapshot& keys, u64 now_ms) {
    if (!att.attached() || !chord_area_ready(att.block))
        return;
    bus::ChordSlot& slot = att.block->chords[att.slot];
    bool any = false;
    for (usize w = 0; w < 4; ++w) {
        u64 word = bus::load(slot.keys[w]);
        if (word == 0)
            continue;
        u64 gone = 0;
        // Visits the set bits from the lowest up. Bit 6 of word 1 is key code 70.
        for (u64 rest = word; rest; rest &= rest - 1) {
            u32 bit = static_cast<u32>(__builtin_ctzll(rest));
            if (!still_held(keys, static_cast<u8>(w * 64 + bit)))
                gone |= u64{1} << bit;
        }
        // Clears just the released bits in one atomic step, so bits added since the load survive
        // and count in `left`.
        u64 left = gone ? __atomic_and_fetch(&slot.keys[w], ~gone, __ATOMIC_ACQ_REL) : word;
        any = any || left != 0;
    }
    if (any)
        bus::store(slot.refreshed_ms, now_ms);
}

void bus_chord_clear(const BusAttachment& att) {
    if (!att.attached() || !chord_area_ready(att.block))
        return;
    for (u64& w : att.block->chords[att.slot].keys)
        __atomic_store_n(&w, u64{0}, __ATOMIC_RELEASE);
}

} // namespace ormel
