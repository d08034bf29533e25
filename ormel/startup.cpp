// Start-up: settings, the log and its banner, the language, the mod's
// registration, key bindings; builds the state every later tick works on.
#include "ormel/startup.h"

#include <algorithm>

#include "ormel-rt/host/files.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/bus/runtime.h"
#include "ormel/bus/call.h"
#include "ormel/bus/exports.h"
#include "ormel/pad_menu/pad_menu_phase.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "ormel/store.h"

namespace ormel {

namespace {

#if ORMEL_TEST_SEAMS
constinit Registration g_registration_override = nullptr;
constinit std::string_view g_mod_id_override{};
constinit std::string_view g_mod_version_override{};
#endif

// The id the store, the log and the bus know this mod by.
std::string_view this_mod_id() {
#if ORMEL_TEST_SEAMS
    if (!g_mod_id_override.empty())
        return g_mod_id_override;
#endif
    return kModId;
}

std::string_view this_mod_version() {
#if ORMEL_TEST_SEAMS
    if (!g_mod_version_override.empty())
        return g_mod_version_override;
#endif
    return kModVersion;
}

void run_registration(Registrar& registrar) {
#if ORMEL_TEST_SEAMS
    if (g_registration_override) {
        g_registration_override(registrar);
        return;
    }
#endif
    register_mod(registrar);
}

std::u16string game_path(std::string_view tail) { return wide_path({game_directory()}, tail); }

void open_the_log(const RuntimeSettings& s, std::string_view id, u16 count, u16 index) {
    if (!s.log_file) {
        open_log_file(nullptr);
        return;
    }
    if (count <= 1) {
        open_log_file(game_path("ormel.log").c_str());
        return;
    }
    create_dir(game_path("mods"));
    open_log_file(game_path(format("mods\\{}.log", id)).c_str());
    if (log_file_open())
        return;
    if (index != 0)
        open_log_file(game_path(format("ormel-{}.log", id)).c_str());
    else
        open_log_file(game_path("ormel.log").c_str());
}

bool share_a_binding(const std::vector<KeyBinding>& a, const std::vector<KeyBinding>& b) {
    for (const KeyBinding& x : a)
        for (const KeyBinding& y : b)
            if (x == y)
                return true;
    return false;
}

// [keys] values replace an action's defaults; every problem is one warning.
void resolve_bindings(RuntimeState& state, std::vector<std::string>& warnings, u16 count) {
    std::vector<ConfigPair> keys = config_section_keys(state.settings.merged.entries, "keys");
    for (ActionState& a : state.actions) {
        a.bindings = a.default_bindings;
        for (const ConfigPair& p : keys) {
            if (p.name != a.name)
                continue;
            auto parsed = parse_hotkeys(p.value);
            if (parsed.is_ok())
                a.bindings = parsed.release_bindings();
            else
                warnings.push_back(
                    format("`keys.{}` = {}: {}; keeping the default", a.name, p.value, parsed.error_text()));
        }
        a.bindings = dedup_key_bindings(a.bindings);
    }
    if (count == 1) {
        for (const ConfigPair& p : keys) {
            bool known = std::any_of(state.actions.begin(), state.actions.end(),
                                     [&](const ActionState& a) { return a.name == p.name; });
            if (!known)
                warnings.push_back(format("`keys.{}`: no action has that name", p.name));
        }
    }
    for (usize i = 0; i < state.actions.size(); ++i)
        for (usize j = i + 1; j < state.actions.size(); ++j)
            if (share_a_binding(state.actions[i].bindings, state.actions[j].bindings))
                warnings.push_back(
                    format("`{}` and `{}` share a hotkey; both will run", state.actions[i].name, state.actions[j].name));
}

} // namespace

#if ORMEL_TEST_SEAMS
namespace testing_only {
void set_registration(Registration fn, std::string_view mod_id, std::string_view version) {
    g_registration_override = fn;
    g_mod_id_override = fn ? mod_id : std::string_view();
    g_mod_version_override = fn ? version : std::string_view();
}
} // namespace testing_only
#endif

RuntimeState* start_runtime(u32 mode, u32 thread_id) {
    // 1. Nothing without a linked block (and nothing is logged: there is no log yet).
    if (!link_ready())
        return nullptr;

    // 2. The embedded text and "ormel.toml".
    RuntimeSettings settings = read_framework_settings(embedded_settings_text(),
                                                       read_file_capped(game_path("ormel.toml"), kOrmelTomlCap));

    // 3. The log.
    const std::string_view id = this_mod_id();
    u32 word = ORMEL_LINK.mod_slot;
    u16 count = word < 0x10000 ? 1 : static_cast<u16>(word >> 16);
    u16 index = static_cast<u16>(word & 0xFFFF);
    open_the_log(settings, id, count, index);

    // 4-6. Banner, sources, language.
    log_fmt("Ormel {} running {} {} (mod {} of {}); game timestamp {:#010x}", kFrameworkVersion, id, this_mod_version(),
            u32{index} + 1, count, ORMEL_LINK.game_timestamp);
    log_fmt("config: embedded {} bytes, {} {}", settings.embedded_bytes, "ormel.toml",
            settings.ormel_toml_found ? "read" : "not found");
    std::string language_line = choose_ui_language(settings.merged);
    if (!language_line.empty())
        log_line(language_line);

    // 7. A disabled framework stays off for good; its warnings are never written.
    if (!settings.enabled) {
        log_line("ormel.enabled = false: not running any actions");
        return nullptr;
    }

    // 8. The values saved from the menus.
    take_saved_settings(settings, read_mod_file(id, "settings.toml"));
    if (settings.saved_settings_taken)
        log_fmt("config: {} saved setting(s) read from mods\\{}\\{}", settings.saved_settings_taken, id,
                "settings.toml");

    // 9-12. The mod's registration.
    Registrar registrar{std::string(id), std::string(this_mod_version()), settings.merged};
    run_registration(registrar);
    std::string mod_line = format("mod: {} {}", registrar.id(), registrar.version());
    if (!registrar.author.empty())
        mod_line += " by " + registrar.author;
    if (!registrar.description.empty())
        mod_line += " (" + registrar.description + ")";
    if (!registrar.note.empty())
        mod_line += ": " + registrar.note;
    log_line(mod_line);
    std::vector<std::string> warnings = std::move(settings.warnings);
    for (std::string& w : registrar.warnings)
        warnings.push_back(std::move(w));

    auto* state = new RuntimeState(std::string(id));
    state->mod_id = registrar.id();
    state->mod_version = registrar.version();
    state->author = std::move(registrar.author);
    state->note = std::move(registrar.note);
    state->description = std::move(registrar.description);
    state->start_hooks = std::move(registrar.start_hooks);
    state->unload_hooks = std::move(registrar.unload_hooks);
    state->unload_waits = std::move(registrar.unload_waits);
    for (ActionEntry& a : registrar.actions)
        state->actions.push_back(ActionState{
            std::move(a.name), std::move(a.default_bindings), std::move(a.handler), {}, false, std::nullopt});
    state->events.handlers = std::move(registrar.event_handlers);
    state->events.game_handlers = std::move(registrar.game_event_handlers);
    state->events.created_handlers = std::move(registrar.entity_created_handlers);
    state->events.removed_handlers = std::move(registrar.entity_removed_handlers);
    state->events.zones = std::move(registrar.zones);
    state->prompt_defs = std::move(registrar.prompt_defs);
    state->phone_toggle = registrar.phone_toggle;
    state->phone_app = std::move(registrar.phone_app);
    state->settings = std::move(settings);
    state->language_switch.wanted = state->settings.game_language;
    start_pad_menu(*state);
    state->settings.warnings.clear();

    // 13-15. Key bindings, the warnings, the bindings in force.
    resolve_bindings(*state, warnings, count);
    build_key_interest(*state);
    for (const std::string& w : warnings)
        log_fmt("config: {}", w);
    for (const ActionState& a : state->actions) {
        if (a.bindings.empty())
            log_fmt("action `{}` (unbound)", a.name);
        else
            log_fmt("action `{}` on {}", a.name, format_bindings(a.bindings));
    }

    // 16. The home thread. Start-up on it counts as its last sighting: another
    // thread calling just after must not take over as if the home thread had stopped.
    if (mode == 1) {
        log_fmt("running actions on thread {} (the thread of the first cheat-input call)", thread_id);
        state->home_thread = thread_id;
        state->home_last_seen = now_ms();
    } else {
        log_line("registered early, before the game's UI loads; actions run on the first cheat-input call's thread");
        state->home_thread = 0;
    }

    // 17. The phone app's descriptor and page.
    if (state->phone_app) {
        state->phone_descriptor = state->phone_app->descriptor();
        state->phone_page = state->phone_app->page();
    }
    // 18. The prompt records, with the key labels of the bindings in force.
    build_prompt_records(*state);
    // 20. One menu host per registered menu.
    for (MenuEntry& m : registrar.menus)
        state->menu_hosts.push_back(
            make_menu_host(static_cast<u16>(state->menu_hosts.size()), std::move(m.provider), m.action));
    {
        auto ctx = state->context.borrow();
        ctx->model_wait_ms = state->settings.model_wait_ms;
        ctx->profile.period_ms = state->settings.profile_ms;
        ctx->profile.sampling = state->settings.profile_actions;
    }
    // 19. The export list from the registrar's commands and the rest of the state;
    // the commands then move to the process-wide list, and the mod takes its slot.
    std::vector<BusValue> exports = build_export_list(*state, registrar.exported_commands);
    install_exported_commands(std::move(registrar.exported_commands));
    attach_runtime_to_bus(*state, exports);
    return state;
}

bool runtime_has_action(const RuntimeState& state, std::string_view name) {
    for (const ActionState& a : state.actions)
        if (a.name.size() == name.size() && host::memcmp(a.name.data(), name.data(), a.name.size()) == 0)
            return true;
    return false;
}

bool run_unload_waits(RuntimeState& state) {
    bool ended = true;
    for (UnloadWait& wait : state.unload_waits)
        ended = wait.call() && ended;
    if (ended)
        state.unload_waits.clear();
    return ended;
}

void destroy_runtime_state(RuntimeState* state) {
    if (!state)
        return;
    // A state freed without an unload (tests) still asks every thread of the mod to end.
    (void)run_unload_waits(*state);
    delete state;
}

} // namespace ormel
