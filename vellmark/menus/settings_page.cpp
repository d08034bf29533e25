// The Settings page: gang colour, notifications, crew speech, the button prompt style,
// the controller menu chord, the helicopter passenger camera and the default 3D phone,
// each saved the moment it changes, and the keys with the controls help line.
#include "vellmark/menus/settings_page.h"

#include "ormel-rt/host/log.h"
#include "ormel-rt/text/format.h"
#include "ormel/events/speech_request.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/speech/say.h"
#include "vellmark/controls/controls.h"
#include "vellmark/investments/gang_colours.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

namespace {

using Kind = RowAction::Kind;

// Builds a row of kind Action. The strings arrive by value and are moved into the item, so callers
// can pass temporaries without a further copy.
MenuItem action(std::string label, std::string value, std::string description) {
    return MenuItem{static_cast<std::string&&>(label), static_cast<std::string&&>(value),
                    static_cast<std::string&&>(description), MenuItemKind::Action};
}

// Packs the change into the row action's arg as a number; change_setting is the switch that tells
// the changes apart again.
RowAction change(SettingsChange what) { return {Kind::Setting, static_cast<u32>(what)}; }

std::string_view notify_text(u8 notify) {
    switch (notify) {
    case notify_mode::kEverything: return "Everything";
    case notify_mode::kQuiet: return "Quiet (own jobs only)";
    // A value that is neither of the two named modes reads as Digest, so the row is never blank.
    default: return "Digest (bundled)";
    }
}

std::string_view heli_cam_text(bool on) { return on ? "Outside (3rd person)" : "Game default"; }
std::string_view phone_text(bool on) { return on ? "Ostrel OS" : "Stock GTA Phone"; }

// Each change under one borrow: the save sees it whole.
Status cycle_notifications(const CallCtx& ctx, ModStateCell& cell) {
    auto s = cell.borrow();
    // Steps up by one until kQuiet, then starts again. Any value at or above kQuiet goes to
    // kEverything, so a stored number that is too high is back in range after one Select.
    s->notify = s->notify < notify_mode::kQuiet ? static_cast<u8>(s->notify + 1) : notify_mode::kEverything;
    save_mod_state(ctx, *s);
    return {};
}

Status flip_crew_speech(const CallCtx& ctx, ModStateCell& cell) {
    // Only the bool is copied out. The shared borrow ends with this statement, so it is not still
    // held when the exclusive borrow below is taken.
    const bool was_on = cell.borrow_shared()->speech;
    // Switched off: the crew's lines leave the screen now, not when they run out.
    if (was_on) {
        SpeechRequest clear;
        clear.kind = SpeechRequest::Kind::ClearMod;
        Status sent = send_speech_event(*ctx.context.borrow(), ctx.now, clear);
        // A failed clear is logged and not returned: the switch still flips and is saved, and the
        // old lines merely stay until they run out.
        if (sent.is_error())
            log_fmt("vellmark: crew speech off: the lines on screen were not cleared: {}", sent.error());
    }
    auto s = cell.borrow();
    // Written from the value read at the top, so the flag ends up opposite to the one that decided
    // whether to clear the screen.
    s->speech = !was_on;
    save_mod_state(ctx, *s);
    return {};
}

// Moves to the next style choice and stores two things: the choice itself, which may be Auto, and
// the concrete style it resolves to, which the pages use to name buttons.
Status cycle_prompt_style(const CallCtx& ctx, ModStateCell& cell) {
    PromptStyleSetting setting = PromptStyleSetting::Auto;
    PromptStyle resolved = PromptStyle::Keyboard;
    {
        auto s = cell.borrow();
        setting = next_prompt_style_setting(s->prompt_style);
        s->prompt_style = setting;
        // The new choice is handed over before the resolve, because resolve_prompt_style is given
        // only the context and not the setting. Swapping the two lines could store a style
        // resolved for the previous choice.
        set_prompt_style_setting(setting);
        resolved = resolve_prompt_style(ctx);
        s->prompt_style_resolved = resolved;
        save_mod_state(ctx, *s);
    }
    // The borrow has ended with the block above; the log works from the local copies.
    log_fmt("vellmark: button prompts set to {} (resolved {})", display_prompt_style_setting(setting),
            display_prompt_style(resolved));
    return {};
}

Status cycle_controller_menu(const CallCtx& ctx, ModStateCell& cell) {
    PadChord chord = PadChord::LbUp;
    PromptStyle resolved = PromptStyle::Keyboard;
    {
        auto s = cell.borrow();
        chord = next_pad_chord(s->pad_menu_chord);
        s->pad_menu_chord = chord;
        // The prompt style is resolved again here so that the log line, and the page's next plan,
        // name the chord's buttons for the style in use now.
        resolved = resolve_prompt_style(ctx);
        s->prompt_style_resolved = resolved;
        save_mod_state(ctx, *s);
    }
    log_fmt("vellmark: controller menu hotkey set to {} ({})", pad_chord_text(chord, resolved),
            display_pad_chord(chord));
    return {};
}

Status flip_heli_camera(const CallCtx& ctx, ModStateCell& cell) {
    bool on = false;
    {
        auto s = cell.borrow();
        s->heli_cam = !s->heli_cam;
        on = s->heli_cam;
        save_mod_state(ctx, *s);
        // Runs under the same borrow, after the flip, so the camera update is given the new value
        // at once and not the one from before the Select.
        update_heli_passenger_camera(ctx, ctx.now, *s);
    }
    log_fmt("vellmark: heli passenger camera set to {}", heli_cam_text(on));
    return {};
}

Status flip_phone_default(const CallCtx& ctx, ModStateCell& cell) {
    bool on = false;
    {
        auto s = cell.borrow();
        s->phone_ui_default = !s->phone_ui_default;
        on = s->phone_ui_default;
        save_mod_state(ctx, *s);
    }
    const std::string_view text =
        on ? "3D Phone default: Ostrel OS (press Y / Triangle / Tab anytime for Stock GTA Phone)."
           : "3D Phone default: Stock GTA Phone (press Y / Triangle / Tab anytime for Ostrel OS).";
    if (!show_notification(text))
        return Error::not_in_game();
    return {};
}

} // namespace

