#include "standin/demo/demo_session.h"
#include "standin/demo/demo_mod_state.h"
#include "standin/demo/demo_money.h"

#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "ormel-rt/host/log.h"
#include "ormel-rt/engine/command_hash.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/entities/removal.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/tasks/tasks.h"
#include "ormel/bus/attach.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/menu/menu_page.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "ormel/speech/say.h"
#include "ormel/store.h"
#include "standin/demo/demo_pad_menu.h"
#include "standin/demo/demo_phone_draw.h"
#include "standin/demo/demo_phone_surface.h"
#include "standin/demo/demo_speech.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"

extern "C" {
ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);
ORMEL_MSABI ormel::i32 ormel_unload();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

namespace standin {

namespace {

using namespace ormel;

constexpr u8 kVkF5 = 0x74;
constexpr u8 kVkF6 = 0x75;
constexpr u8 kVkEnter = 0x0D;
constexpr u8 kVkEscape = 0x1B;
constexpr u8 kVkDown = 0x28;
int g_recruits = 0;
bool g_bodyguards = false;
std::string g_called;
std::optional<Ped> g_soldier;
// While set, the demo mod keeps its button prompt up, pushing it every 250 ms.
bool g_prompt_wanted = false;

u64 soldier_model() { return joaat_lower("ostrel_soldier_01"); }

// Queues one of the demo mod's own actions by name, as another mod or thread would.
void queue(const char* name) {
    std::string_view n(name);
    ormel_queue_action(reinterpret_cast<const u8*>(n.data()), n.size());
}

void say(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

constexpr u32 kCrewPage = 1;
constexpr u32 kVehiclesPage = 2;

// Keeps the rows whose lower-cased name contains the search text, which must itself be lower case.
// "va" leaves Van and Minivan, in that order; an empty search keeps the full list.
std::vector<MenuItem> vehicle_rows(std::string_view search) {
    const char* names[] = {"Van",   "Pickup", "Sedan", "Coupe",   "Hatchback", "Roadster",
                           "Truck", "Bus",    "Jeep",  "Minivan", "Cabriolet", "Limousine"};
    std::vector<MenuItem> rows;
    for (const char* name : names) {
        std::string lower(name);
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower.find(search) != std::string::npos)
            rows.push_back(menu_item_with_description(menu_item_new(name, MenuItemKind::Action),
                                                      format("Bring the {} to you", name)));
    }
    return rows;
}

// The demo mod's menu: a toggle, a submenu with a searchable list, and a row with a value.
class CrewMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        return menu_page_new(
            "Crew", kCrewPage,
            {menu_item_with_description(
                 menu_item_new("Bodyguards follow", g_bodyguards ? MenuItemKind::ToggleOn : MenuItemKind::ToggleOff),
                 "Your crew walks with you"),
             menu_item_with_description(menu_item_new("Vehicles", MenuItemKind::Submenu), "Call a vehicle"),
             menu_item_with_value(menu_item_new("Recruits", MenuItemKind::Action), format("{}", g_recruits))});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>& stack, const MenuEvent& e) override {
        switch (e.kind) {
        case MenuEvent::Kind::Toggle:
            g_bodyguards = e.flag;
            log_fmt("demo: bodyguards follow: {}", e.flag ? "on" : "off");
            break;
        case MenuEvent::Kind::Select:
            // Rows count from 0, so item 1 is Vehicles; moving the rows in open means changing
            // this number too.
            if (e.page_id == kCrewPage && e.item == 1) {
                MenuPage vehicles = menu_page_new("Vehicles", kVehiclesPage, vehicle_rows(""));
                vehicles.search = "";
                stack.push_back(std::move(vehicles));
            } else if (e.page_id == kVehiclesPage && e.item < stack.back().items.size()) {
                // The index is into the rows now on the page, filtered or not: after a search for
                // "va", item 1 is Minivan, while in the full list it is Pickup.
                g_called = stack.back().items[e.item].label;
                log_fmt("demo: called the {}", g_called);
            }
            break;
        // The list is filtered afresh from the full set of names, so shortening the search brings
        // rows back.
        case MenuEvent::Kind::Search: set_menu_items(stack.back(), vehicle_rows(e.search)); break;
        default: break;
        }
        return Status();
    }
    void on_close(const CallCtx&) override { log_line("demo: the crew menu closed"); }
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

// A small mod of the demo's own, registered through the same registrar as a real one.
void demo_mod(Registrar& r) {
    r.description = "demo session";
    r.register_action("recruit", {KeyBinding{1, 0, 0, key::F5}}, [](const CallCtx& c) -> Status {
        // The count goes up before the store is written; if that fails, TRY leaves the action with
        // the error and the new count stays.
        ++g_recruits;
        TRY(store_set_u32(c.context, c.now, "demo.recruits", static_cast<u32>(g_recruits)));
        log_fmt("demo: recruited soldier number {} at {} ms", g_recruits, c.now);
        return {};
    });
    r.register_action("report", {}, [](const CallCtx& c) {
        log_fmt("demo: report asked for from another thread; {} recruit(s) so far", g_recruits);
        return store_commit(c.context);
    });
    // Backup walks up to the player: the model streams in over a few frames (the
    // framework retries the action meanwhile), then the soldier is tasked to the player.
    r.register_action("backup", {}, [](const CallCtx& c) -> Status {
        auto player = player_ped();
        if (!player)
            return Error::not_in_game();
        Vec3 at = TRY(ped_position(*player));
        // TRY leaves the action here while the model is still loading. The lines above only read
        // the world, so a retry can start from the top, and the task, speech and notification
        // below wait for a spawn that succeeded.
        Ped soldier = TRY(spawn_ped(c.context, c.now, soldier_model(), Vec3{at.x + 8, at.y, at.z}, 0));
        (void)TRY(task_go_to(soldier, at, 1.0f));
        // Kept before the remaining steps that can fail, so dismiss can still find the soldier if
        // one of them does.
        g_soldier = soldier;
        Vec3 where = TRY(ped_position(soldier));
        log_fmt("demo: a soldier of the crew spawned at ({:.1}, {:.1}, {:.1}) and walks to the player", where.x, where.y,
                where.z);
        {
            // The braces end this borrow before the action goes on to the notification.
            auto ctx = c.context.borrow();
            SayOptions crew;
            crew.style = "crew";
            crew.priority = 1;
            TRY(say_line(*ctx, c.now, soldier, "On my way, boss!", crew));
        }
        show_notification("Backup is on the way.");
        return Status();
    });
    r.register_action("dismiss", {}, [](const CallCtx&) -> Status {
        if (!g_soldier)
            return Error::not_found();
        Vec3 where = TRY(ped_position(*g_soldier));
        TRY(remove_entity(*g_soldier));
        // Forgotten only once the removal has succeeded, so a failed dismiss can be tried again,
        // while a second one after success answers not_found.
        g_soldier.reset();
        log_fmt("demo: the soldier was sent home from ({:.1}, {:.1}, {:.1})", where.x, where.y, where.z);
        show_subtitle("Sent 1 soldier(s) home.", 3000);
        return Status();
    });
    r.register_menu(std::make_unique<CrewMenu>(), {KeyBinding{0, 0, 0, key::F6}}); // F6
    r.set_phone_app(demo_phone_app(), {});
    // A prompt action: Space or pad X / Square, while its prompt is shown.
    r.add_prompt_action(prompt_action_def("pull_over", 6, key::Space), [](const CallCtx& c) -> Status {
        log_fmt("demo: pull over & stop, asked for at {} ms", c.now);
        return Status();
    });
    r.add_start_hook([](const CallCtx& c) {
        log_line("demo: the player exists; the mod schedules its one-second tick");
        auto ctx = c.context.borrow();
        define_style(*ctx, {"crew", "Crew", 0x2605, 0x9FC3EA, 1.0f});
        // The counter lives in the closure and survives from call to call. Ticks come about 1000,
        // 2000 and 3000 ms after the start: the first queues backup, the third queues dismiss and
        // stops the timer, which leaves the soldier about two seconds to load, speak and walk.
        schedule_timer(ctx->schedule, c.now + 1000, [n = 0](const CallCtx&, u64 now) mutable {
            log_fmt("demo: mod tick {} at {} ms", ++n, now);
            if (n == 1)
                queue("backup");
            if (n == 3)
                queue("dismiss");
            return n < 3 ? TimerAnswer::at(now + 1000) : TimerAnswer::stop();
        });
        // This timer always asks to run again. The prompt is pushed repeatedly because a row that
        // is no longer pushed drops off the bar, and a change of g_prompt_wanted is noticed up to
        // about 250 ms late.
        schedule_timer(ctx->schedule, c.now + 250, [](const CallCtx& t, u64 now) {
            if (g_prompt_wanted)
                (void)push_prompt(t.context, now, "pull_over", "Pull over & stop");
            else
                withdraw_prompt(t.context, "pull_over");
            return TimerAnswer::at(now + 250);
        });
        return Status();
    });
}

} // namespace

