// Three copies of the library in one process share one bus: slots, heartbeats,
// published values, events, calls between copies and unloading one of them.
#include <dlfcn.h>

#include <fstream>
#include <sstream>

#include "bus_fixture.h"
#include "ormel-rt/bus/prompt_table.h"
#include "ormel-rt/pad/pad_state.h"
#include "standin/game/game.h"

namespace {

using namespace ormel;
using namespace bus_test;

struct Copy {
    void* so = nullptr;
    LinkBlock* (*link)() = nullptr;
    void (*setup)(const char*) = nullptr;
    void (*release)() = nullptr;
    void (*hook)() = nullptr;
    int (*unload)() = nullptr;
    int (*pings)() = nullptr;
    int (*slot)() = nullptr;
    u64 (*list_mods)(u64, char*, u64) = nullptr;
    u64 (*list_exports)(char*, u64) = nullptr;
    int (*send)(const char*, long long) = nullptr;
    u64 (*read)(char*, u64) = nullptr;
    u64 (*heard_fn)(char*, u64) = nullptr;
    int (*call)(const char*, unsigned, const char*, const char*, const char*, u64, char*, u64) = nullptr;

    std::string mods(u64 now) {
        char buf[1024];
        list_mods(now, buf, sizeof buf);
        return buf;
    }
    std::string exports() {
        char buf[1024];
        list_exports(buf, sizeof buf);
        return buf;
    }
    std::string events() {
        char buf[4096];
        read(buf, sizeof buf);
        return buf;
    }
    // What the copy's event handler received since the last look.
    std::string heard() {
        char buf[8192];
        heard_fn(buf, sizeof buf);
        return buf;
    }
    std::pair<int, std::string> ask(const char* mod, const char* name, const char* text = nullptr, u64 now = 0,
                                    unsigned kind = 1, const char* bytes = nullptr) {
        char buf[256];
        int code = call(mod, kind, name, text, bytes, now, buf, sizeof buf);
        return {code, buf};
    }

    // Button prompts: the "stop" prompt's pad input, key and priority (before the copy
    // starts), pushes and withdrawals, simulated pad presses, and the prompt actions run.
    void (*stop_prompt)(unsigned, unsigned, unsigned) = nullptr;
    int (*push)(const char*, const char*) = nullptr;
    void (*withdraw)(const char*) = nullptr;
    void (*pad)(unsigned, u64) = nullptr;
    u64 (*prompt_runs_fn)(char*, u64) = nullptr;
    std::string prompt_runs() {
        char buf[1024];
        prompt_runs_fn(buf, sizeof buf);
        return buf;
    }

    // Speech lines: a line said on a ped, and the copy's speech board.
    int (*say)(u64, const char*, unsigned) = nullptr;
    u64 (*speech_board_fn)(char*, u64) = nullptr;
    std::string speech_board() {
        char buf[1024];
        speech_board_fn(buf, sizeof buf);
        return buf;
    }

    // Pad menu: a menu registered (before the copy starts), the open menu's page and
    // the chord in force.
    void (*with_menu)() = nullptr;
    u64 (*open_menu_fn)(char*, u64) = nullptr;
    u64 (*pad_menu_fn)(char*, u64) = nullptr;
    std::string open_menu() {
        char buf[1024];
        open_menu_fn(buf, sizeof buf);
        return buf;
    }
    std::string pad_menu() {
        char buf[256];
        pad_menu_fn(buf, sizeof buf);
        return buf;
    }
};

template <typename F>
void bind(void* so, F& fn, const char* name) {
    fn = reinterpret_cast<F>(dlsym(so, name));
    ASSERT_NE(fn, nullptr) << name;
}

bool mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream all;
    all << maps.rdbuf();
    return all.str().find(path) != std::string::npos;
}

