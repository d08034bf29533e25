// The test script's command table: each row's command word, the arguments it needs and
// the handler that runs it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

// One trimmed line split into words; the words past the second argument follow in `rest`.
struct ScriptLine {
    std::string_view text;
    std::string_view command;
    std::optional<std::string_view> a1;
    std::optional<std::string_view> a2;
    std::span<const std::string_view> rest;
};

// One run of the command file. A command borrows the state only for its own work.
struct ScriptRun {
    const CallCtx& ctx;
    const SharedModState& state;
    bool end_run = false; // set by a command that stops the lines after it
};

struct CommandRow {
    std::string_view name;
    u8 required; // 0 none, 1 the first argument, 2 both
    Status (*run)(ScriptRun& run, const ScriptLine& line);
    // A further condition on the words for the row to match; null for none.
    bool (*matches)(const ScriptLine& line) = nullptr;
};

std::span<const CommandRow> quicktest_commands();
// The row the line runs, or null when none matches (the word is unknown or a required
// argument is missing).
const CommandRow* find_command(const ScriptLine& line);

} // namespace ormel
