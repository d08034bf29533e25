// The mod registered, started and unloaded: what the registrar records in its order,
// the keys moved for one run, the start on the virtual clock with its tasks and the pad
// latch thread, and the unload that takes everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/unit/ormel/game/fixture_world.h"
#include "ormel/menu/menu_provider.h"
#include "ormel/runtime.h"
#include "ormel/store.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"
#include "vellmark/controls/controls.h"
#include "vellmark/mod/mod_hooks.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/registration.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();
extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;

std::vector<KeyBinding> key_alone(u8 key) { return {KeyBinding{0, 0, 0, key}}; }

class ModLive : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        standin::GameImports::install();
        host().write_game_file("mods/.keep", "");
        player_ = game().spawn(standin::Kind::Ped, {{100, 200, 10}});
        game().set_player(&player_);
    }
    usize count(std::string_view line) {
        std::vector<std::string> log = log_messages(host());
        return static_cast<usize>(std::count(log.begin(), log.end(), line));
    }
    usize index_of(std::string_view line) {
        std::vector<std::string> log = log_messages(host());
        return static_cast<usize>(std::find(log.begin(), log.end(), line) - log.begin());
    }
    // The runtime started with the mod's own registration, and `frames` frames of 16 ms.
    void run(std::string embedded = "", int frames = 2) {
        host().set_embedded_settings(std::move(embedded));
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
        for (int i = 0; i < frames; ++i)
            frame();
    }
    void frame() {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
        advance(16);
    }
    RuntimeState& runtime() { return *runtime_cell().state; }

    standin::EntityRef player_;
};

TEST_F(ModLive, TheRegistrarRecordsEverythingInItsOrder) {
    ConfigDoc settings = parse_config_text("[mod]\nmax_backup = 0\nhang_out = true\n").doc;
    Registrar r("ormel-vellmark", "0.5.8", settings);
    register_mod(r);
    std::vector<std::string> names;
    for (const ActionEntry& a : r.actions)
        names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"menu", "phone_toggle", "ostrel_scan", "ostrel_backup", "ostrel_dismiss",
                                               "ostrel_yes", "ostrel_no", "ostrel_chat", "ostrel_stop"}));
    EXPECT_TRUE(r.actions[0].default_bindings.empty());
    EXPECT_TRUE(r.actions[1].default_bindings.empty());
    EXPECT_EQ(r.actions[2].default_bindings, key_alone(key::O));
    EXPECT_EQ(r.actions[3].default_bindings, key_alone(key::I));
    EXPECT_EQ(r.actions[4].default_bindings, key_alone(key::U));
    EXPECT_EQ(r.actions[5].default_bindings, key_alone(key::Y));
    EXPECT_EQ(r.actions[6].default_bindings, key_alone(key::N));
    EXPECT_EQ(r.actions[7].default_bindings, key_alone(key::K));
    EXPECT_EQ(r.actions[8].default_bindings, key_alone(key::Space));
    ASSERT_EQ(r.menus.size(), 1u);
    EXPECT_EQ(r.menus[0].action, 0u);
    EXPECT_EQ(r.phone_toggle, std::optional<u64>(1));
    ASSERT_TRUE(r.phone_app);
    PhoneAppDescriptor d = r.phone_app->descriptor();
    EXPECT_EQ(d.id, "vellmark");
    EXPECT_EQ(d.title, "Vellmark v0.5.8");
    EXPECT_EQ(d.width, 512u);
    EXPECT_EQ(d.height, 1024u);
    struct Def {
        std::string name;
        u8 pad, key, priority;
        bool operator==(const Def&) const = default;
    };
    std::vector<Def> defs;
    for (const PromptActionDef& p : r.prompt_defs)
        defs.push_back({p.action_name, p.pad_input, p.key, p.priority});
    EXPECT_EQ(defs, (std::vector<Def>{{"ostrel_yes", 3, 54, 70},
                                      {"ostrel_no", 2, 43, 70},
                                      {"ostrel_chat", 1, 40, 55},
                                      {"ostrel_stop", 6, key::Space, 56}}));
    EXPECT_EQ(r.start_hooks.size(), 1u);
    EXPECT_EQ(r.unload_hooks.size(), 1u);
    EXPECT_TRUE(r.warnings.empty());

    // The [mod] values reached the state the menu shows: the backup limit raised to its
    // floor of 1, the Hang Out stance.
    host().fill();
    standin::link_game_image(ORMEL_LINK);
    ModCell context(std::string("ormel-vellmark"));
    const CallCtx ctx{context, now_ms()};
    MenuProvider& menu = *r.menus[0].provider;
    std::vector<MenuPage> stack{menu.open(ctx).release_value()};
    const auto row = [&](usize i) { return stack.back().items.at(i).label + " = " + stack.back().items.at(i).value; };
    EXPECT_EQ(row(5), "Backup = 0/1");
    MenuEvent select;
    select.kind = MenuEvent::Kind::Select;
    select.page_id = stack.back().page_id;
    select.item = 5;
    ASSERT_TRUE(menu.on_event(ctx, stack, select).is_ok());
    EXPECT_EQ(row(2), "Backup Stance = Hang Out");
    menu.on_close(ctx);
}

