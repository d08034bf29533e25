// The options both stand-in hosts run with, and the command line that sets them:
//   [--dll PATH] [--game DIR] [--real-clock] [--echo] [SCENARIO]
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"

namespace standin {

struct HostOptions {
    bool virtual_clock = true;
    ormel::i64 frequency = 10'000'000; // counts per second of the performance counter
    bool echo_debug = false;           // also print the debug output on stdout
    ormel::u32 game_timestamp = 0x6af783d4;
    std::string embedded_settings;
    ormel::u32 mod_count = 1;
    ormel::u32 mod_index = 0;
    // The stand-in game's folder. Empty: the native host makes a temporary one and removes
    // it at the end; the Windows host uses "game" under the current folder. A folder given
    // is kept, so its log can be read afterwards.
    std::filesystem::path game_dir;
    // The DLL the Windows host maps (the native host links the library instead).
    std::filesystem::path dll_path = "mods\\ormel_vellmark.dll";
};

inline constexpr std::string_view kHostUsage = "[--dll PATH] [--game DIR] [--real-clock] [--echo] [SCENARIO]";

struct HostCommandLine {
    HostOptions options;
    std::string scenario; // empty when none is named
    std::string error;    // why the command line was refused; empty when it was taken
};

// `args` are the arguments after the program name, in UTF-8.
HostCommandLine parse_host_command_line(const std::vector<std::string>& args);

// A path from UTF-8 text, on either system.
std::filesystem::path utf8_path(std::string_view text);

} // namespace standin