class MultiCopy : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        standin::HostOptions o;
        o.embedded_settings = "[ormel]\nlog_file = false\n";
        reinstall(o);
        load(a, "a", "ormel-a", 0);
        load(b, "b", "ormel-b", 1);
        load(c, "c", "ormel-c", 2);
    }
    void TearDown() override {
        for (Copy* x : {&a, &b, &c, &d})
            close(*x);
        BusFixture::TearDown();
    }
    static void close(Copy& x) {
        if (!x.so)
            return;
        x.release();
        dlclose(x.so);
        x.so = nullptr;
    }
    static std::string path(const char* file) { return std::string(ORMEL_BUS_COPY_DIR) + "/bus_copy_" + file + ".so"; }
    void load(Copy& x, const char* file, const char* name, u32 index) {
        x.so = dlopen(path(file).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(x.so, nullptr) << dlerror();
        bind(x.so, x.link, "copy_link");
        bind(x.so, x.setup, "copy_setup");
        bind(x.so, x.release, "copy_release");
        bind(x.so, x.hook, "copy_hook");
        bind(x.so, x.unload, "copy_unload");
        bind(x.so, x.pings, "copy_pings");
        bind(x.so, x.slot, "copy_slot");
        bind(x.so, x.list_mods, "copy_list_mods");
        bind(x.so, x.list_exports, "copy_list_exports");
        bind(x.so, x.send, "copy_send");
        bind(x.so, x.read, "copy_read");
        bind(x.so, x.heard_fn, "copy_heard");
        bind(x.so, x.call, "copy_call");
        bind(x.so, x.stop_prompt, "copy_stop_prompt");
        bind(x.so, x.push, "copy_push");
        bind(x.so, x.withdraw, "copy_withdraw");
        bind(x.so, x.pad, "copy_pad");
        bind(x.so, x.prompt_runs_fn, "copy_prompt_runs");
        bind(x.so, x.say, "copy_say");
        bind(x.so, x.speech_board_fn, "copy_speech_board");
        bind(x.so, x.with_menu, "copy_with_menu");
        bind(x.so, x.open_menu_fn, "copy_open_menu");
        bind(x.so, x.pad_menu_fn, "copy_pad_menu");
        ASSERT_EQ(x.slot(), -1); // a fresh copy, not one left loaded by an earlier test
        LinkBlock& block = *x.link();
        ASSERT_NE(&block, &ORMEL_LINK);
        host().fill(block);
        standin::link_game_image(block);
        block.mod_slot = (3u << 16) | index;
        x.setup(name);
    }
    // One frame: every running copy ticks once.
    void frame(std::initializer_list<Copy*> copies, u64 ms = 100) {
        host().advance_ms(ms);
        for (Copy* x : copies)
            x->hook();
    }
    u64 now() { return host().virtual_micros() / 1000; }
    bus::Block* block() { return reinterpret_cast<bus::Block*>(bus::candidate_address(0)); }

    Copy a, b, c, d;
};

TEST_F(MultiCopy, ThreeCopiesTakeThreeSlotsOfOneBlock) {
    frame({&a, &b, &c});
    EXPECT_EQ(a.slot(), 0);
    EXPECT_EQ(b.slot(), 1);
    EXPECT_EQ(c.slot(), 2);
    EXPECT_TRUE(logged("bus: at 0x4f5250000000, mod slot 0 (generation 1), 4 export(s); 0 other mod(s) running"));
    EXPECT_TRUE(logged("bus: at 0x4f5250000000, mod slot 1 (generation 1), 4 export(s); 1 other mod(s) running"));
    EXPECT_TRUE(logged("bus: at 0x4f5250000000, mod slot 2 (generation 1), 4 export(s); 2 other mod(s) running"));
    // Each copy publishes its command and "speech_host"; each sees all of them.
    const std::string all = "ormel-a:whoami=the mod's name,ormel-a:fail=,ormel-a:relay=,ormel-a:speech_host=1,"
                            "ormel-b:whoami=the mod's name,ormel-b:fail=,ormel-b:relay=,ormel-b:speech_host=1,"
                            "ormel-c:whoami=the mod's name,ormel-c:fail=,ormel-c:relay=,ormel-c:speech_host=1";
    EXPECT_EQ(a.exports(), all);
    EXPECT_EQ(c.exports(), all);
    // The entries lie in three different copies' code.
    EXPECT_NE(block()->mods[0].entry, block()->mods[1].entry);
    EXPECT_NE(block()->mods[1].entry, block()->mods[2].entry);
}

