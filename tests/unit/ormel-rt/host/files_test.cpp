#include <string>

#include "tests/unit/ormel/game/fixture.h"
#include "ormel-rt/text/utf8.h"
#include "standin/host/file_faults.h"

namespace ormel::testing_only {
void reset_link_pointers();
}

namespace {

using namespace ormel;
using standin::GameImports;

class Files : public GameFixture {};

TEST_F(Files, GameDirectoryKeepsTheFolderOfPathsThatFit) {
    // A path the host had to cut (520 units or more) must not yield a wrong folder.
    auto path_of_length = [](size_t units) {
        std::u16string p = u"C:\\";
        p.append(units - p.size() - 6, u'a');
        return p + u"\\g.exe";
    };
    struct Case {
        std::u16string module;
        std::u16string folder;
    } cases[] = {
        {u"C:\\Games\\OpenWorld\\Game.exe", u"C:\\Games\\OpenWorld\\"},
        {u"C:/Games/Game.exe", u"C:/Games/"},
        {u"Game.exe", u""},
        {u"", u""},
        {path_of_length(519), path_of_length(519).substr(0, 514)},
        {path_of_length(520), u""},
        {path_of_length(700), u""},
    };
    for (const Case& c : cases) {
        host().set_module_file_name(c.module);
        EXPECT_EQ(game_directory(), c.folder) << utf16_to_utf8(c.module).size();
    }
}

TEST_F(Files, PathPartsTakeEitherSlash) {
    struct Case {
        std::u16string_view path;
        std::u16string_view trimmed;  // drop_trailing_separators
        std::u16string_view folder;   // folder_part
        std::u16string_view with_one; // with_trailing_separator
    } cases[] = {
        {u"C:\\Games\\OpenWorld", u"C:\\Games\\OpenWorld", u"C:\\Games\\", u"C:\\Games\\OpenWorld\\"},
        {u"C:/Games/OpenWorld//", u"C:/Games/OpenWorld", u"C:/Games/OpenWorld//", u"C:/Games/OpenWorld//"},
        {u"C:\\Games/x\\", u"C:\\Games/x", u"C:\\Games/x\\", u"C:\\Games/x\\"},
        {u"Game.exe", u"Game.exe", u"", u"Game.exe\\"},
        {u"\\", u"", u"\\", u"\\"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16_to_utf8(c.path));
        EXPECT_EQ(drop_trailing_separators(c.path), c.trimmed);
        EXPECT_EQ(folder_part(c.path), c.folder);
        EXPECT_EQ(with_trailing_separator(c.path), c.with_one);
    }
}

TEST_F(Files, WidePathJoinsPiecesAndConvertsTheTail) {
    EXPECT_EQ(wide_path({u"C:\\Games\\", u"OpenWorld\\"}, "mods\\caf\xc3\xa9.toml"),
              u"C:\\Games\\OpenWorld\\mods\\caf\u00e9.toml");
    EXPECT_EQ(wide_path(u"", "a\xf0\x9f\x98\x80"), u"a\U0001F600");
}

// With and without the game's size query: the read itself must enforce the cap too.
class FilesCappedRead : public Files, public ::testing::WithParamInterface<bool> {};

TEST_P(FilesCappedRead, AnswersFilesUpToTheCapAndNothingLonger) {
    if (!GetParam())
        GameImports::clear_slot(GameImport::FindFirstFileW);
    struct Case {
        size_t size;
        u64 cap;
        bool whole;
        std::uint32_t failing_read = 0; // this ReadFile call fails (0: none)
    } cases[] = {
        {65536, 65536, true},
        {65537, 65536, false},
        {0, 0, true},
        {1, 0, false},
        {(3 << 20) + 5, 4 << 20, true}, // several 1 MiB requests
        {(2 << 20) + 1, 2 << 20, false},
        // A failed read is no end of the file: nothing, not the bytes so far (fault sweeps).
        {100, 65536, false, 1},
        {(3 << 20) + 5, 4 << 20, false, 2},
        {100, 65536, true, 3}, // the read after the end of the file is not made
    };
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        host().write_game_file("data.bin", bytes);
        if (c.failing_read != 0)
            standin::file_faults::fail_next("ReadFile", c.failing_read);
        std::optional<std::string> got = read_file_capped(game_path("data.bin"), c.cap);
        if (c.whole) {
            ASSERT_TRUE(got.has_value()) << c.size << " cap " << c.cap;
            EXPECT_TRUE(*got == bytes) << c.size;
        } else {
            EXPECT_FALSE(got.has_value()) << c.size << " cap " << c.cap;
        }
    }
    standin::file_faults::reset();
    EXPECT_FALSE(read_file_capped(game_path("missing.bin"), 100).has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, FilesCappedRead, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Asked" : "Unavailable"; });

TEST_F(Files, AtomicWriteReplacesTheTargetByAMove) {
    host().write_game_file("mods/state.toml", "old contents");
    EXPECT_TRUE(write_file_atomic(game_path("mods\\state.toml"), "new"));
    EXPECT_EQ(host().read_game_file("mods/state.toml"), "new");
    EXPECT_FALSE(host().game_file_exists("mods/state.toml.tmp"));
    EXPECT_EQ(GameImports::move_calls(), 1u);
    EXPECT_EQ(GameImports::last_move_flags(), 9u); // replace existing | write through
}

TEST_F(Files, AtomicWriteNeverOpensTheOnlyGoodCopyForWriting) {
    // Without the temporary and its move, an existing target is the only good copy:
    // writing it in place would empty it first. It stays whole and the write fails. A
    // target that is not there yet is written directly; when that write fails too,
    // nothing is left behind.
    struct Case {
        const char* what;
        void (*arrange)(standin::NativeHost&, const std::string& name);
        u32 failing_write; // the WriteFile that is the direct one
    } cases[] = {
        {"move fails", [](standin::NativeHost&, const std::string&) { GameImports::fail_moves(true); }, 2},
        {"temporary not created",
         [](standin::NativeHost& h, const std::string& name) { h.fail_create_matching(name + ".tmp"); }, 1},
        {"a folder holds the temporary's name",
         [](standin::NativeHost& h, const std::string& name) { h.write_game_file(name + ".tmp/x", ""); }, 1},
        {"move not imported",
         [](standin::NativeHost&, const std::string&) { GameImports::clear_slot(GameImport::MoveFileExW); }, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            // 0: over an existing file; 1: a new file; 2: a new file whose direct write fails.
            SCOPED_TRACE(round);
            const std::string name = format("save-{}.toml", n++);
            link_game();
            GameImports::fail_moves(false);
            host().fail_create_matching("");
            if (round == 0)
                host().write_game_file(name, "old contents that are longer");
            c.arrange(host(), name);
            if (round == 2)
                standin::file_faults::fail_next("WriteFile", c.failing_write);
            EXPECT_EQ(write_file_atomic(game_path(name), "new"), round == 1);
            standin::file_faults::reset();
            if (round == 2) {
                EXPECT_FALSE(host().game_file_exists(name));
            } else {
                EXPECT_EQ(host().read_game_file(name), round == 0 ? "old contents that are longer" : "new");
            }
            EXPECT_FALSE(host().game_file_exists(name + ".tmp") && !host().game_file_exists(name + ".tmp/x"));
        }
    }
    GameImports::fail_moves(false);
}

TEST_F(Files, AtomicWriteLeavesTheTargetWholeWhenTheTemporaryCannotBeWritten) {
    // A write that fails on the temporary would fail on the target too, after emptying it.
    struct Case {
        const char* what;
        void (*arrange)(standin::NativeHost&);
    } cases[] = {
        {"short write", [](standin::NativeHost& h) { h.short_write_next(); }},
        {"failed write", [](standin::NativeHost&) { standin::file_faults::fail_next("WriteFile"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().write_game_file("save.toml", "old contents");
        c.arrange(host());
        EXPECT_FALSE(write_file_atomic(game_path("save.toml"), "new"));
        EXPECT_EQ(host().read_game_file("save.toml"), "old contents");
        EXPECT_FALSE(host().game_file_exists("save.toml.tmp"));
    }
}

TEST_F(Files, AtomicWriteFailsWhenNeitherTheTemporaryNorTheTargetOpens) {
    host().write_game_file("save.toml", "old");
    host().fail_create_matching("save.toml");
    EXPECT_FALSE(write_file_atomic(game_path("save.toml"), "new"));
    EXPECT_EQ(host().read_game_file("save.toml"), "old");
    EXPECT_FALSE(host().game_file_exists("save.toml.tmp"));
}

TEST_F(Files, CreateDirOnlyAnswersTrueForAFolder) {
    host().write_game_file("taken", "a file");
    host().write_game_file("existing/keep", "");
    struct Case {
        const char* tail;
        bool result;
        bool creates; // CreateDirectoryW is called
    } cases[] = {
        {"mods", true, true},
        {"existing", true, false},
        {"taken", false, true},
        {"no\\such\\parent", false, true},
    };
    for (const Case& c : cases) {
        const u32 before = GameImports::create_directory_calls();
        EXPECT_EQ(create_dir(game_path(c.tail)), c.result) << c.tail;
        EXPECT_EQ(GameImports::create_directory_calls() - before, c.creates ? 1u : 0u) << c.tail;
    }
    EXPECT_TRUE(path_exists(game_path("mods")).attributes & win::kFileAttributeDirectory);
    GameImports::clear_slot(GameImport::CreateDirectoryW);
    ormel::testing_only::reset_win32_cells();
    EXPECT_FALSE(create_dir(game_path("later")));
}

TEST_F(Files, DeleteAnswersWhetherThePathRemains) {
    host().write_game_file("old.log", "x");
    host().write_game_file("folder/inner", "x");
    EXPECT_FALSE(delete_file(game_path("old.log")));
    EXPECT_FALSE(host().game_file_exists("old.log"));
    EXPECT_FALSE(delete_file(game_path("never.log")));
    EXPECT_TRUE(delete_file(game_path("folder")));
}

} // namespace
