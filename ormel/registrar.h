// What a mod's registration receives once at start-up, and the callables the
// framework runs for the mod.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ormel-rt/callable.h"
#include "ormel-rt/text/config.h"
#include "ormel-rt/error.h"
#include "ormel-rt/keys/keys.h"
#include "ormel/bus/call.h"
#include "ormel/context.h"
#include "ormel/events/event_types.h"
#include "ormel/menu/menu_provider.h"
#include "ormel/phone/phone_app.h"
#include "ormel/prompts/prompt_def.h"

namespace ormel {

using ActionHandler = Callable<Status(const CallCtx&)>;
using StartHook = Callable<Status(const CallCtx&)>;
using UnloadHook = Callable<Status(const CallCtx&)>;
// Asks a thread of the mod that runs library code to end and waits for it a bounded
// time: true once it has ended. The host may free the library as soon as unload
// answers 0, so unload runs these first, before anything is taken down; while one
// answers false the library stays loaded (unload answers -1 and changes nothing) and a
// later unload asks again.
using UnloadWait = Callable<bool()>;

struct ActionEntry {
    std::string name;
    std::vector<KeyBinding> default_bindings;
    ActionHandler handler;
};

struct MenuEntry {
    u64 action;
    std::unique_ptr<MenuProvider> provider;
};

class Registrar {
public:
    Registrar(std::string id, std::string version, const ConfigDoc& settings)
        : id_(std::move(id)), version_(std::move(version)), settings_(&settings) {}

    // Set by start-up, which files the store, the log and the bus slot under them:
    // the mod reads them only.
    const std::string& id() const { return id_; }
    const std::string& version() const { return version_; }

    std::string author;
    std::string note;
    std::string description;
    std::vector<StartHook> start_hooks;
    std::vector<UnloadHook> unload_hooks;
    std::vector<UnloadWait> unload_waits;
    std::vector<ActionEntry> actions;
    std::vector<MenuEntry> menus;
    std::vector<std::string> warnings;
    std::vector<PromptActionDef> prompt_defs;
    std::optional<u64> phone_toggle;
    std::unique_ptr<PhoneApp> phone_app;
    // What the events pump offers the mod, and the commands other mods may call over
    // the bus (start-up publishes them and moves them to the process-wide list).
    std::vector<EventHandler> event_handlers;
    std::vector<GameEventHandler> game_event_handlers;
    std::vector<EntityCreatedHandler> entity_created_handlers;
    std::vector<EntityRemovedHandler> entity_removed_handlers;
    std::vector<EventZone> zones;
    std::vector<ExportedCommand> exported_commands;

    // Adds an action unless its name is not lower-case letters, digits and `_`, or
    // is taken; either refusal is one warning and destroys what was handed in.
    void register_action(std::string_view name, std::vector<KeyBinding> bindings, ActionHandler handler);
    // The mod's first menu gets the action "menu", later ones "menu_2", "menu_3", ...
    void register_menu(std::unique_ptr<MenuProvider> provider, std::vector<KeyBinding> bindings);
    void set_phone_app(std::unique_ptr<PhoneApp> app, std::vector<KeyBinding> bindings);
    // A prompt action: its action (the key alone as the default binding) and, when
    // that was added, its definition.
    void add_prompt_action(PromptActionDef def, ActionHandler handler);
    void add_start_hook(StartHook hook) { start_hooks.push_back(std::move(hook)); }
    void add_unload_hook(UnloadHook hook) { unload_hooks.push_back(std::move(hook)); }
    void add_unload_wait(UnloadWait wait) { unload_waits.push_back(std::move(wait)); }
    // `name` is an event's name, or "*" for every event.
    void add_event_handler(std::string_view name, EventHandlerFn handler) {
        event_handlers.push_back({std::string(name), std::move(handler)});
    }
    void add_game_event_handler(GameEventHandler handler) { game_event_handlers.push_back(std::move(handler)); }
    void add_entity_created_handler(EntityKind kind, EntityCreatedFn handler) {
        entity_created_handlers.push_back({kind, std::move(handler)});
    }
    void add_entity_removed_handler(EntityKind kind, EntityRemovedFn handler) {
        entity_removed_handlers.push_back({kind, std::move(handler)});
    }
    void add_zone(EventZone zone) { zones.push_back(std::move(zone)); }
    void add_exported_command(ExportedCommand command) { exported_commands.push_back(std::move(command)); }
    void warn(std::string text) { warnings.push_back(std::move(text)); }

    // Settings readers on the merged settings view.
    const ConfigDoc& settings() const { return *settings_; }
    std::optional<std::string> config_key_value(std::string_view name) const;
    std::optional<std::string> mod_config_value(std::string_view name) const;
    std::optional<u64> mod_config_number(std::string_view name);
    std::optional<bool> mod_config_bool(std::string_view name);

private:
    std::string id_;
    std::string version_;
    const ConfigDoc* settings_;
};

// The mod's registration function (the mod provides it).
void register_mod(Registrar& registrar);

} // namespace ormel