int run_demo_session(const DemoHost& host) {
    say("the framework with a small demo mod, on a virtual clock");
    // The game folder as a player has it: the mods folder beside the game holds the mod's files.
    host.write_game_file("mods/ormel_vellmark.toml", "[mod]\n");
    host.write_game_file("ormel.toml", "[ormel]\nlanguage = \"de_DE.UTF-8\"\n[keys]\nrecruit = \"F5\"\n");
    host.fill_link("[ormel]\nlog_file = true\n");
    Game world;
    world.add_model(ModelSpec{soldier_model(), ModelKind::Ped, 5});
    GameImports::install();
    link_game_image(ORMEL_LINK);
    EntityRef player = world.spawn(Kind::Ped, EntitySpec{{10, 20, 5}});
    world.set_player(&player);
    ORMEL_LINK.hook_continuation = reinterpret_cast<u64>(&standin_probe_handler);
    testing_only::set_registration(demo_mod, kDemoModId, kDemoModVersion);

    ProbeRegs regs{1, 2, 3, 4, 0, 0, 0, 0};
    void* hook = reinterpret_cast<void*>(&ormel_input_hook);
    std::thread other;
    // The clock moves in steps of 16, so a time tested with == has to be a multiple of 16 to be
    // met: counting from 0, 496 is frame 31 and 560 is frame 35.
    for (u64 t = 0; t <= 3600; t += 16) {
        if (t == 496)
            say("the player presses F5 (bound through ormel.toml)");
        // Held for four frames, 496 to 544; the final check wants g_recruits to be 1, so a held
        // key must fire once.
        if (t >= 496 && t < 560)
            world.set_key(kVkF5, true);
        if (t == 560)
            world.set_key(kVkF5, false);
        if (t == 1200)
            other = std::thread([] {
                i32 r = ormel_queue_action(reinterpret_cast<const u8*>("report"), 6);
                std::printf("demo: another thread queued \"report\": %d\n", r);
                std::fflush(stdout);
            });
        // Joined before this frame's hook call, so the queued report is there for it at the
        // latest. A std::thread still joinable at destruction would end the program.
        if (t == 1216)
            other.join();
        standin_probe_call(&regs, hook);
        world.step(16);
        host.advance_ms(16);
    }

    // The crew menu, as the player sees it: each panel the stand-in game drew.
    std::string panel_shown;
    // Plays whole frames, rounding up: 48 ms is 3 frames, 160 ms is 10. The panel is compared once
    // at the end and printed only if it changed, so a panel that came and went within one call is
    // not shown.
    auto frames = [&](u64 ms) {
        for (u64 t = 0; t < ms; t += 16) {
            standin_probe_call(&regs, hook);
            world.step(16);
            host.advance_ms(16);
        }
        std::string panel = world.menu_panel_text();
        if (panel == panel_shown)
            return;
        panel_shown = panel;
        if (panel.empty())
            say("  (the menu panel is hidden)");
        usize start = 0;
        while (start < panel.size()) {
            usize end = panel.find('\n', start);
            if (end == std::string::npos)
                end = panel.size();
            std::printf("demo: | %s\n", panel.substr(start, end - start).c_str());
            start = end + 1;
        }
        std::fflush(stdout);
    };
    auto press = [&](const char* what, u8 vk) {
        std::printf("demo: the player presses %s\n", what);
        std::fflush(stdout);
        world.set_key(vk, true);
        frames(48);
        world.set_key(vk, false);
        frames(160);
    };
    press("F6 (the crew menu's hotkey)", kVkF6);
    press("Enter (the toggle)", kVkEnter);
    press("Down", kVkDown);
    press("Enter (into the vehicles)", kVkEnter);
    // V and A are typed into the search and leave Van and Minivan, so one Down moves from the
    // first to the second.
    press("V", 0x56);
    press("A", 0x41);
    press("Down", kVkDown);
    press("Enter", kVkEnter);
    press("Escape", kVkEscape);
    press("Escape", kVkEscape);
    const bool menu_worked = g_bodyguards && g_called == "Minivan" && panel_shown.empty();
    if (!menu_worked)
        say("the crew menu did not behave");

    // Button prompts of two mods on the one shared bar. The second mod, "ormel-glyphor",
    // joins the bus with the library's own attach and shows its prompt through its own
    // context; the mod that holds the lowest slot among the prompts draws the bar.
    usize box_seen = 0;
    std::vector<std::string> bar_texts;
    const auto show_box = [&] {
        const std::vector<ScreenText>& texts = world.screen_texts();
        for (; box_seen < texts.size(); ++box_seen) {
            const ScreenText& t = texts[box_seen];
            if (t.kind == ScreenText::Kind::Help) {
                std::printf("demo:   help box: %s\n", t.text.c_str());
                bar_texts.push_back(t.text);
            } else if (t.kind == ScreenText::Kind::HelpCleared) {
                std::printf("demo:   help box cleared\n");
            }
        }
        std::fflush(stdout);
    };
    show_box(); // what came before
    bar_texts.clear();
    ModCell glyphor(std::string("ormel-glyphor"));
    bool glyphor_wants = false;
    u64 glyphor_pushed = 0;
    const auto prompt_frames = [&](u64 ms) {
        for (u64 t = 0; t < ms; t += 16) {
            const u64 now = now_ms();
            // The second mod has no hook of its own, so this loop sends its heartbeat; before it
            // has joined there is no attachment to beat for.
            if (glyphor.borrow_shared()->bus.attached())
                bus_heartbeat(glyphor.borrow_shared()->bus, now);
            // With frames 16 ms apart the push comes on the first frame at or past 250 ms, in
            // practice 256 ms after the last one.
            if (glyphor_wants && now >= glyphor_pushed + 250) {
                (void)push_prompt(glyphor, now, "answer", "Answer the call");
                glyphor_pushed = now;
            }
            standin_probe_call(&regs, hook);
            world.step(16);
            host.advance_ms(16);
        }
        show_box();
    };
    say("the demo mod shows its prompt (Space, or X on the pad)");
    g_prompt_wanted = true;
    prompt_frames(400);
    say("a second mod, ormel-glyphor, joins the bus and shows its prompt (T, or Y on the pad)");
    {
        BusAttachment att = bus_attach("ormel-glyphor", "2.0.1", {});
        // The braces end this borrow before prompt_frames borrows glyphor again.
        auto ctx = glyphor.borrow();
        ctx->bus = att;
        ctx->prompts.records.push_back(PromptRecord{"answer", {}, "T", 0, 7, 60});
    }
    glyphor_wants = true;
    prompt_frames(2200); // past the next look for sibling mods
    say("the player presses X on the pad: the bar names the PlayStation buttons now");
    set_simulated_pad_buttons(pad_button::X, now_ms() + 48);
    prompt_frames(300);
    say("ormel-glyphor stops pushing its prompt; 1000 ms later its row is gone");
    glyphor_wants = false;
    // Longer than the 1000 ms a row outlives its last push, so the bar has gone back to one prompt
    // before the next step.
    prompt_frames(1200);
    say("the demo mod takes its prompt away");
    g_prompt_wanted = false;
    prompt_frames(400);
    // The four texts follow the steps above: one prompt, two, the same two with pad names, then
    // one again. A box shown twice or in another order fails too.
    const bool prompts_worked =
        bar_texts ==
        std::vector<std::string>{"[Space] Pull over & stop", "[T] Answer the call   [Space] Pull over & stop",
                                 "(Triangle) Answer the call   (Square) Pull over & stop", "(Square) Pull over & stop"};
    if (!prompts_worked)
        say("the prompt bar did not behave");
    const bool pad_menu_worked = demo_pad_menu(world, glyphor, prompt_frames);

    const bool phone_worked = demo_phone_draw(world);
    // frames(16) plays exactly one frame, as the step expects. A failed step does not stop the
    // session: its result is kept for the return value and the later steps still run.
    const bool surface_worked = demo_phone_surface(world, [&] { frames(16); });
    const bool speech_worked = demo_speech(world, [&] { frames(16); });
    const bool money_worked = demo_money(world, player);

    say("the stand-in game saw these entity calls:");
    for (const GameCall& call : world.calls())
        if (call.name.find("create") != std::string::npos || call.name.find("delete") != std::string::npos)
            std::printf("demo:   %s\n", call.name.c_str());
    say("the stand-in game showed these notifications and subtitles:");
    for (const ScreenText& text : world.screen_texts())
        if (text.kind == ScreenText::Kind::Notification || text.kind == ScreenText::Kind::Subtitle)
            std::printf("demo:   %s \"%s\"\n", text.kind == ScreenText::Kind::Notification ? "notification" : "subtitle",
                        text.text.c_str());
    bool state_worked = demo_mod_state(host);
    say("the host unloads the mod");
    // The unload comes before the store is read and the world's books are checked, since what the
    // mod holds until then would count as not given back.
    i32 unloaded = ormel_unload();
    testing_only::set_registration(nullptr);
    const std::string store_path = "mods/" + std::string(kDemoModId) + "/store.txt";
    std::string store = host.read_game_file(store_path);
    std::printf("demo: ormel_unload() = %d; %s holds:\n%s", unloaded, store_path.c_str(), store.c_str());
    // The menu's and the speech movie's scenes stay in the game's UI, hidden: a later
    // copy of the mod takes the menu's next movie id, and the speech scene over. The
    // speech scene's player is stopped and given back.
    std::map<std::string, std::int64_t> left = world.unreleased();
    const std::int64_t scenes = static_cast<std::int64_t>(world.movie_scenes().size());
    // An entry is dropped only when its count equals the number of scenes: with 3 scenes, 3 movie
    // views are expected, while 4 stay in the list and fail the session. The count test comes
    // first because operator[] would add a kind that is not there.
    for (const char* kind : {"loaded movie", "movie scene", "movie view", "store slot"})
        if (left.count(kind) && left[kind] == scenes)
            left.erase(kind);
    // Each menu's scene keeps its player (the crew menu's and the pad menu's picker).
    if (left.count("movie player") && left["movie player"] == scenes - 1)
        left.erase("movie player");
    bool balanced = left.empty();
    if (!balanced)
        say("the game's books do not balance: something taken from it was not given back");
    for (const auto& [what, n] : left)
        std::printf("demo:   %s %lld\n", what.c_str(), static_cast<long long>(n));
    return unloaded == 0 && g_recruits == 1 && !store.empty() && balanced && menu_worked && prompts_worked &&
                   phone_worked && state_worked && surface_worked && speech_worked && money_worked && pad_menu_worked
               ? 0
               : 1;
}

} // namespace standin
