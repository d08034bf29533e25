/*
 * Turns the mod's commands and runtime state into the flat list of kind, name and text rows that
 * go on the bus. build_export_list takes the commands first and then adds rows for the menu,
 * speech and phone app as the state calls for them, using the two text helpers for the display
 * name and the chord value. Nothing here changes the state or touches the bus.
 */
#include "ormel/bus/exports.h"

#include "ormel-rt/bus/layout.h"
#include "ormel-rt/pad/buttons.h"
#include "ormel/bus/call.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

bool word_break(char c) { return c == '_' || c == '-' || c == ' ' || c == '\t'; }

// Changes ASCII letters alone, so the bytes of a multi-byte UTF-8 character pass through
// unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string mod_display_name(std::string_view id) {
    std::string_view rest = id;
    if (rest.starts_with("ormel-") || rest.starts_with("ormel_"))
        rest.remove_prefix(6);
    // A blank is added only when the next word begins, so repeated or trailing separators leave no
    // extra blanks: "ormel-big__map" becomes "Big Map". An id of just "ormel-" leaves this empty
    // and comes back whole.
    std::string out;
    bool at_word_start = true;
    for (char c : rest) {
        if (word_break(c)) {
            at_word_start = true;
            continue;
        }
        if (at_word_start) {
            if (!out.empty())
                out.push_back(' ');
            out.push_back(upper(c));
            at_word_start = false;
        } else {
            out.push_back(c);
        }
    }
    return out.empty() ? std::string(id) : out;
}

std::string pad_chord_value(u16 chord, u64 hold_ms) { return format("{};{}", pad_button_names(chord), hold_ms); }

std::vector<BusValue> build_export_list(RuntimeState& state, std::span<const ExportedCommand> commands) {
    std::vector<BusValue> out;
    for (const ExportedCommand& c : commands)
        out.push_back({c.kind, c.name, c.text});
    // Only the first menu host is looked at, and its action is an index into state.actions.
    // Without an action, or with an index out of range, the menu and both pad rows are left out
    // together.
    const std::optional<u64> menu_action = state.menu_hosts.empty() ? std::nullopt : state.menu_hosts[0].action;
    if (menu_action && *menu_action < state.actions.size()) {
        out.push_back({bus::kKindMenu, state.actions[*menu_action].name, mod_display_name(state.mod_id)});
        out.push_back({bus::kKindPad, "pad_host", "4"});
        out.push_back({bus::kKindPad, "pad_chord",
                       pad_chord_value(state.settings.pad_menu_chord, state.settings.pad_menu_hold_ms)});
    }
    out.push_back({bus::kKindSpeech, "speech_host", "1"});
    if (state.phone_app) {
        PhoneAppDescriptor d = state.phone_app->descriptor();
        out.push_back({bus::kKindPhoneApp, d.id, d.title});
        out.push_back({bus::kKindPhoneHost, "phone_host", "1"});
    }
    return out;
}

} // namespace ormel
