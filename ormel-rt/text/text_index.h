// Positions in a list of texts, found by the texts' bytes: an open-addressing table
// kept beside a list that owns the texts and keeps its own order. Loading outside
// input looks up every key it reads; a linear search there is quadratic.
#pragma once

#include <string_view>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

class TextIndex {
public:
    static constexpr usize kAbsent = ~usize{0};

    static u32 hash(std::string_view text);

    // The position recorded for `text` (whose hash is `h`), or kAbsent. `text_at(p)`
    // answers the list's text at a recorded position p.
    template <typename TextAt>
    usize find(std::string_view text, u32 h, const TextAt& text_at) const {
        if (slots_.empty())
            return kAbsent;
        for (usize i = h & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.position == 0)
                return kAbsent;
            if (s.hash == h && std::string_view(text_at(s.position - 1)) == text)
                return s.position - 1;
        }
    }
    template <typename TextAt>
    usize find(std::string_view text, const TextAt& text_at) const {
        return find(text, hash(text), text_at);
    }

    // The position recorded for `text`; when there is none, `position` is recorded
    // for it and the answer is kAbsent.
    template <typename TextAt>
    usize find_or_add(std::string_view text, u32 h, usize position, const TextAt& text_at) {
        if ((count_ + 1) * 2 > slots_.size())
            reserve(count_ + 1);
        usize i = h & mask();
        for (; slots_[i].position != 0; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.hash == h && std::string_view(text_at(s.position - 1)) == text)
                return s.position - 1;
        }
        slots_[i] = Slot{h, checked_position(position)};
        ++count_;
        return kAbsent;
    }
    template <typename TextAt>
    usize find_or_add(std::string_view text, usize position, const TextAt& text_at) {
        return find_or_add(text, hash(text), position, text_at);
    }

    // Starts loading the slot a lookup of hash `h` reads first. A caller that goes
    // through many texts asks a few texts ahead, so the memory reads overlap.
    void prefetch(u32 h) const {
        // Integer arithmetic: an empty table gives a wild address, which a prefetch
        // ignores. (A prefetch behind a test of the table's size is dropped by GCC 12.)
        const u64 at = reinterpret_cast<u64>(slots_.data()) + (h & mask()) * sizeof(Slot);
        __builtin_prefetch(reinterpret_cast<const void*>(at));
    }

    // Makes room for `count` texts in all.
    void reserve(usize count);
    usize size() const { return count_; }

private:
    struct Slot {
        u32 hash;
        u32 position; // position + 1; 0 marks an empty slot
    };

    static u32 checked_position(usize position);
    usize mask() const { return slots_.size() - 1; }

    std::vector<Slot> slots_;
    usize count_ = 0;
};

// How far ahead bulk loops prefetch.
inline constexpr usize kTextIndexLookahead = 16;

} // namespace ormel