TEST_F(MultiCopy, HeartbeatsKeepTickingCopiesAlive) {
    frame({&a, &b, &c});
    u64 c_last = now();
    while (now() < c_last + 4900)
        frame({&a, &b});
    EXPECT_EQ(a.mods(now()), "ormel-a=1,ormel-b=1,ormel-c=1");
    frame({&a, &b}); // c's heartbeat is now 5000 ms old
    EXPECT_EQ(now(), c_last + 5000);
    EXPECT_EQ(a.mods(now()), "ormel-a=1,ormel-b=1,ormel-c=0");
    EXPECT_EQ(b.mods(now()), "ormel-a=1,ormel-b=1,ormel-c=0");
    frame({&c});
    EXPECT_EQ(a.mods(now()), "ormel-a=1,ormel-b=1,ormel-c=1");
}

TEST_F(MultiCopy, EventsFromOneCopyReachTheOthers) {
    frame({&a, &b, &c});
    EXPECT_EQ(a.send("ormel.speech", 7), 1);
    EXPECT_EQ(c.send("c.done", -3), 1);
    EXPECT_EQ(a.send("Bad Name", 1), -1);
    EXPECT_EQ(b.events(), "ormel-a/ormel.speech/7,ormel-c/c.done/-3");
    EXPECT_EQ(c.events(), "ormel-a/ormel.speech/7,ormel-c/c.done/-3");
    EXPECT_EQ(a.events(), "ormel-a/ormel.speech/7,ormel-c/c.done/-3");
    EXPECT_EQ(b.events(), "");
}

TEST_F(MultiCopy, EachCopysPumpHandsEveryCopysEventsToItsHandlers) {
    frame({&a, &b, &c});
    EXPECT_EQ(a.send("job.done", 5), 1);
    EXPECT_EQ(c.send("c.done", -3), 1);
    EXPECT_EQ(b.heard(), ""); // not before b's next frame
    frame({&b});
    EXPECT_EQ(b.heard(), "ormel-a/job.done/5,ormel-c/c.done/-3");
    EXPECT_EQ(b.send("b.reply", 1), 1);
    frame({&a, &b, &c});
    const std::string all = "ormel-a/job.done/5,ormel-c/c.done/-3,ormel-b/b.reply/1";
    EXPECT_EQ(a.heard(), all);
    EXPECT_EQ(c.heard(), all);
    EXPECT_EQ(b.heard(), "ormel-b/b.reply/1");

    // A copy that fell a whole ring behind hears the last 256 and says how many it lost.
    for (int i = 0; i < 300; ++i)
        a.send("burst", i);
    frame({&a, &b, &c});
    EXPECT_EQ(count_logged("events: 44 event(s) from other mods were overwritten before this mod read them"), 3u);
    const std::string tail = c.heard();
    EXPECT_EQ(tail.substr(0, tail.find(',')), "ormel-a/burst/44");
    EXPECT_EQ(tail.substr(tail.rfind(',') + 1), "ormel-a/burst/299");
}

TEST_F(MultiCopy, CallsBetweenCopiesWithTheirAnswerCodes) {
    frame({&a, &b, &c});
    EXPECT_EQ(a.ask("ormel-b", "whoami"), (std::pair<int, std::string>{0, "ormel-b"}));
    EXPECT_EQ(b.ask("ormel-a", "whoami"), (std::pair<int, std::string>{0, "ormel-a"}));
    EXPECT_EQ(a.ask("ormel-c", "fail"), (std::pair<int, std::string>{-3, "failed: no luck"}));
    EXPECT_EQ(a.ask("ormel-b", "nothing").first, -1);
    EXPECT_EQ(a.ask("ormel-b", "whoami", nullptr, 0, 1, "\x09").first, -6);
    EXPECT_EQ(a.ask("ormel-nobody", "whoami").first, -100);
    // b's command calls c while b's own runtime is held for the command...
    EXPECT_EQ(a.ask("ormel-b", "relay", "ormel-c"), (std::pair<int, std::string>{0, "0,ormel-c"}));
    // ...so a call back into b from there finds b busy.
    EXPECT_EQ(a.ask("ormel-b", "relay", "ormel-b"), (std::pair<int, std::string>{0, "-2,"}));
    // Kind 3 queues an action by name; the copy runs it on its next tick.
    EXPECT_EQ(a.ask("ormel-b", "ping", nullptr, 0, 3).first, 0);
    EXPECT_EQ(b.pings(), 0);
    frame({&b});
    EXPECT_EQ(b.pings(), 1);
    EXPECT_EQ(a.pings(), 0);
}