// An action kind no case handles stops the mod: it must never fall through to another
// action's handler (once, any unknown name sent every follower home).
TEST_F(ModLive, AnActionKindWithoutAHandlerIsFatal) {
    SharedModState state = SharedModState::create();
    for (u8 kind : {u8{0}, u8{1}, u8{2}})
        EXPECT_FALSE(host().expect_fatal([&] { (void)key_action_handler(static_cast<KeyActionKind>(kind), state); }));
    for (u8 kind : {u8{0}, u8{1}, u8{2}, u8{3}})
        EXPECT_FALSE(
            host().expect_fatal([&] { (void)prompt_action_handler(static_cast<PromptActionKind>(kind), state); }));
    std::optional<std::string> key =
        host().expect_fatal([&] { (void)key_action_handler(static_cast<KeyActionKind>(3), state); });
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(key->find("no handler for key action kind 3"), std::string::npos) << *key;
    std::optional<std::string> prompt =
        host().expect_fatal([&] { (void)prompt_action_handler(static_cast<PromptActionKind>(4), state); });
    ASSERT_TRUE(prompt.has_value());
    EXPECT_NE(prompt->find("no handler for prompt action kind 4"), std::string::npos) << *prompt;
}

TEST_F(ModLive, AKeyTheFrameworkLoadedAtItsOldDefaultRunsMovedForOneStart) {
    host().write_game_file("mods/ormel_vellmark.toml", "[keys]\nostrel_scan = alt+o\nostrel_dismiss = numpad3\n");
    host().write_game_file("ormel.toml", "[keys]\nostrel_scan = \"alt+o\"\n");
    host().fail_threads(true);
    run();
    ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    EXPECT_EQ(count("vellmark: `ostrel_scan` moved from alt+o to O (the old default)"), 1u);
    EXPECT_EQ(count("action `ostrel_scan_moved` on O"), 1u);
    // The player's own binding is no old default: the file keeps it, and the host hands
    // the file to the framework with the rest of its text.
    EXPECT_EQ(count("action `ostrel_dismiss` on Numpad3"), 1u);
    EXPECT_NE(host().read_game_file("mods/ormel_vellmark.toml").find("ostrel_dismiss = \"numpad3\""), std::string::npos);
    // The next start finds both texts equal and registers the plain name.
    reset_cells();
    host().write_game_file("ormel.toml", "[keys]\nostrel_scan = \"O\"\n");
    host().clear_debug();
    run();
    EXPECT_EQ(count("action `ostrel_scan` on O"), 1u);
    EXPECT_EQ(count("vellmark: `ostrel_scan` moved from O to O (the old default)"), 0u);
}

TEST_F(ModLive, TheStartLogsTheActionsAndSchedulesEveryTaskInOrder) {
    EXPECT_NE(ORMEL_LINK.create_thread, nullptr); // the latch thread comes through the host
    run("", 1);
    // Start-up lists the actions with their keys.
    EXPECT_LT(index_of("action `menu` (unbound)"), index_of("action `ostrel_scan` on O"));
    EXPECT_EQ(count("action `ostrel_stop` on Space"), 1u);
    EXPECT_EQ(count("vellmark v0.5.8 started"), 0u);
    const u64 start = now_ms();
    frame(); // the player exists: the start hook runs
    EXPECT_LT(index_of("vellmark: pad latch thread started"), index_of("vellmark v0.5.8 started"));
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kRunning);
    std::vector<u64> delays;
    {
        auto ctx = runtime().context.borrow_shared();
        std::vector<TimerEntry> pending;
        for (const TimerEntry& e : ctx->schedule.pending)
            delays.push_back(e.id * 100000 + (e.due - start));
    }
    std::sort(delays.begin(), delays.end());
    EXPECT_EQ(delays, (std::vector<u64>{100001, 200100, 300250, 400050, 501000, 606000}));
    // The start added the default keys to the settings file it found missing.
    EXPECT_NE(host().read_game_file("mods/ormel_vellmark.toml").find("ostrel_scan"), std::string::npos);

    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kStopped);
    EXPECT_EQ(pad_latch().alive.load(), 0u);
    EXPECT_EQ(count("vellmark v0.5.8 unloaded cleanly"), 1u);
}

