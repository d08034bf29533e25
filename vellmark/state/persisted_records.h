// The record texts of the persisted state: fields joined by '|', lists inside a field
// joined by ',', and the rules by which a damaged or hand-edited text is read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/game_build/inventory.h"
#include "vellmark/state/active_op.h"
#include "vellmark/state/heist_state.h"
#include "vellmark/state/manager.h"
#include "vellmark/state/soldier.h"

namespace ormel {

// Bounds on what a store text can put into the state; the writer keeps to them too, so a
// state written and read back comes out the same.
inline constexpr usize kStoredNameMax = 96;     // bytes of a name or a job target
inline constexpr usize kStoredLineMax = 256;    // bytes of an Ops Log line
inline constexpr usize kStoredRecordsMax = 512; // soldiers, managers, jobs under way
inline constexpr usize kStoredIdsMax = 64;      // crew ids of one job or op
// Outfit pairs of one soldier: every item the game lists for a ped's outfit.
inline constexpr usize kStoredLookMax = game_build::kOutfitItemsMax;

// A text as it goes into a record: separators and line breaks made spaces, bytes that are
// not UTF-8 replaced, cut at a character boundary to `max_bytes`.
std::string store_field_text(std::string_view text, usize max_bytes);

// A record field's number: an optional '+' and decimal digits, nothing else; none when it
// overflows 64 bits.
std::optional<u64> parse_field_unsigned(std::string_view text);
// Hexadecimal digits of either case after an optional '+'; none when it overflows.
std::optional<u64> parse_field_hex(std::string_view text);

void append_soldier_record(std::string& out, const Soldier& soldier);
std::optional<Soldier> parse_soldier_record(std::string_view record);

void append_manager_record(std::string& out, const Manager& manager);
std::optional<Manager> parse_manager_record(std::string_view record);

void append_active_op_record(std::string& out, const ActiveOp& op);
std::optional<ActiveOp> parse_active_op_record(std::string_view record);

std::string heist_value(const HeistState& heist);
// Parts that parse replace the matching members; flags that do not parse stay.
void load_heist_value(std::string_view value, HeistState& heist);

} // namespace ormel
