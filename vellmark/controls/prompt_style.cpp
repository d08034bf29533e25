/*
 * Decides whether texts name keyboard, Xbox or PlayStation buttons, and supplies those names. A
 * fixed setting wins outright; Auto looks at the pad latch's current word and the framework's last
 * input, then at the mods on the bus. The naming functions keep no state and take a style that the
 * caller has already resolved. In most switches one enumerator breaks out to the final return,
 * which therefore also answers for a value outside the enum.
 */
#include "vellmark/controls/prompt_style.h"

#include <atomic>

#include "ormel-rt/bus/tables.h"
#include "ormel-rt/text/format.h"
#include "vellmark/controls/pad_latch.h"

namespace ormel {

namespace {

// One byte that publishes no other data, so relaxed loads and stores are enough.
constinit std::atomic<u8> g_setting{0};

// Every button of the pad word; the two key bits are not a pad in use.
constexpr u16 kPadButtons = 0xF3FF;

[[gnu::noinline]] bool playstation_sibling_live(const CallCtx& ctx) {
    // The attachment is copied out so that the borrow of the context ends on this line, before the
    // bus is listed.
    const BusAttachment bus = ctx.context.borrow_shared()->bus;
    for (const BusModInfo& m : bus_list_mods(bus, ctx.now)) {
        // A listed mod counts only while it is marked alive; a matching name alone does not select
        // PlayStation.
        if (!m.alive)
            continue;
        for (std::string_view name : kPlayStationSiblings)
            if (m.name == name)
                return true;
    }
    return false;
}

} // namespace

std::optional<PromptStyle> fixed_prompt_style(PromptStyleSetting setting) {
    switch (setting) {
    case PromptStyleSetting::Keyboard: return PromptStyle::Keyboard;
    case PromptStyleSetting::PlayStation: return PromptStyle::PlayStation;
    case PromptStyleSetting::Xbox: return PromptStyle::Xbox;
    case PromptStyleSetting::Auto: break;
    }
    return std::nullopt;
}

PromptStyle resolve_prompt_style(const CallCtx& ctx) {
    // A fixed style returns before any device or the bus is looked at.
    if (std::optional<PromptStyle> fixed = fixed_prompt_style(prompt_style_setting()))
        return *fixed;
    // A button held now (seen by the latch thread), else the device the framework saw last.
    const bool pad_in_use = (latch_current_word() & kPadButtons) != 0 || ctx.context.last_input_pad;
    // Key F alone gives 0x0400, and 0x0400 & 0xF3FF is 0, so typing does not count as using a pad.
    // Without the latch thread the word is 0 and the framework's last input decides alone.
    // Returning here also spares keyboard players the bus listing.
    if (!pad_in_use)
        return PromptStyle::Keyboard;
    return playstation_sibling_live(ctx) ? PromptStyle::PlayStation : PromptStyle::Xbox;
}

// Four steps visit each setting once and come back to the start; a value outside the enum goes to
// Auto.
PromptStyleSetting next_prompt_style_setting(PromptStyleSetting setting) {
    switch (setting) {
    case PromptStyleSetting::Auto: return PromptStyleSetting::PlayStation;
    case PromptStyleSetting::PlayStation: return PromptStyleSetting::Xbox;
    case PromptStyleSetting::Xbox: return PromptStyleSetting::Keyboard;
    case PromptStyleSetting::Keyboard: break;
    }
    return PromptStyleSetting::Auto;
}

PadChord next_pad_chord(PadChord chord) {
    switch (chord) {
    case PadChord::LbUp: return PadChord::RbUp;
    case PadChord::RbUp: return PadChord::LbRb;
    case PadChord::LbRb: return PadChord::Off;
    case PadChord::Off: break;
    }
    return PadChord::LbUp;
}

void set_prompt_style_setting(PromptStyleSetting setting) {
    g_setting.store(stored_value(setting), std::memory_order_relaxed);
}
// The stored byte is turned back into a setting through `prompt_style_setting_from`, not by a bare
// cast.
PromptStyleSetting prompt_style_setting() {
    return prompt_style_setting_from(g_setting.load(std::memory_order_relaxed));
}

std::string_view display_prompt_style(PromptStyle style) {
    switch (style) {
    case PromptStyle::PlayStation: return "PlayStation";
    case PromptStyle::Xbox: return "Xbox";
    case PromptStyle::Keyboard: break;
    }
    return "Keyboard";
}

std::string_view display_prompt_style_setting(PromptStyleSetting setting) {
    switch (setting) {
    case PromptStyleSetting::Keyboard: return "Keyboard";
    case PromptStyleSetting::PlayStation: return "PlayStation";
    case PromptStyleSetting::Xbox: return "Xbox";
    case PromptStyleSetting::Auto: break;
    }
    return "Auto";
}

// These are the plain names of the enumerators; `pad_chord_text` gives the wording with button
// names.
std::string_view display_pad_chord(PadChord chord) {
    switch (chord) {
    case PadChord::RbUp: return "RbUp";
    case PadChord::LbRb: return "LbRb";
    case PadChord::Off: return "Off";
    case PadChord::LbUp: break;
    }
    return "LbUp";
}

// Only PlayStation is tested for, so the Keyboard style gets the Xbox names: LbUp reads "LB +
// D-pad Up" there. The views point to string literals and stay valid for good.
std::string_view pad_chord_text(PadChord chord, PromptStyle style) {
    const bool ps = style == PromptStyle::PlayStation;
    switch (chord) {
    case PadChord::RbUp: return ps ? "R1 + D-pad Up" : "RB + D-pad Up";
    case PadChord::LbRb: return ps ? "L1 + R1 (hold)" : "LB + RB (hold)";
    case PadChord::Off: return ps ? "Off (Create + Down)" : "Off (View + Down)";
    case PadChord::LbUp: break;
    }
    return ps ? "L1 + D-pad Up" : "LB + D-pad Up";
}

std::string_view framework_menu_chord_text(PromptStyle style) {
    return style == PromptStyle::PlayStation ? "Create + D-pad Down" : "View + D-pad Down";
}

// With the chord off, `pad_chord_text` would answer "Off (View + Down)", which suits a settings
// value but not a hint; this gives "View + D-pad Down" instead.
std::string_view menu_chord_text(PadChord chord, PromptStyle style) {
    return chord == PadChord::Off ? framework_menu_chord_text(style) : pad_chord_text(chord, style);
}

// F and Y are the two inputs in `latch_bit::kBoarding`, so a change to that mask must be matched
// here. Triangle is the PlayStation name for the button in Y's position.
std::string_view enter_button_name(PromptStyle style) {
    switch (style) {
    case PromptStyle::PlayStation: return "Triangle";
    case PromptStyle::Xbox: return "Y";
    case PromptStyle::Keyboard: break;
    }
    return "F";
}

// Callers pass both names and the style picks one: "Square" and "Space" give "(Square)" for
// PlayStation and "[Space]" for Keyboard.
std::string bracket_key_label(PromptStyle style, std::string_view pad_name, std::string_view key_name) {
    return style == PromptStyle::Keyboard ? format("[{}]", key_name) : format("({})", pad_name);
}

} // namespace ormel
