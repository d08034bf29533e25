// The mod's entry into the framework's start-up: the state, the [mod] settings, every
// action with its default key, the menu, the phone app, the prompt actions and the hooks.
#include "vellmark/registration.h"

#include "ormel-rt/fatal.h"
#include "ormel-rt/host/files.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/registrar.h"
#include "vellmark/controls/controls.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/menus/crew_menu.h"
#include "vellmark/mod/mod_hooks.h"
#include "vellmark/mod/settings_file.h"
#include "vellmark/phone/crew_phone_app.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

namespace {

struct KeyAction {
    std::string_view name;
    KeyActionKind kind;
    u8 key;
    std::string_view default_text;
};
constexpr KeyAction kKeyActions[] = {
    {"ostrel_scan", KeyActionKind::Scan, key::O, "O"},
    {"ostrel_backup", KeyActionKind::Backup, key::I, "I"},
    {"ostrel_dismiss", KeyActionKind::Dismiss, key::U, "U"},
};

struct PromptAction {
    std::string_view name;
    PromptActionKind kind;
    u8 pad_input;
    u8 key;
    u8 priority;
};
constexpr PromptAction kPromptActions[] = {
    {"ostrel_yes", PromptActionKind::Yes, 3, key::Y, 70},       // D-pad Right, Y
    {"ostrel_no", PromptActionKind::No, 2, key::N, 70},         // D-pad Left, N
    {"ostrel_chat", PromptActionKind::Chat, 1, key::K, 55},     // D-pad Down, K
    {"ostrel_stop", PromptActionKind::Stop, 6, key::Space, 56}, // X / Square, Space
};

Status dismiss_all(const CallCtx& ctx, ModStateCell& state) {
    const u64 sent = send_followers_home(ctx, state, std::nullopt, false);
    if (!show_notification(format("Sent {} soldier(s) home.", sent)))
        return Error::not_in_game();
    return {};
}

} // namespace

ActionHandler key_action_handler(KeyActionKind kind, const SharedModState& state) {
    switch (kind) {
    case KeyActionKind::Scan: return [s = state](const CallCtx& c) { return scan_for_recruits(c, s.cell(), true); };
    case KeyActionKind::Backup:
        return [s = state](const CallCtx& c) { return call_backup_with_retry(c, s, BackupTarget{}); };
    case KeyActionKind::Dismiss: return [s = state](const CallCtx& c) { return dismiss_all(c, s.cell()); };
    }
    ORMEL_FATAL("no handler for key action kind {}", static_cast<u8>(kind));
}

ActionHandler prompt_action_handler(PromptActionKind kind, const SharedModState& state) {
    switch (kind) {
    case PromptActionKind::Yes: return [s = state](const CallCtx& c) { return answer_request_yes(c, s); };
    case PromptActionKind::No: return [s = state](const CallCtx& c) { return answer_request_no(c, s); };
    case PromptActionKind::Chat: return [s = state](const CallCtx& c) { return ask_driver_to_talk(c, s); };
    case PromptActionKind::Stop: return [s = state](const CallCtx& c) { return pull_over_ride(c, s.cell()); };
    }
    ORMEL_FATAL("no handler for prompt action kind {}", static_cast<u8>(kind));
}

void register_mod(Registrar& r) {
    // 1-2. The state with its defaults, the default key texts and fence choices.
    SharedModState state = SharedModState::create();
    {
        auto s = state.cell().borrow();
        s->key_texts = {"O", "I", "U"};
        s->fences = {1, 1, 1, 1};
    }
    // 3. The [mod] settings.
    const ModSettings settings = read_mod_settings(r);
    {
        auto s = state.cell().borrow();
        s->max_backup = settings.max_backup;
        s->mission_time_pct = settings.mission_time_pct;
        if (settings.hang_out)
            s->hang_out = *settings.hang_out;
    }
    // 4-5. The menu and the phone app, on actions that do nothing themselves.
    r.register_menu(std::make_unique<CrewMenu>(state), {});
    r.set_phone_app(std::make_unique<CrewPhoneApp>(state), {});
    // 6.
    std::optional<std::string> menu_key = menu_key_text(r);
    state.cell().borrow()->menu_key = menu_key;
    // 7-8. The settings file's key migration, then the labels the texts show.
    const std::optional<ConfigDoc> file = migrate_settings_file(game_directory());
    {
        auto s = state.cell().borrow();
        for (usize i = 0; i < 3; ++i)
            s->key_texts[i] = key_binding_label(r.settings(), file ? &*file : nullptr, kKeyActions[i].name,
                                                kKeyActions[i].default_text);
    }
    // 9. A binding the framework loaded that differs from the file's runs under
    // "{}_moved" with the file's binding for this run.
    for (const KeyAction& a : kKeyActions) {
        std::optional<std::string_view> file_text;
        if (file)
            file_text = config_get(file->entries, format("keys.{}", a.name));
        std::optional<std::string> loaded = r.config_key_value(a.name);
        std::optional<std::string_view> loaded_text;
        if (loaded)
            loaded_text = *loaded;
        std::optional<std::vector<KeyBinding>> moved = key_text_moved(loaded_text, file_text);
        if (!moved) {
            r.register_action(a.name, {KeyBinding{0, 0, 0, a.key}}, key_action_handler(a.kind, state));
            continue;
        }
        log_fmt("vellmark: `{}` moved from {} to {} (the old default)", a.name, trim_white_space(*loaded_text),
                trim_white_space(*file_text));
        r.register_action(format("{}_moved", a.name), std::move(*moved), key_action_handler(a.kind, state));
    }
    // 10-11. The prompt actions.
    for (const PromptAction& p : kPromptActions)
        r.add_prompt_action(PromptActionDef{std::string(p.name), {}, p.pad_input, p.key, p.priority},
                            prompt_action_handler(p.kind, state));
    // 12.
    r.add_start_hook(ModStartHook{menu_key, state, settings.quick_test_input});
    r.add_unload_hook(ModUnloadHook{state});
    // Unload waits for the latch thread before it takes anything down, and keeps the library
    // loaded while the thread has not ended.
    r.add_unload_wait([] { return stop_pad_latch_thread(); });
}

} // namespace ormel
