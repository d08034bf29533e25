/*
 * Plays the pad menu through with two mods on the bus, where the second mod's side is a few
 * published values and a callback in this process. Simulated pad buttons are set with an end time,
 * the game is run past it, and the menu panel's text is then read back. The callback notes the
 * actions it is asked to run, and the result rests on those notes and on the panel texts. The
 * steps build on each other, since each press acts on the menu the previous one left.
 */
#include "standin/demo/demo_pad_menu.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ormel-rt/bus/tables.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/context.h"
#include "ormel/language/i18n.h"
#include "standin/game/game.h"

namespace standin {

namespace {

using namespace ormel;

// What reached ormel-glyphor's bus entry: it stands in for that mod's own library.
std::vector<std::string> g_glyphor_calls;

// Called through the raw address stored in the mod's bus slot, so its signature and calling
// convention must stay as the bus expects them. The name comes with a length, which is why the
// string is built from both. The reply is left empty.
ORMEL_MSABI i32 glyphor_entry(u32 kind, const u8* name, u64 name_len, const u8*, u64, u8*, u64, u64* reply_len) {
    *reply_len = 0;
    const std::string action(reinterpret_cast<const char*>(name), name_len);
    std::printf("demo:   ormel-glyphor is asked (kind %u) to run `%s`: it opens its menu on its own tick\n", kind,
                action.c_str());
    g_glyphor_calls.push_back(action);
    return 0;
}

void print_panel(const std::string& panel) {
    if (panel.empty())
        std::printf("demo:   (the menu panel is hidden)\n");
    // A last line without a line feed ends at the text's size, and `end + 1` then lies past it and
    // stops the loop. For "a\nb" the lines start at 0 and 2, and the next start is 4.
    for (usize start = 0; start < panel.size();) {
        usize end = panel.find('\n', start);
        if (end == std::string::npos)
            end = panel.size();
        std::printf("demo: | %s\n", panel.substr(start, end - start).c_str());
        start = end + 1;
    }
    std::fflush(stdout);
}

void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

} // namespace

bool demo_pad_menu(Game& world, ModCell& glyphor, const std::function<void(std::uint64_t)>& frames) {
    say("the pad menu: ormel-glyphor publishes a menu too (\"pad_host\" 2); the demo mod's level 4 hosts the chord");
    {
        // The borrow must end with this block, because the frames run afterwards tick every mod.
        auto ctx = glyphor.borrow();
        if (!ctx->bus.attached())
            return false;
        const BusValue values[] = {
            {3, "glyphor_menu", "Glyphor"}, {4, "pad_host", "2"}, {4, "pad_chord", "View + DPadDown;600"}};
        bus_publish(ctx->bus, values);
        ctx->bus.block->mods[ctx->bus.slot].entry = reinterpret_cast<u64>(&glyphor_entry);
    }
    frames(1100); // each mod's once-a-second look for the host
    std::string shown;
    // `shown` keeps the panel as last seen, so an unchanged panel is not printed twice.
    const auto look = [&] {
        const std::string panel = world.menu_panel_text();
        if (panel != shown)
            print_panel(panel);
        shown = panel;
        return panel;
    };
    const auto chord = [&] {
        say("the player holds View + D-pad Down on the pad for 600 ms");
        // Held 20 ms longer than the 600 ms the chord asks for; the 800 ms of frames then run on
        // past the release.
        set_simulated_pad_buttons(pad_button::View | pad_button::DPadDown, now_ms() + 620);
        frames(800);
        return look();
    };
    const auto button = [&](const char* what, u16 bit) {
        std::printf("demo: the player presses %s on the pad\n", what);
        std::fflush(stdout);
        // A 48 ms press within 208 ms of frames leaves about 160 ms with nothing held, so the next
        // press starts from a released pad.
        set_simulated_pad_buttons(bit, now_ms() + 48);
        frames(208);
        return look();
    };

    // The picker lists the mods by name: the demo mod first.
    const std::string picker = chord();
    button("Down", pad_button::DPadDown);
    button("A (Glyphor)", pad_button::A);
    // Compares the whole list, so a second call or another action name would fail the step as
    // well.
    const bool glyphor_asked = g_glyphor_calls == std::vector<std::string>{"glyphor_menu"};
    frames(400);
    chord();
    const std::string crew = button("A (Demo)", pad_button::A);
    button("B", pad_button::B);
    // The `>` marks the chosen row, so Demo must be chosen and Glyphor not when the picker opens.
    // `shown` is empty only if B closed the menu.
    const bool worked = picker.rfind("== " + tr("pad.picker_title") + " ==\n", 0) == 0 &&
                        picker.find(" > Demo ") != std::string::npos &&
                        picker.find("   Glyphor ") != std::string::npos && glyphor_asked &&
                        crew.rfind("== Crew ==\n", 0) == 0 && shown.empty();
    if (!worked)
        say("the pad menu did not behave");
    {
        auto ctx = glyphor.borrow();
        bus_publish(ctx->bus, {});
    }
    return worked;
}

} // namespace standin