TEST_F(ModLive, AnUnloadBeforeTheFirstStartLeavesTheStoreByteForByte) {
    // The player never exists (the title screen, or a host reloading mods before a save is
    // loaded): the start hook never ran, so there is nothing of the organisation to save.
    const std::string store = "# Ormel store 1\nostrel.rep\t900\nostrel.safe\t125000\n"
                              "ostrel.soldiers\t7|Rico|1|0|12|5|99|a1b2|3|0|0\n";
    host().write_game_file("mods/ormel-vellmark/store.txt", store);
    game().set_player(nullptr);
    run("", 70); // past the store's write-back delay
    ASSERT_EQ(runtime_cell().tag, RuntimeTag::Running);
    EXPECT_EQ(count("vellmark v0.5.8 started"), 0u);
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(host().read_game_file("mods/ormel-vellmark/store.txt"), store);
    EXPECT_EQ(count("vellmark: the organisation was never loaded this run; nothing saved"), 1u);
    EXPECT_EQ(count("vellmark v0.5.8 unloaded cleanly"), 1u);
}

TEST_F(ModLive, TheStartHandsTheSavedPromptStyleOn) {
    set_prompt_style_setting(PromptStyleSetting::Auto);
    host().write_game_file("mods/ormel-vellmark/store.txt", "# Ormel store 1\nostrel.prompt_style\t2\n");
    run("", 3);
    ASSERT_EQ(count("vellmark v0.5.8 started"), 1u);
    EXPECT_EQ(prompt_style_setting(), PromptStyleSetting::PlayStation);
    // Without the key the setting takes the state's own value.
    testing_only::reset_runtime_cells();
    set_prompt_style_setting(PromptStyleSetting::Xbox);
    host().write_game_file("mods/ormel-vellmark/store.txt", "# Ormel store 1\n");
    run("", 3);
    EXPECT_EQ(prompt_style_setting(), PromptStyleSetting::Auto);
    set_prompt_style_setting(PromptStyleSetting::Auto);
}

TEST_F(ModLive, TheMenuHintIsScheduledUntilTheStoreSaysItWasShown) {
    struct Row {
        const char* stored;
        usize timers;
    };
    for (const Row& row : {Row{nullptr, 6}, Row{"0", 6}, Row{"x", 6}, Row{"1", 5}, Row{"-3", 5}}) {
        SCOPED_TRACE(row.stored ? row.stored : "(absent)");
        reset_cells();
        host().write_game_file("mods/ormel-vellmark/store.txt",
                               row.stored ? format("# Ormel store 1\nostrel.menu_hint_shown\t{}\n", row.stored)
                                          : std::string("# Ormel store 1\n"));
        host().fail_threads(true);
        run("", 2);
        EXPECT_EQ(runtime().context.borrow_shared()->schedule.pending.size(), row.timers);
    }
}

// A sample the test holds up: the latch thread stays inside the library's code.
std::atomic<bool> g_hold_sample{false};
std::atomic<bool> g_in_sample{false};
void held_sample() {
    g_in_sample.store(true);
    while (g_hold_sample.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(ModLive, ALatchThreadThatDoesNotEndKeepsTheLibraryLoaded) {
    ASSERT_NE(ORMEL_LINK.create_thread, nullptr);
    run("", 2);
    ASSERT_EQ(pad_latch().state.load(), pad_latch_state::kRunning);
    g_hold_sample.store(true);
    g_in_sample.store(false);
    testing_only::set_latch_sample_hook(held_sample);
    while (!g_in_sample.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The host is told the copy could not be unloaded, and nothing of it was taken down.
    EXPECT_EQ(ormel_unload(), -1);
    EXPECT_EQ(runtime_cell().tag, RuntimeTag::Running);
    EXPECT_EQ(count("vellmark: the pad latch thread did not stop within 500 ms"), 1u);
    EXPECT_EQ(count("vellmark v0.5.8 unloaded cleanly"), 0u);
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kRunning);
    frame(); // the runtime runs on
    // Once the thread has left, the next unload goes through.
    g_hold_sample.store(false);
    testing_only::set_latch_sample_hook(nullptr);
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kStopped);
    EXPECT_EQ(pad_latch().alive.load(), 0u);
    EXPECT_EQ(count("vellmark v0.5.8 unloaded cleanly"), 1u);
    EXPECT_EQ(count("unloaded"), 1u);
}

TEST_F(ModLive, ALatchThreadTheHostCannotStartLeavesThePressesToTheTimers) {
    host().fail_threads(true);
    run("", 2);
    EXPECT_EQ(count("vellmark: pad latch thread unavailable: presses are read by the timers only"), 1u);
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kUnavailable);
    EXPECT_EQ(pad_latch().alive.load(), 0u);
    EXPECT_EQ(count("vellmark v0.5.8 started"), 1u);
    const u64 sleeps = host().sleep_calls();
    EXPECT_EQ(ormel_unload(), 0);
    EXPECT_EQ(host().sleep_calls(), sleeps); // nothing to wait for
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kStopped);
}

