// The mod's start hook (run once, on the first tick with the player) and its unload hook.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/error.h"
#include "ormel/context.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

inline constexpr std::string_view kVellmarkVersion = "0.5.8";

struct ModStartHook {
    std::optional<std::string> menu_key;
    SharedModState state;
    bool quick_test = false;

    Status operator()(const CallCtx& ctx);
};

struct ModUnloadHook {
    SharedModState state;

    Status operator()(const CallCtx& ctx);
};

} // namespace ormel
