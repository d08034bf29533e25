#include "ormel-rt/text/text_index.h"

#include "ormel-rt/fatal.h"

namespace ormel {

u32 TextIndex::hash(std::string_view text) {
    // FNV-1a, then a finaliser so that the low bits, which pick the slot, depend on
    // every byte.
    u64 h = 0xcbf29ce484222325ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<u32>(h);
}

u32 TextIndex::checked_position(usize position) {
    ORMEL_VERIFY(position < 0xFFFFFFFFu);
    return static_cast<u32>(position + 1);
}

void TextIndex::reserve(usize count) {
    // At most half full, so probe runs stay short.
    usize slots = slots_.empty() ? 16 : slots_.size();
    while (slots < count * 2)
        slots *= 2;
    if (slots == slots_.size())
        return;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(slots, Slot{0, 0});
    for (const Slot& s : old) {
        if (s.position == 0)
            continue;
        usize i = s.hash & mask();
        while (slots_[i].position != 0)
            i = (i + 1) & mask();
        slots_[i] = s;
    }
}

} // namespace ormel
