/*
 * Gathers a mod's actions, menus, phone app and prompt actions, and looks up its settings.
 * Whatever has a hotkey passes through register_action, which refuses a malformed or repeated name
 * with a warning and returns nothing. Callers therefore compare the size of the action list before
 * and after; the old size is also the new action's index. The settings getters put a prefix before
 * the name and give an empty optional when no usable value is found.
 */
#include "ormel/registrar.h"

#include "ormel-rt/text/format.h"

namespace ormel {

namespace {
bool valid_action_name(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

Status do_nothing(const CallCtx&) { return {}; }
} // namespace

void Registrar::register_action(std::string_view name, std::vector<KeyBinding> bindings, ActionHandler handler) {
    if (!valid_action_name(name)) {
        warn(format("action name `{}` is not lower-case letters, digits and `_`; not registered", name));
        return;
    }
    // The first registration wins; the later one's bindings and handler are dropped.
    for (const ActionEntry& a : actions) {
        if (a.name == name) {
            warn(format("action `{}` registered twice; keeping the first", name));
            return;
        }
    }
    actions.push_back(ActionEntry{std::string(name), std::move(bindings), std::move(handler)});
}

void Registrar::register_menu(std::unique_ptr<MenuProvider> provider, std::vector<KeyBinding> bindings) {
    // The first menu is `menu`, the second `menu_2`, since the number is the count of menus kept
    // so far plus one.
    std::string name = menus.empty() ? std::string("menu") : format("menu_{}", menus.size() + 1);
    usize before = actions.size();
    register_action(name, std::move(bindings), ActionHandler(do_nothing));
    // When the name was refused, the provider is not stored and is destroyed with the parameter.
    if (actions.size() != before)
        menus.push_back(MenuEntry{before, std::move(provider)});
}

void Registrar::set_phone_app(std::unique_ptr<PhoneApp> app, std::vector<KeyBinding> bindings) {
    usize before = actions.size();
    register_action("phone_toggle", std::move(bindings), ActionHandler(do_nothing));
    if (actions.size() != before)
        phone_toggle = before;
    else
        phone_toggle.reset();
    // The app is kept even when its toggle action was refused; phone_toggle is then empty.
    phone_app = std::move(app);
}

void Registrar::add_prompt_action(PromptActionDef def, ActionHandler handler) {
    usize before = actions.size();
    // The name is passed as a view into def, so def may be moved only after this call.
    register_action(def.action_name, {KeyBinding{0, 0, 0, def.key}}, std::move(handler));
    if (actions.size() != before)
        prompt_defs.push_back(std::move(def));
}

std::optional<std::string> Registrar::config_key_value(std::string_view name) const {
    auto v = config_get(settings_->entries, format("keys.{}", name));
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

std::optional<std::string> Registrar::mod_config_value(std::string_view name) const {
    auto v = config_get(settings_->entries, format("mod.{}", name));
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

std::optional<u64> Registrar::mod_config_number(std::string_view name) {
    auto v = mod_config_value(name);
    if (!v)
        return std::nullopt;
    auto n = parse_config_int(*v);
    // An absent key gives nothing silently; only a value that is there but does not parse is
    // warned about.
    if (!n)
        warn(format("`mod.{}` = {} is not a number; ignored", name, *v));
    return n;
}

std::optional<bool> Registrar::mod_config_bool(std::string_view name) {
    auto v = mod_config_value(name);
    if (!v)
        return std::nullopt;
    auto b = parse_config_bool(*v);
    if (!b)
        warn(format("`mod.{}` = {} is not true/false; ignored", name, *v));
    return b;
}

} // namespace ormel
