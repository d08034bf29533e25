// The play command of both stand-in hosts: a session of the real mod in the stand-in world,
// scripted from the command line.
//   play --game DIR --seconds N [--at X,Y,Z] [--press KEY@S[+MS]]... [--pad BUTTON@S[+MS]]...
//        [--phone-up] [--dll PATH]
// KEY is a hotkey as the settings' [keys] name it (F7, O, Down, Ctrl+F5), BUTTON a pad
// button as chords name it (A, DPadDown, LB), S the second of the session it goes down at,
// MS how long it is held (100 ms unless given).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/game.h"

namespace standin {

inline constexpr std::string_view kPlayUsage =
    "play --game DIR --seconds N [--at X,Y,Z] [--press KEY@S[+MS]]... [--pad BUTTON@S[+MS]]... [--phone-up] "
    "[--dll PATH]";

inline constexpr std::uint64_t kPlayLongestMs = 3'600'000; // an hour of play at most
inline constexpr std::uint64_t kDefaultHoldMs = 100;

// A key or pad button held from `at_ms` of the session for `hold_ms`.
struct TimedInput {
    enum class Kind : std::uint8_t { Key, Pad };
    Kind kind = Kind::Key;
    std::string name;                    // as the command line gave it
    std::vector<std::uint8_t> key_codes; // a key's virtual-key codes: the key, then its modifiers
    std::uint16_t pad_bit = 0;           // a button's bit in the XInput layout
    std::uint64_t at_ms = 0;
    std::uint64_t hold_ms = kDefaultHoldMs;
};

struct PlayOptions {
    std::filesystem::path game_dir;
    std::filesystem::path dll_path = "mods\\ormel_vellmark.dll"; // the Windows host maps it
    std::uint64_t length_ms = 0;
    Vec at{100, 200, 10};           // where the boss stands
    std::vector<TimedInput> inputs; // in the order given
    bool phone_up = false;
};

struct PlayCommandLine {
    PlayOptions options;
    std::string error; // why the command line was refused; empty when it was taken
};

// `args` are the arguments after "play", in UTF-8.
PlayCommandLine parse_play_command_line(const std::vector<std::string>& args);

} // namespace standin
