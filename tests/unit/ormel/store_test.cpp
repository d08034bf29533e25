#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/host_fixture.h"
#include "ormel/context.h"
#include "ormel/store.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/file_faults.h"

namespace {

using namespace ormel;

std::string all_utf8_text() {
    // Every byte that can appear in UTF-8 text, plus characters of every length.
    std::string s;
    for (int b = 1; b < 0x80; ++b)
        s.push_back(static_cast<char>(b));
    s += "\xc3\xa9\xe2\x80\xba\xf0\x9f\x98\x80\\n\\\\";
    return s;
}

TEST(StoreText, EscapesRoundTrip) {
    std::vector<std::pair<std::string, std::string>> entries = {
        {"ostrel.plain", "value"},
        {"key\twith\ttabs", "line one\nline two\r\n"},
        {"back\\slash", "\\t is not a tab"},
        {"ostrel.every_byte", all_utf8_text()},
        {"ostrel.empty", ""},
    };
    std::string text = store_file_text(entries);
    EXPECT_EQ(text.rfind("# Ormel store 1\n", 0), 0u);
    std::vector<std::pair<std::string, std::string>> back;
    EXPECT_EQ(store_parse(text, back), 0u);
    EXPECT_EQ(back, entries);
}

TEST(StoreText, BadLinesDuplicatesAndLineEnds) {
    std::string text =
        "# Ormel store 1\r\n\r\n# comment\nostrel.a\t1\r\r\nno tab here\n\tempty key\nostrel.b\tbad \\x escape\n"
        "ostrel.c\t3\nostrel.a\t2\ntrailing\\\t4\nostrel.d\t5\nostrel.c\t6\n";
    std::vector<std::pair<std::string, std::string>> entries;
    EXPECT_EQ(store_parse(text, entries), 4u);
    std::vector<std::pair<std::string, std::string>> want = {{"ostrel.a", "2"}, {"ostrel.c", "6"}, {"ostrel.d", "5"}};
    EXPECT_EQ(entries, want);
}

class StoreFiles : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        set_link_pointer();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
    }
    ModCell cell{std::string("ormel-test")};
    std::string path = "mods/ormel-test/store.txt";
    std::vector<std::string> messages() { return log_messages(host()); }
    void tick_at(u64 now) {
        auto ctx = cell.borrow();
        store_write_back(ctx->store, now);
    }
};

TEST_F(StoreFiles, WriteBeforeReadKeepsTheFilesKeysAndWritesOnceAfterTheLastChange) {
    host().write_game_file(path, "# Ormel store 1\nostrel.rep\t40\nostrel.cash\t7\n");
    ASSERT_TRUE(store_set(cell, 1000, "ostrel.cash", "8").is_ok());
    ASSERT_TRUE(store_set(cell, 1400, "ostrel.new", "x").is_ok());
    ASSERT_TRUE(store_set(cell, 1800, "ostrel.rep", "41").is_ok());
    tick_at(2700);
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.rep\t40\nostrel.cash\t7\n");
    tick_at(2800); // 1000 ms after the third set
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.rep\t41\nostrel.cash\t8\nostrel.new\tx\n");
    EXPECT_FALSE(host().game_file_exists(path + ".tmp"));
    EXPECT_EQ((*cell.borrow()).store.changed, 0u);

    // A fresh start reads what was written.
    ModCell again{std::string("ormel-test")};
    EXPECT_EQ(store_get(again, "ostrel.rep"), std::optional<std::string>("41"));
    EXPECT_EQ(store_get_i64(again, "ostrel.cash"), std::optional<i64>(8));
}

TEST_F(StoreFiles, NumbersReadBackAsTheyWereStored) {
    struct Case {
        const char* text;
        std::optional<i64> value;
    };
    const Case cases[] = {
        {" 42 ", 42},
        {"+7", 7},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
        {"12a", std::nullopt},
        {"\xe2\x80\x83"
         "5",
         5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store_set(cell, 0, "n", c.text).is_ok());
        EXPECT_EQ(store_get_i64(cell, "n"), c.value) << c.text;
    }
    ASSERT_TRUE(store_set_i64(cell, 0, "min", INT64_MIN).is_ok());
    ASSERT_TRUE(store_set_u64(cell, 0, "max", UINT64_MAX).is_ok());
    ASSERT_TRUE(store_set_u8(cell, 0, "u8", 255).is_ok());
    EXPECT_EQ(store_get(cell, "min"), std::optional<std::string>("-9223372036854775808"));
    EXPECT_EQ(store_get(cell, "max"), std::optional<std::string>("18446744073709551615"));
    EXPECT_EQ(store_get(cell, "u8"), std::optional<std::string>("255"));
}

