// The stand-in game's import slots: where the game's loader would have left the
// addresses of the Windows functions it imports, filled here with stand-ins.
//
// Natively the functions are POSIX-backed (Windows paths mapped through the native
// host's game folder); in the Windows stand-in host the slots hold the real
// kernel32 functions, with a MoveFileExW that can be told to fail.
#pragma once

#include <array>
#include <cstdint>

#include "ormel-rt/host/link.h"
#include "standin/game/layout/imports.h"

namespace standin {

class GameImports {
public:
    // Commits the slots' pages of the game image and fills the slots (at `slots`,
    // the game's own RVAs by default). Resets the counters and injected failures.
    static void install(const std::array<std::uint32_t, 12>& slots = layout::imports::kSlots);
    // Leaves one slot as a game that does not import the function would.
    static void clear_slot(ormel::GameImport which);

    // MoveFileExW fails while this is on.
    static void fail_moves(bool on);
    // Runs at the start of every native MoveFileExW (a test can end the "process" there).
    static void before_move(void (*hook)());
    static std::uint32_t move_calls();
    static std::uint32_t last_move_flags();
    static std::uint32_t create_directory_calls();
};

// Points the block's image base at the stand-in game image.
void link_game_image(ormel::LinkBlock& block);

} // namespace standin
