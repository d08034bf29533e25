#include "ormel/pad_menu/pad_menu_phase.h"

#include "ormel-rt/bus/fields.h"
#include "ormel-rt/bus/words.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/buttons.h"
#include "ormel-rt/pad/controls.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/pad_menu/host_choice.h"
#include "ormel/pad_menu/picker.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

// A release of a chord button shorter than this keeps the press.
constexpr u64 kReleaseKeepsPressMs = 120;

// The values the pad menu reads: menus (kind 3) and the pad-host values (kind 4).
constexpr u32 kPadMenuKinds = (u32{1} << 3) | (u32{1} << 4);

bool first_menu_opens(const RuntimeState& state) {
    return !state.menu_hosts.empty() && state.menu_hosts[0].action.has_value();
}

// The mod id as the bus holds it (cut to the name field).
std::string own_bus_name(RuntimeState& state) {
    return std::string(bus::name_field_form(state.context.borrow_shared()->mod_id, bus::kNameField));
}

// Once a frame is enough: the holds last for the frame.
void hold_controls_this_frame(RuntimeState& state) {
    if (state.controls_held_tick == state.ticks)
        return;
    state.controls_held_tick = state.ticks;
    block_all_game_controls();
}

void open_picker(RuntimeState& state, std::vector<MenuListEntry> entries, std::string own, u64 now) {
    PadMenuState& pm = state.pad_menu;
    log_fmt("pad menu: picker with {} mod menus", entries.size());
    if (!pm.picker_created) {
        pm.picker_index = state.menu_hosts.size();
        state.menu_hosts.push_back(make_menu_host(static_cast<u16>(pm.picker_index), nullptr, std::nullopt));
        pm.picker_created = true;
    }
    state.menu_hosts[pm.picker_index].provider = make_pad_menu_picker(std::move(entries), std::move(own));
    open_mod_menu(state, pm.picker_index, now);
}

void chord_fired(RuntimeState& state, u64 now) {
    const std::string names = pad_button_names(state.pad_menu.chord);
    for (usize i = 0; i < state.menu_hosts.size(); ++i) {
        if (!state.menu_hosts[i].open())
            continue;
        // A text prompt takes the pad's buttons as its own.
        if (!state.menu_hosts[i].prompt) {
            log_fmt("pad menu: closed with {}", names);
            open_mod_menu(state, i, now);
        }
        return;
    }
    const BusAttachment bus = state.context.borrow_shared()->bus;
    if (bus_menu_open(bus.block, now))
        return; // another mod's menu is open
    const std::vector<BusExportInfo> exports = bus.attached() ? bus_list_exports(bus, now, kPadMenuKinds)
                                                              : std::vector<BusExportInfo>{};
    const std::optional<std::string> host = pick_pad_menu_host(exports);
    if (!host) {
        if (first_menu_opens(state))
            open_mod_menu(state, 0, now);
        return;
    }
    std::string own = own_bus_name(state);
    if (*host != own)
        return; // the host opens on its own chord
    std::vector<MenuListEntry> entries = bus_menu_entries(exports);
    if (entries.size() == 1) {
        log_fmt("pad menu: opened with {}", names);
        open_mod_menu(state, 0, now);
        return;
    }
    open_picker(state, std::move(entries), std::move(own), now);
}

void forward_pad_word_now(RuntimeState& state, u64 now) {
    PadMenuState& pm = state.pad_menu;
    bus::Block* block = state.context.borrow_shared()->bus.block;
    if (pm.hosts && pm.older_mod && bus_menu_open(block, now)) {
        // The devices' own buttons: the bus buttons read back would echo the word.
        const PadReadings& r = frame_pad_readings(state, now);
        const u16 buttons = frame_pad_poll(state, now).state.buttons | (r.gameinput.present() ? r.gameinput.buttons : 0);
        bus_store_pad_word(block, now, buttons);
        pm.forwarding = true;
    } else if (pm.forwarding) {
        bus_store_pad_word(block, now, 0);
        pm.forwarding = false;
    }
}