TEST_F(StoreFiles, EveryKeyTheSettersTakeReadsBackAndTheRestIsRefused) {
    host().write_game_file("mods/placeholder", "");
    using Pair = std::pair<std::string, std::string>;
    struct Refused {
        Pair set;
        const char* why;
    };
    const Refused refused[] = {
        {{"", "v"}, "a store key can't be empty"},
        {{"#", "v"}, "a store key can't begin with `#`"},
        {{"# Ormel store 1", ""}, "a store key can't begin with `#`"},
        {{"#ostrel.rep", "41"}, "a store key can't begin with `#`"},
        {{"\xFF", "v"}, "store keys and values are UTF-8 text"},
        {{"ostrel.\xC0\xAF", "v"}, "store keys and values are UTF-8 text"},     // overlong
        {{"ostrel.\xED\xA0\x80", "v"}, "store keys and values are UTF-8 text"}, // surrogate
        {{"ostrel.cut", "cut \xE2\x80"}, "store keys and values are UTF-8 text"},
    };
    for (const Refused& r : refused) {
        Status set = store_set(cell, 0, r.set.first, r.set.second);
        ASSERT_TRUE(set.is_error()) << r.set.first;
        EXPECT_EQ(set.error(), Error::invalid_argument(r.why)) << r.set.first;
        EXPECT_EQ(store_get(cell, r.set.first), std::nullopt);
    }
    EXPECT_EQ((*cell.borrow()).store.changed, 0u);

    // What the file escapes or leaves alone, each of the reader's rules nearby.
    std::vector<Pair> taken = {
        {"tab\tkey", "tab\tvalue"},
        {"lf\nkey", "lf\nvalue\n"},
        {"cr\rkey\r", "cr at the end\r"},
        {"\r\n", "\r\n\r\n"},
        {"\\", "\\"},
        {"back\\tslash", "\\n is not a line"},
        {std::string("nul\0key", 7), std::string(1, '\0')},
        {"\xEF\xBB\xBF#bom", "a byte order mark, then #"},
        {" #", "#"},
        {"\t#", ""},
        {"\xE2\x80\x83#", "after an em space"},
        {"\xF0\x9F\x98\x80", "\xC3\xA9"},
    };
    for (const Pair& p : taken)
        ASSERT_TRUE(store_set(cell, 0, p.first, p.second).is_ok()) << p.first;

    // A seeded sweep over the same kinds of bytes: every set is taken, or refused
    // for one of the reasons above.
    const std::string_view alphabet[] = {
        "a", "#", "\t", "\n", "\r", "\\", std::string_view("\0", 1), "\xFF", "\xEF\xBB\xBF", "\xC3\xA9", " ", "n", "t"};
    std::mt19937_64 rng(20250302);
    auto text = [&] {
        std::string t;
        for (usize n = rng() % 6; n > 0; --n)
            t += alphabet[rng() % std::size(alphabet)];
        return t;
    };
    for (int i = 0; i < 2000; ++i) {
        std::string key = text();
        std::string value = text();
        Status set = store_set(cell, 0, key, value);
        bool readable = !key.empty() && key[0] != '#' && key.find('\xFF') == std::string::npos &&
                        value.find('\xFF') == std::string::npos;
        ASSERT_EQ(set.is_ok(), readable) << key;
        if (readable) {
            auto same = std::find_if(taken.begin(), taken.end(), [&](const Pair& p) { return p.first == key; });
            if (same != taken.end())
                same->second = value;
            else
                taken.push_back({key, value});
        }
    }
    ASSERT_TRUE(store_commit(cell).is_ok());

    ModCell again{std::string("ormel-test")};
    for (const Pair& p : taken)
        EXPECT_EQ(store_get(again, p.first), std::optional<std::string>(p.second)) << p.first;
    EXPECT_EQ((*again.borrow()).store.entries->size(), taken.size());
    EXPECT_TRUE(messages().empty());
}