TEST_F(MultiCopy, UnloadClearsOnlyTheUnloadingCopysRows) {
    frame({&a, &b, &c});
    EXPECT_EQ(b.unload(), 0);
    EXPECT_EQ(a.exports(), "ormel-a:whoami=the mod's name,ormel-a:fail=,ormel-a:relay=,ormel-a:speech_host=1,"
                           "ormel-c:whoami=the mod's name,ormel-c:fail=,ormel-c:relay=,ormel-c:speech_host=1");
    // Its slot stays until its heartbeat is old; calls find its runtime off.
    EXPECT_EQ(a.mods(now()), "ormel-a=1,ormel-b=1,ormel-c=1");
    EXPECT_EQ(a.ask("ormel-b", "whoami", nullptr, now()).first, -4);
    u64 last = now();
    while (now() < last + 5000)
        frame({&a, &c});
    EXPECT_EQ(a.mods(now()), "ormel-a=1,ormel-b=0,ormel-c=1");
    EXPECT_EQ(a.ask("ormel-b", "whoami", nullptr, now()).first, -100);
}

TEST_F(MultiCopy, ACopyLoadedAgainTakesBackItsSlotAndAnUnmappedOneIsNeverCalled) {
    frame({&a, &b, &c});
    EXPECT_EQ(c.unload(), 0);
    close(c);
    ASSERT_FALSE(mapped(path("c")));
    // Still alive by its heartbeat, but its entry is gone with its code.
    EXPECT_EQ(a.mods(now()), "ormel-a=1,ormel-b=1,ormel-c=1");
    EXPECT_EQ(a.ask("ormel-c", "whoami", nullptr, now()).first, -100);

    load(d, "d", "ormel-c", 2);
    frame({&a, &b, &d});
    EXPECT_EQ(d.slot(), 2);
    EXPECT_EQ(block()->mods[2].generation, 2u);
    EXPECT_TRUE(logged("bus: at 0x4f5250000000, mod slot 2 (generation 2), 4 export(s); 2 other mod(s) running"));
    EXPECT_EQ(a.ask("ormel-c", "whoami", nullptr, now()), (std::pair<int, std::string>{0, "ormel-c"}));
}

// ---- Button prompts of several copies on one prompt table -----------------------

constexpr int kShown = 0, kTaken = 1, kUnsupported = -2;
constexpr u8 kPadX = 6, kSpace = 9;

class MultiCopyPrompts : public MultiCopy {
protected:
    void SetUp() override {
        MultiCopy::SetUp();
        game = std::make_unique<standin::Game>();
    }
    void TearDown() override {
        game.reset();
        MultiCopy::TearDown();
    }
    // The help-text box as the game saw it: "cleared" or the text shown.
    std::vector<std::string> box() {
        std::vector<std::string> out;
        for (const standin::ScreenText& t : game->screen_texts()) {
            if (t.kind == standin::ScreenText::Kind::HelpCleared)
                out.push_back("cleared");
            else if (t.kind == standin::ScreenText::Kind::Help)
                out.push_back(t.text);
        }
        return out;
    }
    bus::PromptTable& table() { return bus::prompt_table_of(*block()); }

    std::unique_ptr<standin::Game> game;
};