void time_chord_now(RuntimeState& state, u16 buttons, u64 now) {
    PadMenuState& pm = state.pad_menu;
    const u16 chord = pm.chord;
    const u16 held = chord & buttons;
    if (chord == 0 || (held == 0 && pm.hold_back_until == 0 && !pm.timing))
        return;
    // The whole chord down holds back the game's controls before it fires, so that
    // its buttons do not act in the game meanwhile; L3 + R3 alone does not.
    if (chord != kFallbackPadChord && held == chord && pm.host_exists) {
        if (pm.hold_back_until == 0)
            log_fmt("pad menu: {} down, game controls held back", pad_button_names(chord));
        pm.hold_back_until = now + kMenuHoldMs;
    }
    if (pm.hold_back_until != 0) {
        if (held != 0) {
            pm.hold_back_until = now + kMenuHoldMs;
            hold_controls_this_frame(state);
        } else if (now >= pm.hold_back_until) {
            pm.hold_back_until = 0;
        } else {
            hold_controls_this_frame(state);
        }
    }
    if (held != chord) {
        if (pm.timing && now - pm.last_held >= kReleaseKeepsPressMs) {
            pm.timing = false;
            pm.fired = false;
        }
        return;
    }
    if (!pm.timing) {
        pm.timing = true;
        pm.down_since = now;
    }
    pm.last_held = now;
    if (pm.fired || now - pm.down_since < pm.hold_ms)
        return;
    pm.fired = true;
    log_fmt("pad menu: {} held {} ms", pad_button_names(chord), pm.hold_ms);
    pm.hold_back_until = now + kMenuHoldMs;
    hold_controls_this_frame(state);
    chord_fired(state, now);
}

} // namespace

void start_pad_menu(RuntimeState& state) {
    state.pad_menu.chord = state.settings.pad_menu_chord;
    state.pad_menu.hold_ms = state.settings.pad_menu_hold_ms;
}

u16 pad_menu_chord_in_force(const RuntimeState& state) {
    return state.pad_menu.chord != 0 ? state.pad_menu.chord : state.settings.pad_menu_chord;
}

// Once a second: which mod hosts the chord, and the chord in force.
void pad_menu_refresh(RuntimeState& state, u64 now) {
    PadMenuState& pm = state.pad_menu;
    // Without a menu that opens there is nothing to host, now or later (the menus are
    // registered at start-up).
    pm.last_refresh = now != 0 ? now : 1;
    if (!first_menu_opens(state))
        return;
    const BusAttachment bus = state.context.borrow_shared()->bus;
    if (!bus.attached())
        return;
    // Everything below follows from the menu and pad values and their owners (and this
    // mod's own settings): while those read as at the last look, so does its answer.
    if (bus_exports_unchanged(bus, now, kPadMenuKinds, pm.bus_seen))
        return;
    const std::vector<BusExportInfo> exports = bus_list_exports(bus, now, kPadMenuKinds);
    const std::optional<std::string> host = pick_pad_menu_host(exports);
    const PadChordValue own{state.settings.pad_menu_chord, state.settings.pad_menu_hold_ms};
    PadChordValue in_force = own;
    if (host)
        in_force =
            host_pad_chord(exports, *host, &pm.chord_cache).value_or(PadChordValue{kFallbackPadChord, own.hold_ms});
    const bool hosts = host && *host == own_bus_name(state);
    const bool changed = in_force != PadChordValue{pm.chord, pm.hold_ms} || hosts != pm.hosts;
    pm.chord = in_force.chord;
    pm.hold_ms = in_force.hold_ms;
    pm.hosts = hosts;
    pm.host_exists = host.has_value();
    pm.older_mod = older_mod_present(exports, bus_menu_entries(exports));
    // Mods that know no "pad_host" take the first menu value as the host.
    if (hosts && bus_move_menu_first(bus))
        log_fmt("pad menu: this mod hosts the chord, {} held {} ms (its menu moved first on the bus for older mods)",
                pad_button_names(pm.chord), pm.hold_ms);
    else if (changed)
        log_fmt("pad menu: {} held {} ms, hosted by {}", pad_button_names(pm.chord), pm.hold_ms,
                host ? std::string_view(*host) : "no mod");
}

void pad_menu_forward_pad_word(RuntimeState& state, u64 now) { forward_pad_word_now(state, now); }

void pad_menu_time_chord(RuntimeState& state, u16 buttons, u64 now) { time_chord_now(state, buttons, now); }

void unload_pad_menu(RuntimeState& state, u64 now) {
    if (!state.pad_menu.forwarding)
        return;
    bus_store_pad_word(state.context.borrow_shared()->bus.block, now, 0);
    state.pad_menu.forwarding = false;
}

} // namespace ormel
