// The values this mod publishes on the bus, built once at start-up.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/tables.h"

namespace ormel {

struct RuntimeState;
struct ExportedCommand;

// The mod id less a leading "ormel-" or "ormel_", its words (cut at `_`, `-` and
// blanks) each with a capital first letter, joined by single blanks; the id itself
// when that leaves nothing.
std::string mod_display_name(std::string_view mod_id);

// The pad-menu chord as its button names joined by " + ", then ";" and the hold ms.
std::string pad_chord_value(u16 chord, u64 hold_ms);

// In order: the mod's exported commands as the registrar holds them; with a menu,
// the menu, "pad_host" and "pad_chord"; "speech_host"; with a phone app, the app and
// "phone_host".
std::vector<BusValue> build_export_list(RuntimeState& state, std::span<const ExportedCommand> commands);

} // namespace ormel