TEST_F(StoreFiles, ASetThatWouldTakeTheFilePastTheCapIsRefused) {
    // Exactly at the cap, with the writer's escapes counted: "# Ormel store 1\n",
    // then "big", TAB, 1000 backslashes written as 2000 bytes, the rest, LF.
    host().write_game_file("mods/placeholder", "");
    std::string value(1000, '\\');
    value += std::string(kModFileCap - 16 - 3 - 1 - 2000 - 1, 'x');
    ASSERT_TRUE(store_set(cell, 0, "big", value).is_ok());
    Status over = store_set(cell, 0, "k", "");
    ASSERT_TRUE(over.is_error());
    EXPECT_EQ(over.error(), Error::invalid_argument("the store can't grow past 16 MiB"));

    // A shorter value frees its bytes (three backslashes, six bytes) for another key.
    ASSERT_TRUE(store_set(cell, 0, "big", value.substr(3)).is_ok());
    ASSERT_TRUE(store_set(cell, 0, "k", "abc").is_ok());
    EXPECT_TRUE(store_set(cell, 0, "k", "abcd").is_error());
    ASSERT_TRUE(store_commit(cell).is_ok());
    EXPECT_EQ(host().read_game_file(path).size(), kModFileCap);

    ModCell again{std::string("ormel-test")};
    EXPECT_EQ(store_get(again, "k"), std::optional<std::string>("abc"));
    EXPECT_EQ(store_get(again, "big"), std::optional<std::string>(value.substr(3)));
    // Loaded from the file, the store counts its bytes again.
    EXPECT_TRUE(store_set(again, 0, "k", "abcd").is_error());
    EXPECT_TRUE(store_set(again, 0, "k", "ab").is_ok());
}

TEST_F(StoreFiles, AFailedWriteBackIsLoggedOnceAndTriedAgainEverySecond) {
    host().write_game_file("mods/placeholder", "");
    host().write_game_file("mods/ormel-test", "a file where the folder should be");
    ASSERT_TRUE(store_set(cell, 0, "k", "v").is_ok());
    tick_at(1000);
    tick_at(1500); // not yet: the next try comes a second after the failed one
    tick_at(2000);
    tick_at(3000);
    EXPECT_EQ(messages(), (std::vector<std::string>{"store: file error: can't create the mod's folder"}));
    EXPECT_EQ((*cell.borrow()).store.changed, 1u);
    Status committed = store_commit(cell);
    ASSERT_TRUE(committed.is_error());
    EXPECT_EQ(committed.error().display(), "file error: can't create the mod's folder");
    EXPECT_EQ((*cell.borrow()).store.changed, 1u);

    // Once the folder can be made, the next try writes the store and says so.
    std::filesystem::remove(host().game_path("mods/ormel-test"));
    tick_at(4000);
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nk\tv\n");
    EXPECT_EQ((*cell.borrow()).store.changed, 0u);
    EXPECT_EQ(messages().back(), "store: written again after 3 failed write(s)");
}

TEST_F(StoreFiles, BadLinesAreCountedInOneLine) {
    host().write_game_file(path, "# Ormel store 1\nno tab\n\tv\nk\tback\\xslash\ngood\t1\n");
    EXPECT_EQ(store_get(cell, "good"), std::optional<std::string>("1"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"store: 3 unreadable line(s) in store.txt ignored"}));
}

TEST_F(StoreFiles, UnreadableFileIsSetAsideNotReplaced) {
    // Over the size cap: the store starts empty, but the player's file must survive.
    std::string huge(kModFileCap + 1, 'x');
    host().write_game_file(path, huge);
    EXPECT_EQ(store_get(cell, "ostrel.rep"), std::nullopt);
    ASSERT_TRUE(store_set(cell, 0, "ostrel.rep", "1").is_ok());
    ASSERT_TRUE(store_commit(cell).is_ok());
    EXPECT_EQ(host().read_game_file(path + ".bad").size(), huge.size());
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.rep\t1\n");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "store: store.txt could not be read; kept it as store.txt.bad and started a new one"}));
}

