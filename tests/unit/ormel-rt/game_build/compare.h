// Entry-by-entry comparison of the library's game-build binding with the stand-in
// game's own tables: every entry the stand-in places for the library is paired with
// the binding's value, once.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"

namespace binding_test {

using ormel::u64;

// (binding offset, stand-in function): each equal, each function paired once, every
// function that is not the stand-in's own paired, and the stand-in's own ones at
// offsets the binding does not have.
template <typename Fn, typename Slot, std::size_t N>
void expect_functions(const std::vector<std::pair<u64, Fn>>& pairs, const Slot (&table)[N]) {
    std::set<Fn> compared;
    std::set<u64> binding_offsets;
    for (const auto& [binding, fn] : pairs) {
        const Slot& slot = table[static_cast<int>(fn)];
        SCOPED_TRACE(slot.name);
        EXPECT_EQ(binding, slot.rva);
        EXPECT_TRUE(compared.insert(fn).second);
        binding_offsets.insert(binding);
    }
    for (const Slot& f : table) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(compared.count(f.fn) == 1, !f.stand_in_only);
        if (f.stand_in_only) {
            EXPECT_EQ(binding_offsets.count(f.rva), 0u);
        }
    }
}

// (binding offset, stand-in command or data slot): one pair for every entry of the table.
template <typename Key, typename Slot, std::size_t N>
void expect_slots(const std::vector<std::pair<u64, Key>>& pairs, const Slot (&table)[N]) {
    ASSERT_EQ(pairs.size(), N);
    std::set<Key> compared;
    for (const auto& [binding, key] : pairs) {
        SCOPED_TRACE(static_cast<int>(key));
        EXPECT_EQ(binding, table[static_cast<int>(key)].rva);
        EXPECT_TRUE(compared.insert(key).second);
    }
}

} // namespace binding_test
