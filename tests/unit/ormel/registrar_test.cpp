/*
 * Checks what a Registrar keeps, refuses and reads back when it is built from a fixed id and
 * version and a ConfigDoc. Tests take it from the fixture's make(), call its register and add
 * methods, then look at the lists those calls fill and at the warnings. Handlers and menus that
 * count their own destruction show who owns them: a refused one is gone once the call statement
 * ends, while an accepted one lives as long as its list entry.
 */
#include <memory>
#include <string>

#include "tests/unit/host_fixture.h"
#include "ormel/registrar.h"

namespace {

using namespace ormel;

// A handler that counts how often it was destroyed.
struct Counted {
    // Points at a counter in the test body, so the count can still be read after the handler is
    // gone.
    int* destroyed;
    bool moved = false;
    explicit Counted(int* d) : destroyed(d) {}
    // Marks the source as moved, so a handler passed along through several moves still counts one
    // destruction. Declaring this constructor also removes the copy constructor, so registration
    // has to work with a move-only handler.
    Counted(Counted&& o) noexcept : destroyed(o.destroyed) { o.moved = true; }
    ~Counted() {
        if (!moved)
            ++*destroyed;
    }
    Status operator()(const CallCtx&) { return {}; }
};

struct CountedMenu final : MenuProvider {
    int* destroyed;
    explicit CountedMenu(int* d) : destroyed(d) {}
    // Needs no moved flag: the object stays where make_unique put it and only the pointer to it
    // changes hands.
    ~CountedMenu() override { ++*destroyed; }
    Result<MenuPage> open(const CallCtx&) override { return Error::not_ready(); }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return {}; }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

// The id and version are start-up's: the store, the log and the bus slot use them.
template <typename R>
constexpr bool id_or_version_writable = requires(R& r) {
    // Assigning to a member function's call syntax-free name is ill-formed, and inside a requires
    // expression on a template parameter that gives false instead of a compile error. A public
    // string member named id or version would turn the result true.
    r.id = std::string();
}
|| requires(R& r) { r.version = std::string(); };

class Registration : public HostFixture {
protected:
    ConfigDoc settings;
    Registrar make() { return Registrar("ormel-test", "1.0", settings); }
};

TEST_F(Registration, NamesAndDuplicatesLeaveOneWarningAndDestroyWhatWasRefused) {
    Registrar r = make();
    int destroyed = 0;
    // Each name breaks the rule its own way: an upper-case letter, a hyphen, no characters at all,
    // a space. Four refusals make the destroyed count 4.
    const char* refused[] = {"Menu", "ostrel-scan", "", "a b"};
    for (const char* name : refused)
        r.register_action(name, {KeyBinding{0, 0, 0, key::Tab}}, Counted(&destroyed));
    EXPECT_EQ(destroyed, 4);
    EXPECT_TRUE(r.actions.empty());
    r.register_action("menu", {KeyBinding{0, 0, 0, key::F2}}, Counted(&destroyed));
    // A valid name that is already taken. The newcomer is destroyed (4 becomes 5) and the entry
    // keeps the F2 binding of the first call.
    r.register_action("menu", {KeyBinding{0, 0, 0, key::F3}}, Counted(&destroyed));
    EXPECT_EQ(destroyed, 5);
    ASSERT_EQ(r.actions.size(), 1u);
    EXPECT_EQ(r.actions[0].default_bindings[0].key, 72);
    std::vector<std::string> want = {
        "action name `Menu` is not lower-case letters, digits and `_`; not registered",
        "action name `ostrel-scan` is not lower-case letters, digits and `_`; not registered",
        "action name `` is not lower-case letters, digits and `_`; not registered",
        "action name `a b` is not lower-case letters, digits and `_`; not registered",
        "action `menu` registered twice; keeping the first",
    };
    EXPECT_EQ(r.warnings, want);
    r.actions.clear();
    EXPECT_EQ(destroyed, 6); // the kept handler goes with its list
}

TEST_F(Registration, MenusAndPhoneToggleTakeTheirActions) {
    Registrar r = make();
    int menus_destroyed = 0;
    r.register_menu(std::make_unique<CountedMenu>(&menus_destroyed), {});
    // Takes the name the second menu would get for its own action. That menu is then refused as a
    // whole: its provider is destroyed and no entry is added to the menus.
    r.register_action("menu_2", {}, [](const CallCtx&) { return Status(); });
    r.register_menu(std::make_unique<CountedMenu>(&menus_destroyed), {}); // "menu_2" is taken
    EXPECT_EQ(menus_destroyed, 1);
    ASSERT_EQ(r.menus.size(), 1u);
    // A menu refers to its action by index into the actions list, so the order of that list
    // matters.
    EXPECT_EQ(r.menus[0].action, 0u);
    EXPECT_EQ(r.actions[0].name, "menu");

    r.set_phone_app(nullptr, {});
    // Indexes 0 and 1 are "menu" and "menu_2", so the toggle lands at 2. This also shows that the
    // refused menu left no action behind.
    EXPECT_EQ(r.phone_toggle, std::optional<u64>(2));
    r.set_phone_app(nullptr, {}); // second time: the action exists, no toggle
    EXPECT_EQ(r.phone_toggle, std::nullopt);

    r.add_prompt_action(prompt_action_def("ostrel_yes", 10, key::Y), [](const CallCtx&) { return Status(); });
    // The same name with another key is refused, so there is one prompt definition and the last
    // action is still bound to Y, not K.
    r.add_prompt_action(prompt_action_def("ostrel_yes", 11, key::K), [](const CallCtx&) { return Status(); });
    ASSERT_EQ(r.prompt_defs.size(), 1u);
    EXPECT_EQ(r.prompt_defs[0].priority, 50);
    EXPECT_EQ(r.actions.back().default_bindings, (std::vector<KeyBinding>{KeyBinding{0, 0, 0, key::Y}}));
}

TEST_F(Registration, IdAndVersionAreReadOnlyToTheMod) {
    EXPECT_FALSE(id_or_version_writable<Registrar>);
    Registrar r = make();
    EXPECT_EQ(r.id(), "ormel-test");
    EXPECT_EQ(r.version(), "1.0");
}

TEST_F(Registration, SettingsReaders) {
    // Entries carry the section prefix, while the mod readers below take the bare name:
    // "max_backup" finds "mod.max_backup". Numbers may be hexadecimal, so 0x10 reads as 16.
    config_push(settings, "mod.max_backup", "0x10");
    config_push(settings, "mod.bad_number", "ten");
    config_push(settings, "mod.flag", "Yes");
    // Surrounding blanks and letter case don't matter for a flag: " off " is false and "Yes" is
    // true.
    config_push(settings, "mod.flag2", " off ");
    config_push(settings, "mod.maybe", "maybe");
    config_push(settings, "keys.menu", "F10");
    Registrar r = make();
    EXPECT_EQ(r.mod_config_number("max_backup"), std::optional<u64>(16));
    EXPECT_EQ(r.mod_config_number("bad_number"), std::nullopt);
    EXPECT_EQ(r.mod_config_number("absent"), std::nullopt);
    EXPECT_EQ(r.mod_config_bool("flag"), std::optional<bool>(true));
    EXPECT_EQ(r.mod_config_bool("flag2"), std::optional<bool>(false));
    EXPECT_EQ(r.mod_config_bool("maybe"), std::nullopt);
    // The name is matched without regard to case, so "MENU" finds the entry keys.menu.
    EXPECT_EQ(r.config_key_value("MENU"), std::optional<std::string>("F10"));
    // An unreadable value warns and reads as nullopt. An absent one reads as nullopt too, but adds
    // no warning.
    std::vector<std::string> want = {"`mod.bad_number` = ten is not a number; ignored",
                                     "`mod.maybe` = maybe is not true/false; ignored"};
    EXPECT_EQ(r.warnings, want);
}

} // namespace