TEST_F(StoreFiles, AStoreThatCannotBeReplacedKeepsTheOldFileWholeAndStaysChanged) {
    // A folder named store.txt.tmp, a failing move: writing the store in place instead
    // would empty the only good copy, and a full disk would then leave nothing.
    const std::string old = "# Ormel store 1\nostrel.rep\t40\n";
    struct Case {
        const char* what;
        bool folder_in_the_way; // else the move fails
    } cases[] = {{"the move fails", false}, {"a folder holds store.txt.tmp", true}};
    u64 now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().write_game_file(path, old);
        ModCell fresh{std::string("ormel-test")};
        ASSERT_TRUE(store_set(fresh, now, "ostrel.rep", "41").is_ok());
        if (c.folder_in_the_way)
            host().write_game_file(path + ".tmp/x", "");
        standin::GameImports::fail_moves(!c.folder_in_the_way);
        Status committed = store_commit(fresh);
        ASSERT_TRUE(committed.is_error());
        EXPECT_EQ(committed.error().display(), "file error: can't write the file");
        EXPECT_EQ(host().read_game_file(path), old);
        EXPECT_EQ((*fresh.borrow()).store.changed, 1u);
        standin::file_faults::reset();
        standin::GameImports::fail_moves(false);
        std::filesystem::remove_all(host().game_path(path + ".tmp"));
        EXPECT_FALSE(host().game_file_exists(path + ".tmp"));
        // The write-back tries again and gets it through.
        {
            auto ctx = fresh.borrow();
            store_write_back(ctx->store, now + 1000);
        }
        EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.rep\t41\n");
        EXPECT_EQ((*fresh.borrow()).store.changed, 0u);
        now += 10000;
    }
}

TEST_F(StoreFiles, AStoreWhoseReadFailsIsSetAsideNotCutShort) {
    // A failed ReadFile once read as the end of the file: the store loaded empty and the
    // write-back replaced the file with the new key alone (fault sweeps).
    const std::string old = "# Ormel store 1\nostrel.rep\t40\nostrel.cash\t7\n";
    host().write_game_file(path, old);
    standin::file_faults::fail_next("ReadFile");
    ASSERT_TRUE(store_set(cell, 1000, "ostrel.new", "x").is_ok());
    tick_at(2000);
    EXPECT_EQ(host().read_game_file(path + ".bad"), old);
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.new\tx\n");
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "store: store.txt could not be read; kept it as store.txt.bad and started a new one"});
}

TEST_F(StoreFiles, AStoreThatCouldNeitherBeReadNorSeenIsNeverReplaced) {
    // The read fails and so does the look at the path: the store loads as a new one, but
    // the file there is the player's. The first write only creates the store, finds the
    // file, and the next one sets it aside.
    const std::string old = "# Ormel store 1\nostrel.rep\t40\n";
    host().write_game_file(path, old);
    standin::file_faults::reset();
    standin::file_faults::arm(1, standin::file_faults::Fault::Fail);        // CreateFileW of the read
    standin::file_faults::arm_second(2, standin::file_faults::Fault::Fail); // GetFileAttributesW
    ASSERT_TRUE(store_set(cell, 1000, "ostrel.new", "x").is_ok());
    standin::file_faults::reset();
    tick_at(2000);
    EXPECT_EQ(host().read_game_file(path), old);
    tick_at(3000);
    EXPECT_EQ(host().read_game_file(path + ".bad"), old);
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.new\tx\n");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "store: file error: can't write the file",
                              "store: store.txt could not be read; kept it as store.txt.bad and started a new one",
                              "store: written again after 1 failed write(s)"}));
}

TEST_F(StoreFiles, ACrashBeforeTheMoveLeavesTheOldStoreWhole) {
    host().write_game_file(path, "# Ormel store 1\nostrel.rep\t40\n");
    ASSERT_TRUE(store_set(cell, 0, "ostrel.rep", "41").is_ok());
    // The new text is written and flushed to the temporary file; the process then
    // dies before the move replaces the store.
    standin::GameImports::before_move([] { fatal_stop("the process died here"); });
    auto died = host().expect_fatal([&] { (void)store_commit(cell); });
    standin::GameImports::before_move(nullptr);
    ASSERT_TRUE(died.has_value());
    EXPECT_EQ(host().read_game_file(path), "# Ormel store 1\nostrel.rep\t40\n");
    EXPECT_EQ(host().read_game_file(path + ".tmp"), "# Ormel store 1\nostrel.rep\t41\n");
    // The next start reads the whole old store.
    ModCell restarted{std::string("ormel-test")};
    EXPECT_EQ(store_get(restarted, "ostrel.rep"), std::optional<std::string>("40"));
}

} // namespace
