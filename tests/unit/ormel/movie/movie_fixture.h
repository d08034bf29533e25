// The stand-in game with its UI movie store, and scenes of the framework's menu movie
// made in it; every test ends with the UI lock never misused.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "tests/unit/ormel/game/fixture_world.h"
#include "movies.gen.h"
#include "ormel/movie/movie_scene.h"

class MovieWorld : public GameWorld {
protected:
    static constexpr ormel::u32 kTestId = 0x00ABC000;

    void TearDown() override {
        EXPECT_EQ(game().ui_lock_faults(), 0u);
        GameWorld::TearDown();
    }

    static std::span<const ormel::u8> menu_movie() {
        return {ormel::assets::menu_movie, static_cast<std::size_t>(ormel::assets::menu_movie_size)};
    }
    ormel::Result<ormel::MovieScene> create(std::string_view name = "test_scene", ormel::u32 id = kTestId) {
        return ormel::movie_scene_create(menu_movie(), name, id);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            advance(16);
    }
    // A scene that was created, loaded in the frames after and made live.
    ormel::MovieScene live_scene(std::string_view name = "test_scene", ormel::u32 id = kTestId) {
        ormel::MovieScene scene = create(name, id).release_value();
        frames(2);
        EXPECT_TRUE(ormel::movie_scene_ready(scene).is_ok());
        return scene;
    }
    const standin::MovieSceneInfo* scene_info(std::string_view name) {
        infos_ = game().movie_scenes();
        auto it = std::find_if(infos_.begin(), infos_.end(), [&](const auto& i) { return i.name == name; });
        return it == infos_.end() ? nullptr : &*it;
    }
    std::size_t log_count(std::string_view line) const {
        auto lines = log_messages(*host_);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::vector<standin::MovieSceneInfo> infos_;
};
