// The developer test script: run once a second before the mod tick when the [mod]
// setting quick_test_input is on. A tester or a harness drops a command file beside the
// mod; the run reads it, deletes it and runs each line as one command, writing what
// happens into the log.
#pragma once

#include <string_view>

#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// Relative to the game folder.
inline constexpr std::string_view kQuicktestFile = "mods\\ormel_vellmark.quicktest";
// A larger file is neither run nor deleted.
inline constexpr u64 kQuicktestFileCap = 4096;

// Borrows the state only for each command's own work.
void run_quicktest_script(const CallCtx& ctx, const SharedModState& state);

// Runs the lines of a decoded command file, one command each.
void run_quicktest_text(const CallCtx& ctx, const SharedModState& state, std::string_view text);

} // namespace ormel