// Lists the rows from the state alone and changes nothing. Each add pairs a row with its action,
// which keeps the two lists in step. The resolved style is used wherever a button is named, while
// the Button prompts row shows the player's own choice, so Auto stays visible as Auto.
PagePlan page_settings(const ModState& s) {
    const PromptStyle style = s.prompt_style_resolved;
    PagePlan plan;
    // This row opens a page instead of changing a value, hence the Submenu kind together with a
    // Push action.
    plan.add(MenuItem{"Gang Colour", std::string(gang_colour(s.colour).name),
                      "The colour gang vehicles are painted in, and crew markers.", MenuItemKind::Submenu},
             {Kind::Push, menu_page::kGangColour});
    plan.add(action("Notifications", std::string(notify_text(s.notify)),
                    "Everything / Digest (manager news bundled every few minutes) / Quiet (own jobs only)."),
             change(SettingsChange::Notifications));
    plan.add(action("Crew speech", s.speech ? "On" : "Off",
                    "Drivers, pilots, soldiers and managers say short lines over their heads (or as subtitles): "
                    "greetings, reports, requests, fight callouts."),
             change(SettingsChange::CrewSpeech));
    plan.add(action("Button prompts", std::string(display_prompt_style_setting(s.prompt_style)),
                    "Choose which button or key names Vellmark shows: Auto (last device used), PlayStation (Triangle "
                    "/ L1), Xbox (Y / LB), or Keyboard (F / K)."),
             change(SettingsChange::PromptStyle));
    plan.add(action("Controller menu", std::string(pad_chord_text(s.pad_menu_chord, style)),
                    format("Direct controller shortcut to open Vellmark's menu (Ormel's {} also opens it). Select to "
                           "cycle.",
                           framework_menu_chord_text(style))),
             change(SettingsChange::ControllerMenu));
    plan.add(action("Heli passenger camera", std::string(heli_cam_text(s.heli_cam)),
                    "Use the normal outside third-person follow camera behind the helicopter when riding as a "
                    "passenger (still lets you toggle first-person). Game default keeps the interior cabin view."),
             change(SettingsChange::HeliCamera));
    plan.add(action("3D Phone UI", std::string(phone_text(s.phone_ui_default)),
                    "Choose what opens on D-Pad Up / Up Arrow: Ostrel OS or Stock GTA Phone. Press Y / Triangle / "
                    "Tab anytime while holding the phone to switch between both!"),
             change(SettingsChange::PhoneDefault));
    // A row for reading only: its value shows the three key texts, its description is the controls
    // help line, and the empty action leaves Select with nothing to do.
    plan.add(action("Keys", format("{} / {} / {}", s.key_texts[0], s.key_texts[1], s.key_texts[2]),
                    controls_help_text(style, s.menu_key, s.pad_menu_chord)),
             {});
    return plan;
}

Status change_setting(const CallCtx& ctx, ModStateCell& cell, SettingsChange what) {
    // There is no default case, so a compiler with switch warnings on can point out a new
    // SettingsChange without a branch. A number outside the enum changes nothing and returns
    // success.
    switch (what) {
    case SettingsChange::Notifications: return cycle_notifications(ctx, cell);
    case SettingsChange::CrewSpeech: return flip_crew_speech(ctx, cell);
    case SettingsChange::PromptStyle: return cycle_prompt_style(ctx, cell);
    case SettingsChange::ControllerMenu: return cycle_controller_menu(ctx, cell);
    case SettingsChange::HeliCamera: return flip_heli_camera(ctx, cell);
    case SettingsChange::PhoneDefault: return flip_phone_default(ctx, cell);
    }
    return {};
}

// Puts the line together from a menu part that depends on what is bound and a fixed part with the
// button names filled in. With the Keyboard style and a menu key text of F7 it begins "Menu: F7.
// Requests: Y = yes, N = no; K asks the driver."
std::string controls_help_text(PromptStyle style, const std::optional<std::string>& menu_key, PadChord chord) {
    const bool keyboard = style == PromptStyle::Keyboard;
    const std::string_view yes = keyboard ? "Y" : "D-pad Right";
    const std::string_view no = keyboard ? "N" : "D-pad Left";
    const std::string_view ask = keyboard ? "K" : "D-pad Down";
    const std::string_view board = enter_button_name(style);
    std::string menu;
    // Three outcomes without a repeated test: on the keyboard the key is named, or the player is
    // told where to bind one; on a pad the chord always appears, with the key in brackets when
    // there is one.
    if (keyboard)
        menu = menu_key ? format("Menu: {}.", *menu_key) : std::string("Menu: bind in launcher Key Bindings.");
    else if (menu_key)
        menu = format("Menu: {} (or {}).", menu_chord_text(chord, style), *menu_key);
    else
        menu = format("Menu: {}.", menu_chord_text(chord, style));
    return format("{} Requests: {} = yes, {} = no; {} asks the driver. Waiting gang vehicle: tap {} to ride, hold {} "
                  "to drive. Rebind keys in the launcher.",
                  menu, yes, no, ask, board, board);
}

} // namespace ormel
