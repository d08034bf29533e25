#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormel-rt/text/text_index.h"

namespace {

using namespace ormel;

TEST(TextIndex, FindsEveryTextAtItsFirstPositionThroughGrowth) {
    // Enough texts for many doublings of the table, with near-identical bytes.
    std::vector<std::string> list;
    TextIndex index;
    auto at = [&](usize i) -> const std::string& { return list[i]; };
    for (int i = 0; i < 5000; ++i) {
        std::string text = "mod.k" + std::to_string(i);
        ASSERT_EQ(index.find_or_add(text, list.size(), at), TextIndex::kAbsent);
        list.push_back(text);
    }
    EXPECT_EQ(index.size(), list.size());
    for (usize i = 0; i < list.size(); ++i) {
        EXPECT_EQ(index.find(list[i], at), i);
        // A text seen before answers its first position and records nothing.
        EXPECT_EQ(index.find_or_add(list[i], list.size(), at), i);
    }
    EXPECT_EQ(index.size(), list.size());
    const std::string absents[] = {"", "mod.k", "mod.k5000", "mod.k01", "MOD.K1", std::string("mod.k1\0", 7)};
    for (const std::string& absent : absents)
        EXPECT_EQ(index.find(absent, at), TextIndex::kAbsent) << absent;

    // An empty text is a text like any other; an empty index finds nothing.
    list.push_back("");
    EXPECT_EQ(index.find_or_add("", list.size() - 1, at), TextIndex::kAbsent);
    EXPECT_EQ(index.find("", at), list.size() - 1);
    TextIndex empty;
    empty.prefetch(TextIndex::hash("x"));
    EXPECT_EQ(empty.find("x", at), TextIndex::kAbsent);
}

} // namespace
