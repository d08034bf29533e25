#include "ormel/bus/exports.h"

#include "ormel-rt/bus/layout.h"
#include "ormel/bus/call.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

bool word_break(char c) { return c == '_' || c == '-' || c == ' ' || c == '\t'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The pad buttons in the order their names are written.
struct PadName {
    u16 mask;
    std::string_view name;
};
constexpr PadName kPadNames[] = {
    {0x0020, "View"},  {0x0010, "Menu"}, {0x0001, "DPadUp"}, {0x0002, "DPadDown"}, {0x0004, "DPadLeft"},
    {0x0008, "DPadRight"}, {0x0100, "LB"}, {0x0200, "RB"},   {0x0040, "L3"},       {0x0080, "R3"},
    {0x1000, "A"},     {0x2000, "B"},    {0x4000, "X"},      {0x8000, "Y"},
};

} // namespace

std::string mod_display_name(std::string_view id) {
    std::string_view rest = id;
    if (rest.starts_with("ormel-") || rest.starts_with("ormel_"))
        rest.remove_prefix(6);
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

std::string pad_chord_value(u16 chord, u64 hold_ms) {
    std::string out;
    for (const PadName& p : kPadNames) {
        if (!(chord & p.mask))
            continue;
        if (!out.empty())
            out.append(" + ");
        out.append(p.name);
    }
    return format("{};{}", out, hold_ms);
}

std::vector<BusValue> build_export_list(RuntimeState& state) {
    std::vector<BusValue> out;
    if (std::vector<ExportedCommand>* commands = exported_commands())
        for (const ExportedCommand& c : *commands)
            out.push_back({c.kind, c.name, c.text});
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