TEST_F(MultiCopyPrompts, PromptsOfThreeCopiesShareOneBar) {
    a.stop_prompt(kPadX, kSpace, 50);
    b.stop_prompt(kPadX, kSpace, 50);
    c.stop_prompt(kPadX, kSpace, 60);
    frame({&a, &b, &c}); // start-up
    EXPECT_EQ(a.push("stop", "A stops"), kShown);
    EXPECT_EQ(b.push("stop", "B stops"), kTaken); // the same button at the same priority
    EXPECT_EQ(c.push("stop", "C stops"), kShown); // higher: a's row is cleared
    EXPECT_EQ(a.push("stop", "A stops"), kTaken);
    EXPECT_EQ(b.push("chat", "B answers"), kShown);
    EXPECT_EQ(a.push("chat", "A answers"), kTaken);
    const u64 b_pushed = now();
    frame({&a, &b, &c}, 16);
    // b, owner 2, is the lowest owner among the rows and draws the bar alone.
    EXPECT_EQ(box(), (std::vector<std::string>{"cleared", "[Space] C stops   [K] B answers"}));

    // The pad button and the key of the prompt reach only the copy whose prompt is live.
    for (Copy* x : {&a, &b, &c})
        x->pad(pad_button::X | pad_button::Y, now() + 20);
    frame({&a, &b, &c}, 16);
    EXPECT_EQ(a.prompt_runs(), "");
    EXPECT_EQ(b.prompt_runs(), "ormel-b:chat");
    EXPECT_EQ(c.prompt_runs(), "ormel-c:stop");
    EXPECT_EQ(box().back(), "(X) C stops   (Y) B answers"); // the pad was used last
    game->set_key(0x20, true);
    frame({&a, &b, &c}, 16);
    game->set_key(0x20, false);
    EXPECT_EQ(a.prompt_runs() + b.prompt_runs(), "");
    EXPECT_EQ(c.prompt_runs(), "ormel-c:stop");
    EXPECT_EQ(box().back(), "[Space] C stops   [K] B answers");

    // c keeps its prompt up, b does not: once b's row is 1000 ms old, c draws.
    const usize drawn = box().size();
    while (now() + 16 < b_pushed + 1000) {
        ASSERT_EQ(c.push("stop", "C stops"), kShown);
        frame({&a, &b, &c}, 16);
    }
    EXPECT_EQ(box().size(), drawn);
    ASSERT_EQ(c.push("stop", "C stops"), kShown);
    frame({&a, &b, &c}, 16);
    EXPECT_EQ(box().size(), drawn + 2);
    EXPECT_EQ(box().back(), "[Space] C stops");
    EXPECT_EQ(b.push("chat", "B answers"), kShown);
    frame({&a, &b, &c}, 16);
    EXPECT_EQ(box().back(), "[Space] C stops   [K] B answers");

    // c unloads: its rows go, and b's bar follows.
    EXPECT_EQ(c.unload(), 0);
    for (const bus::PromptSlot& s : table().slots)
        EXPECT_NE(s.owner, 3);
    frame({&a, &b}, 16);
    EXPECT_EQ(box().back(), "[K] B answers");
    b.withdraw("chat");
    frame({&a, &b}, 16);
    EXPECT_EQ(box().back(), "cleared");
}

TEST_F(MultiCopyPrompts, AnotherBuildsRowsAndAnotherLayout) {
    frame({&a}); // start-up
    // A mod of another build, named for the PlayStation names, shows a row on RS
    // with the key label "k".
    occupy_slot(block(), 8, "ormel-glyphor", now());
    table().magic = bus::kPromptMagicWord;
    bus::PromptSlot& theirs = table().slots[3];
    theirs.owner = 9;
    theirs.button = 14;
    theirs.priority = 90;
    theirs.expiry = now() + 60000;
    std::memcpy(theirs.text, "Theirs", 6);
    std::memcpy(theirs.key_label, "k", 1);
    EXPECT_EQ(a.push("chat", "A answers"), kTaken); // K and k are the same key
    EXPECT_EQ(a.push("stop", "A stops"), kShown);
    frame({&a}, 16);
    EXPECT_EQ(box(), (std::vector<std::string>{"cleared", "[k] Theirs   [Space] A stops"}));
    a.pad(pad_button::A, now() + 20);
    frame({&a}, 16);
    EXPECT_EQ(box().back(), "(R3) Theirs   (Square) A stops");

    // The table is now of a layout this copy does not know: it is left as it is.
    std::memcpy(&table().magic, "ORMLPRM2", 8);
    bus::PromptTable before;
    std::memcpy(&before, &table(), sizeof before);
    const usize shown = box().size();
    EXPECT_EQ(a.push("stop", "A stops"), kUnsupported);
    a.withdraw("stop");
    frame({&a}, 16);
    EXPECT_EQ(a.unload(), 0);
    EXPECT_EQ(box().size(), shown + 1); // unload clears the box this copy drew into
    EXPECT_EQ(std::memcmp(&before, &table(), sizeof before), 0);
}

