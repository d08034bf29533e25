// The pieces both stand-in hosts share: their command line, the reader of captured log
// lines and the game folder's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "standin/host/debug_capture.h"
#include "standin/host/game_folder.h"
#include "standin/host/host_options.h"
#include "standin/host/native_host.h"

namespace {

using standin::HostCommandLine;
using standin::parse_host_command_line;

TEST(HostCommandLine, TakesTheOptionsAndOneScenario) {
    HostCommandLine line =
        parse_host_command_line({"--echo", "--dll", "mods\\copy.dll", "--game", "g", "--real-clock", "bus"});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.scenario, "bus");
    EXPECT_TRUE(line.options.echo_debug);
    EXPECT_FALSE(line.options.virtual_clock);
    EXPECT_EQ(line.options.dll_path.string(), "mods\\copy.dll");
    EXPECT_EQ(line.options.game_dir.string(), "g");

    HostCommandLine none = parse_host_command_line({});
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.scenario, "");
    EXPECT_TRUE(none.options.virtual_clock);
    EXPECT_EQ(none.options.dll_path.string(), "mods\\ormel_vellmark.dll");
    EXPECT_TRUE(none.options.game_dir.empty());
}

TEST(HostCommandLine, RefusesWhatItDoesNotKnow) {
    // A value-less option or a misspelt one once ran as a scenario of that name.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"demo", "--dll"}, "--dll needs a path"},
        {{"--game"}, "--game needs a path"},
        {{"--ecko", "demo"}, "unknown option --ecko"},
        {{"demo", "bus"}, "one scenario at a time (demo, bus)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_host_command_line(c.args).error, c.error) << c.args[0];
}

TEST(HostLogMessages, StripTheTimeAndTheLineEnd) {
    EXPECT_EQ(
        standin::log_messages({"ormel: [     0.000] config: embedded 0 bytes\r\n",
                               "ormel: [1234567.890] a [bracket] in it\r\n", "ormel: FATAL: panicked at x\n"}),
        (std::vector<std::string>{"config: embedded 0 bytes", "a [bracket] in it", "ormel: FATAL: panicked at x\n"}));
}

TEST(HostGameFolder, BothSeparatorsNameOneFileInsideTheFolder) {
    standin::NativeHost host;
    standin::GameFolder folder(host.game_dir());
    folder.write("mods\\ormel-vellmark\\store.txt", "a");
    EXPECT_EQ(folder.read("mods/ormel-vellmark/store.txt"), "a");
    // A separator first still means the game folder, not the root of the disk.
    folder.write("/top.txt", "b");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(host.game_dir()) / "top.txt"));
    EXPECT_EQ(host.read_game_file("\\top.txt"), "b");
    EXPECT_FALSE(host.game_file_exists("missing.txt"));
    EXPECT_EQ(host.read_game_file("missing.txt"), "");
}

TEST(HostGameFolder, AFolderTheOptionsNameOutlivesTheHost) {
    std::filesystem::path temporary;
    {
        standin::NativeHost host;
        temporary = host.game_dir();
    }
    EXPECT_FALSE(std::filesystem::exists(temporary));

    std::filesystem::path kept = std::filesystem::temp_directory_path() /
                                 ("ormel-kept-game-folder-" + std::to_string(getpid()));
    std::filesystem::remove_all(kept);
    {
        standin::HostOptions options;
        options.game_dir = kept;
        standin::NativeHost host(options);
        host.write_game_file("ormel.log", "log");
    }
    EXPECT_EQ(standin::GameFolder(kept).read("ormel.log"), "log");
    std::filesystem::remove_all(kept);
}

TEST(HostEmbeddedSettings, TheModsSettingsFileGoesIntoTheBlockByWholeLines) {
    standin::NativeHost host;
    auto embedded = [&] {
        auto block = std::make_unique<ormel::LinkBlock>();
        host.fill(*block);
        return std::string(block->embedded_settings);
    };
    EXPECT_EQ(embedded(), ""); // no file
    host.write_game_file("mods/ormel_vellmark.toml", "[mod]\nmax_backup = 2\n[keys]\nostrel_scan = F9");
    EXPECT_EQ(embedded(), "[mod]\nmax_backup = 2\n[keys]\nostrel_scan = F9");

    // Too long for the field: cut after the last whole line that fits, never in a
    // character; one line that alone is too long gives nothing.
    const std::string line = "# \xC3\xA9" + std::string(95, 'x') + "\n"; // 100 bytes
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += line;
    host.write_game_file("mods/ormel_vellmark.toml", text + "# " + std::string(200, 'y') + "\n");
    EXPECT_EQ(embedded(), text);
    host.write_game_file("mods/ormel_vellmark.toml", std::string(95, 'x') + line + std::string(4000, 'z') + "\n");
    EXPECT_EQ(embedded(), std::string(95, 'x') + line);
    host.write_game_file("mods/ormel_vellmark.toml", "# " + std::string(5000, 'z'));
    EXPECT_EQ(embedded(), "");

    // A text of the host's own takes the file's place.
    host.set_embedded_settings("[ormel]\nlog_file = false\n");
    EXPECT_EQ(embedded(), "[ormel]\nlog_file = false\n");
}

} // namespace
