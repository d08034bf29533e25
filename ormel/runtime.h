// Everything the running runtime owns, built by start-up and worked on by the tick.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel-rt/keys/keys.h"
#include "ormel/context.h"
#include "ormel/events/events_state.h"
#include "ormel/input/keyboard_interest.h"
#include "ormel/language/language_switch.h"
#include "ormel/menu/menu_host.h"
#include "ormel/movie/movie_scene.h"
#include "ormel/input/pad_input.h"
#include "ormel/pad_menu/pad_menu_state.h"
#include "ormel/phone/phone_state.h"
#include "ormel/registrar.h"
#include "ormel/entry_points.h"
#include "ormel/settings.h"
#include "ormel/speech/board.h"
#include "ormel/speech/speech_draw.h"

namespace ormel {

inline constexpr std::string_view kModId = "ormel-vellmark";
inline constexpr std::string_view kModVersion = "0.5.8";
inline constexpr std::string_view kFrameworkVersion = "0.2.27-beta.1";

// A registered action with its bindings in force and the state of their edges.
struct ActionState {
    std::string name;
    std::vector<KeyBinding> default_bindings;
    ActionHandler handler;
    std::vector<KeyBinding> bindings;
    bool held = false;
    std::optional<u64> last_release;
};

struct QueuedPress {
    u64 action;
    u64 at; // queued at (cross-thread queue) or first try (retry queue)
};

struct RuntimeState {
    explicit RuntimeState(std::string mod_id) : context(std::move(mod_id)) {}

    // The mod's texts.
    std::string mod_id;
    std::string mod_version;
    std::string author;
    std::string note;
    std::string description;

    std::vector<StartHook> start_hooks;
    std::vector<UnloadHook> unload_hooks;
    std::vector<UnloadWait> unload_waits;
    // The events pump's handler lists, zones, player sample and entity tracking.
    EventsState events;

    std::vector<ActionState> actions;
    // Some action's binding was held at the last key-binding pass.
    bool any_action_held = false;
    // The tick whose key-binding pass found no key down at all, so that the frame's
    // later readers of the snapshot need not look again; ~0: none.
    u64 keys_up_tick = ~u64{0};
    // One host per registered menu, in registration order, then hosts made on demand.
    std::vector<MenuHost> menu_hosts;
    // The tick in which the menus last held back the game's controls.
    std::optional<u64> controls_held_tick;
    std::vector<PromptActionDef> prompt_defs;
    // The images the image layer shows, and the layer's scene.
    std::vector<ImageEntry> images;
    ImageLayer image_layer;
    std::optional<u64> phone_toggle;
    std::unique_ptr<PhoneApp> phone_app;
    // The phone app's descriptor and page, asked for once at start-up.
    std::optional<PhoneAppDescriptor> phone_descriptor;
    std::optional<PhonePageSource> phone_page;
    bool phone_app_chosen = false;
    PhoneState phone;

    // Dispatch and the home thread.
    std::vector<QueuedPress> cross_thread_queue;
    std::vector<u32> other_threads;
    u32 home_thread = 0;
    u32 home_changes = 0;
    u64 home_last_seen = 0;
    std::vector<QueuedPress> retry_queue;

    RuntimeSettings settings;
    // The game's own language, switched once when the settings ask for one.
    LanguageSwitch language_switch;
    KeySnapshot keyboard{};
    // The codes the focused snapshot asks for, and who reads beyond the bindings.
    KeyboardInterest key_interest;
    // Whether the game window had the focus when the frame's snapshot was taken.
    bool game_focused = false;
    // Read for the button prompts, only while the mod has prompt actions.
    PadDeviceState pad_device;
    // The speech board, the speech host choice and the speech log count.
    SpeechState speech;
    SpeechDrawState speech_draw;
    // The pads of this frame, read once for the prompts, the menus and the pad menu.
    FramePads frame_pads;
    // The chord that opens the menus with a pad, and the host across mods.
    PadMenuState pad_menu;

    ModCell context;
    u64 ticks = 0;
};

#if ORMEL_TEST_SEAMS
using Registration = void (*)(Registrar&);
namespace testing_only {
// Start-up runs `fn` instead of the mod's registration, as the mod `mod_id` of version
// `version` (empty: this mod's own id and version), until it is called with null.
void set_registration(Registration fn, std::string_view mod_id = {}, std::string_view version = {});
} // namespace testing_only
#endif

} // namespace ormel