// ---- Speech lines of several copies on one board -----------------------------

class MultiCopySpeech : public MultiCopy {
protected:
    void SetUp() override {
        MultiCopy::SetUp();
        game = std::make_unique<standin::Game>();
        ped = game->spawn(standin::Kind::Ped, {{100, 200, 10}});
        other = game->spawn(standin::Kind::Ped, {{104, 200, 10}});
    }
    void TearDown() override {
        game.reset();
        MultiCopy::TearDown();
    }
    usize count_starting(std::string_view prefix) {
        usize n = 0;
        for (const std::string& m : messages())
            n += m.starts_with(prefix);
        return n;
    }

    std::unique_ptr<standin::Game> game;
    standin::EntityRef ped, other;
};

TEST_F(MultiCopySpeech, OneCopyHostsAndEveryCopysLinesReachItsBoard) {
    frame({&a, &b, &c}); // start-up
    frame({&a, &b, &c}); // the first host check
    // Every copy publishes "speech_host" = "1": the first in the list, a, hosts.
    EXPECT_EQ(count_logged("speech: this mod draws every mod's speech lines"), 1u);
    EXPECT_EQ(count_logged("speech: another mod draws speech lines"), 2u);
    ASSERT_EQ(b.say(ped.object, "Get in!", 1), 0);
    ASSERT_EQ(c.say(ped.object, "Wait for me", 1), 0);
    ASSERT_EQ(b.say(other.object, "Nice car", 0), 0);
    frame({&a, &b, &c}, 16);
    EXPECT_EQ(a.speech_board(), "host,ormel-b:Get in!,ormel-c:+Wait for me,ormel-b:Nice car");
    EXPECT_EQ(b.speech_board(), "guest");
    EXPECT_EQ(c.speech_board(), "guest");
    // Only the host logs the fates.
    EXPECT_EQ(count_starting("speech: line from ormel-b on ped "), 2u);
    EXPECT_EQ(count_starting("speech: line from ormel-c on ped "), 1u);
    EXPECT_TRUE(logged(format("speech: line from ormel-c on ped {:#x}/{}: Queued", ped.object, game->pool_handle(ped))));

    // The host unloads: its lines go with it, and at the next check b hosts.
    ASSERT_EQ(a.unload(), 0);
    frame({&b, &c}, 1000);
    EXPECT_EQ(b.speech_board(), "host");
    EXPECT_EQ(c.speech_board(), "guest");
    ASSERT_EQ(c.say(ped.object, "Over here", 2), 0);
    frame({&b, &c}, 16);
    EXPECT_EQ(b.speech_board(), "host,ormel-c:Over here");
    EXPECT_EQ(count_logged("speech: this mod draws every mod's speech lines"), 2u);
}

// ---- The pad menu across copies ------------------------------------------------

constexpr u16 kLbRb = pad_button::LB | pad_button::RB;
constexpr u16 kViewDown = pad_button::View | pad_button::DPadDown;
constexpr u8 kVkEnter = 0x0D;
constexpr u8 kVkDown = 0x28;

