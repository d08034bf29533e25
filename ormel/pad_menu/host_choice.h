// Which mod answers the pad-menu chord, read from the values every mod publishes on
// the bus: its menu, its "pad_host" level and its "pad_chord".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/tables.h"
#include "ormel/menu/menu_page.h"
#include "ormel/pad_menu/pad_menu_state.h"

namespace ormel {

// The chord a host whose "pad_chord" can't be read is answered with: L3 + R3.
inline constexpr u16 kFallbackPadChord = 0x00C0;
// Hold times taken from a host are cut to this.
inline constexpr u64 kMaxPadMenuHoldMs = 5000;

// One entry per menu value of an alive mod, in bus order.
std::vector<MenuListEntry> bus_menu_entries(std::span<const BusExportInfo> exports);

// The owner of the first menu whose owner has the highest "pad_host" level; none
// without menus.
std::optional<std::string> pick_pad_menu_host(std::span<const BusExportInfo> exports);

// A "pad_chord" text: a chord, ";", and a hold time in ms (optionally "+", cut to
// 5000); none when either part can't be read.
std::optional<PadChordValue> parse_pad_chord_value(std::string_view text);

// The first readable "pad_chord" of the alive mod `host`; a text the cache holds is
// not parsed again.
std::optional<PadChordValue> host_pad_chord(std::span<const BusExportInfo> exports, std::string_view host,
                                            PadChordCache* cache = nullptr);

// Some mod with a menu publishes no "pad_host": it takes the first menu value as the
// host and may read only the pad word.
bool older_mod_present(std::span<const BusExportInfo> exports, std::span<const MenuListEntry> entries);

} // namespace ormel