class ModHooks : public ModLive {
protected:
    void SetUp() override {
        ModLive::SetUp();
        host().fill();
        standin::link_game_image(ORMEL_LINK);
        set_link_pointer();
        context_ = std::make_unique<ModCell>(std::string("ormel-vellmark"));
        state_ = SharedModState::create();
        testing_only::reset_mod_state_saves();
    }
    void TearDown() override {
        state_.reset();
        context_.reset();
        ModLive::TearDown();
    }
    CallCtx ctx() { return CallCtx{*context_, now_ms()}; }

    std::optional<SharedModState> state_;
    std::unique_ptr<ModCell> context_;
};

TEST_F(ModHooks, UnloadTwiceInOneProcessStartsAndWaitsOnce) {
    EXPECT_NE(ORMEL_LINK.create_thread, nullptr); // the first start starts the latch thread
    ModStartHook start{std::nullopt, *state_, false};
    ASSERT_TRUE(start(ctx()).is_ok());
    ModUnloadHook unload{*state_};
    ASSERT_TRUE(unload(ctx()).is_ok());
    EXPECT_EQ(pad_latch().state.load(), pad_latch_state::kStopped);
    EXPECT_EQ(pad_latch().alive.load(), 0u);
    EXPECT_FALSE(state_->cell().borrow_shared()->tick_timer.has_value());
    // A second copy in the same process neither starts the thread nor waits for it.
    ASSERT_TRUE(start(ctx()).is_ok());
    const u64 sleeps = host().sleep_calls();
    ASSERT_TRUE(unload(ctx()).is_ok());
    ASSERT_TRUE(unload(ctx()).is_ok());
    EXPECT_EQ(host().sleep_calls(), sleeps);
    EXPECT_EQ(count("vellmark: pad latch thread started"), 1u);
    EXPECT_EQ(count("vellmark v0.5.8 unloaded cleanly"), 3u);
    EXPECT_EQ(testing_only::mod_state_saves(), 3u);
}

TEST_F(ModHooks, UnloadWithoutAPlayerTakesEverythingOut) {
    {
        auto s = state_->cell().borrow();
        s->vehicles.resize(2);
        s->meeting = Meeting{};
        s->led_job = LedJob{};
        s->active_ops.resize(2);
        s->tick_timer = 7;
    }
    {
        auto c = context_->borrow();
        schedule_timer(c->schedule, 1000, [](const CallCtx&, u64) { return TimerAnswer::stop(); });
        for (u64 i = 0; i < 7; ++i)
            schedule_timer(c->schedule, 1000, [](const CallCtx&, u64) { return TimerAnswer::stop(); });
    }
    game().set_player(nullptr);
    ModUnloadHook unload{*state_};
    ASSERT_TRUE(unload(ctx()).is_ok());
    auto s = state_->cell().borrow_shared();
    EXPECT_TRUE(s->vehicles.empty());
    EXPECT_FALSE(s->meeting.has_value());
    EXPECT_FALSE(s->led_job.has_value());
    EXPECT_FALSE(s->tick_timer.has_value());
    EXPECT_EQ(s->active_ops.size(), 2u);
    EXPECT_EQ(context_->borrow_shared()->schedule.pending.size(), 7u); // the tick's timer went
    EXPECT_EQ(testing_only::mod_state_saves(), 1u);
    EXPECT_EQ(count("vellmark v0.5.8 unloaded cleanly"), 1u);
}

} // namespace