class MultiCopyPadMenu : public MultiCopyPrompts {
protected:
    // Copy a starts first, alone, with the chord LB + RB held 900 ms; the others with
    // the default chord.
    void start(std::initializer_list<Copy*> others) {
        for (Copy* x : {&a, &b, &c})
            x->with_menu();
        host().set_embedded_settings(
            "[ormel]\nlog_file = false\npad_menu_chord = \"LB + RB\"\npad_menu_hold_ms = 900\n");
        host().fill(*a.link()); // the block takes the settings text when it is filled
        standin::link_game_image(*a.link());
        a.link()->mod_slot = 3u << 16;
        frame({&a});
        host().set_embedded_settings("[ormel]\nlog_file = false\n");
        running = {&a};
        for (Copy* x : others)
            running.push_back(x);
        run(1100); // every copy's first look for the host
    }
    void run(u64 ms) {
        for (u64 t = 0; t < ms; t += 20) {
            host().advance_ms(20);
            for (Copy* x : running)
                x->hook();
            game->step(20);
        }
    }
    // The pad buttons every copy reads, for `ms`, then none for 400 ms.
    void hold(u16 buttons, u64 ms) {
        for (Copy* x : running)
            x->pad(buttons, now() + ms + 30); // down in the frames from +20 to +ms + 20
        run(ms + 40);
        run(400);
    }
    void tap(u8 vk) {
        key(vk, true);
        run(60);
        key(vk, false);
        run(200);
    }

    std::vector<Copy*> running;
};

TEST_F(MultiCopyPadMenu, ThreeCopiesOneHostOnePickerAndAnotherCopysMenuOpensOnItsTick) {
    start({&b, &c});
    // a came first: it hosts, and b and c take its chord and hold.
    EXPECT_EQ(a.pad_menu(), "LB + RB;900;hosts");
    EXPECT_EQ(b.pad_menu(), "LB + RB;900");
    EXPECT_EQ(c.pad_menu(), "LB + RB;900");
    EXPECT_EQ(count_logged("pad menu: LB + RB held 900 ms, hosted by ormel-a"), 3u);

    // Their own chord does nothing now; the host's chord opens one picker, on a.
    hold(kViewDown, 700);
    EXPECT_EQ(a.open_menu() + b.open_menu() + c.open_menu(), "");
    hold(kLbRb, 900);
    EXPECT_EQ(count_logged("pad menu: LB + RB held 900 ms"), 3u); // each copy timed it
    EXPECT_EQ(count_logged("pad menu: picker with 3 mod menus"), 1u);
    EXPECT_EQ(a.open_menu(), "Ormel Mods: A | B | C");
    EXPECT_EQ(b.open_menu() + c.open_menu(), "");

    // b's row: a calls b's entry, b opens its menu on its next tick.
    tap(kVkDown);
    tap(kVkEnter);
    EXPECT_EQ(a.open_menu(), "");
    EXPECT_EQ(b.open_menu(), "ormel-b menu: Row");
    EXPECT_EQ(c.open_menu(), "");
    // While b's menu is open the host's chord opens nothing; b's own timing of it
    // closes b's menu.
    hold(kLbRb, 900);
    EXPECT_EQ(a.open_menu() + b.open_menu() + c.open_menu(), "");
    EXPECT_EQ(count_logged("pad menu: picker with 3 mod menus"), 1u);
    EXPECT_EQ(count_logged("pad menu: closed with LB + RB"), 1u);
}

TEST_F(MultiCopyPadMenu, TwoCopiesThePickersOwnRowAndTheHostGoingAway) {
    start({&b});
    EXPECT_EQ(b.pad_menu(), "LB + RB;900");
    hold(kLbRb, 900);
    EXPECT_EQ(a.open_menu(), "Ormel Mods: A | B");
    tap(kVkEnter); // a's own row
    EXPECT_EQ(a.open_menu(), "ormel-a menu: Row");
    EXPECT_EQ(b.open_menu(), "");
    hold(kLbRb, 900); // the chord closes the host's own menu
    EXPECT_EQ(a.open_menu(), "");
    EXPECT_TRUE(logged("pad menu: closed with LB + RB"));

    // a unloads: once its values are gone, b hosts with its own chord and opens its
    // own menu, the only one left.
    EXPECT_EQ(a.unload(), 0);
    running = {&b};
    run(1100);
    EXPECT_EQ(b.pad_menu(), "View + DPadDown;600;hosts");
    EXPECT_TRUE(logged("pad menu: View + DPadDown held 600 ms, hosted by ormel-b"));
    hold(kViewDown, 600);
    EXPECT_EQ(b.open_menu(), "ormel-b menu: Row");
    EXPECT_TRUE(logged("pad menu: opened with View + DPadDown"));
}

} // namespace
