// A host that hot-reloads the mod opens the library again and again in one process.
// After every unload the host's heap holds nothing of that copy's and no file the
// copy opened is still open; closing it then leaves nothing of it mapped.
#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../bus/bus_fixture.h"
#include "standin/game/game.h"

namespace {

using namespace ormel;

struct Copy {
    void* so = nullptr;
    LinkBlock* (*link)() = nullptr;
    void (*setup)() = nullptr;
    void (*hook)() = nullptr;
    int (*queue)(const char*, u64) = nullptr;
    int (*unload)() = nullptr;
    int (*running)() = nullptr;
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

class Reload : public bus_test::BusFixture {
protected:
    // The stand-in game with a player, so the mod's start hook runs.
    void SetUp() override {
        BusFixture::SetUp();
        world.emplace();
        player = world->spawn(standin::Kind::Ped);
        world->set_player(&player);
    }
    void TearDown() override {
        world.reset();
        BusFixture::TearDown();
    }
    void open(Copy& c) {
        c.so = dlopen(ORMEL_RELOAD_COPY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(c.so, nullptr) << dlerror();
        bind(c.so, c.link, "copy_link");
        bind(c.so, c.setup, "copy_setup");
        bind(c.so, c.hook, "copy_hook");
        bind(c.so, c.queue, "copy_queue");
        bind(c.so, c.unload, "copy_unload");
        bind(c.so, c.running, "copy_running");
        ASSERT_EQ(c.running(), 0); // a fresh copy, every cell zero
        LinkBlock& block = *c.link();
        host().fill(block);
        standin::link_game_image(block);
        c.setup();
    }

    std::optional<standin::Game> world;
    standin::EntityRef player;
};

// The copies of the first rounds show their menu before they are unloaded. Its scene
// stays in the game, whose view keeps reading the scene's render-target descriptor:
// that one block per shown menu is the only thing a copy may leave behind.
constexpr int kRoundsWithAMenu = 3;

TEST_F(Reload, EveryUnloadGivesBackEveryBlockAndFile) {
    host().write_game_file("mods/placeholder", "");
    const u64 blocks = host().live_allocations();
    const u64 files = host().open_files();
    u64 left_to_the_game = 0;
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Copy copy;
        ASSERT_NO_FATAL_FAILURE(open(copy));
        copy.hook(); // start-up: log file, settings, registration, bus slot
        ASSERT_EQ(copy.running(), 1);
        EXPECT_EQ(copy.queue("recruit", 7), 0);
        for (int frame = 0; frame < 5; ++frame) {
            host().advance_ms(250);
            copy.hook();
        }
        if (round < kRoundsWithAMenu) {
            world->set_key(0x75, true); // F6
            for (int frame = 0; frame < 6; ++frame) {
                host().advance_ms(16);
                copy.hook();
                world->step(16);
            }
            world->set_key(0x75, false);
            EXPECT_NE(world->menu_panel_text(), "");
            ++left_to_the_game;
        }
        EXPECT_GT(host().live_allocations(), blocks + left_to_the_game); // what the running copy holds
        EXPECT_EQ(copy.unload(), 0);                                     // its unload hook writes the store
        EXPECT_EQ(world->menu_panel_text(), "");
        EXPECT_EQ(host().live_allocations(), blocks + left_to_the_game);
        EXPECT_EQ(host().open_files(), files);
        world->step(16); // the game reads every view's descriptor; the stand-in stops on a freed one
        dlclose(copy.so);
        EXPECT_FALSE(mapped(ORMEL_RELOAD_COPY));
        host().clear_debug();
    }
    EXPECT_EQ(host().read_game_file("mods/ormel-vellmark/store.txt"),
              "# Ormel store 1\nostrel.recruits\t1\nostrel.note\t" + std::string(300, 'n') + "\n");
}

} // namespace
