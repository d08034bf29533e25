// The menu scene kept up to date: what "ormel_set" receives as the game took it, a
// view sent only when it changed, a movie still loading or refusing the update,
// the menu hidden when it closes, and a menu that can't be shown.
#include <gtest/gtest.h>

#include "tests/unit/ormel/menu/menu_fixture.h"
#include "ormel/menu/menu_movie.h"
#include "ormel/unload.h"
#include "ormel/movie/image_layer.h"

namespace {

using namespace menu_test;
using standin::GfxValue;

class MenuMovie : public MenuFixture {
protected:
    // Opens host 0 with `page` and lets the movie load and take the first view.
    void open_with(MenuPage page) {
        add_menu({KeyBinding{0, 0, 0, kF5}}, std::move(page));
        tap(kVkF5);
        ASSERT_TRUE(host().open());
    }
    std::vector<standin::MovieCall> sets() { return game().movie_calls_to("root.ormel_set"); }
};

TEST_F(MenuMovie, SetTakesTheTopPageAsTheMovieDrawsIt) {
    std::vector<MenuItem> items;
    for (int i = 0; i < 25; ++i)
        items.push_back(menu_item_new(format("row {}", i), MenuItemKind::Action));
    items[23] = menu_item_with_value(menu_item_new("Tab\there", MenuItemKind::ToggleOn), "line\r\nbreak");
    items[24] = menu_item_with_description(menu_item_new("Last", MenuItemKind::Submenu), std::string("nul\0gone", 8));
    MenuPage page = menu_page_new("Crew", 1, {});
    page.selected = 24;
    set_menu_items(page, std::move(items));
    open_with(std::move(page));
    auto calls = sets();
    ASSERT_EQ(calls.size(), 1u);
    const auto& a = calls[0].args;
    ASSERT_EQ(a.size(), 8u);
    EXPECT_TRUE(calls[0].locked);
    EXPECT_EQ(a[0], GfxValue::string("Crew"));
    EXPECT_EQ(a[1], GfxValue::null()); // no search text
    EXPECT_EQ(a[2], GfxValue::string("25/25"));
    std::string rows;
    for (int i = 15; i < 23; ++i)
        rows += format("a\trow {}\t\n", i);
    rows += "1\tTab here\tline  break\ns\tLast\t";
    EXPECT_EQ(a[3], GfxValue::string(rows));
    EXPECT_EQ(a[4], GfxValue::int32(9));
    EXPECT_EQ(a[5], GfxValue::string("nulgone"));
    EXPECT_EQ(a[6], GfxValue::string("Search:"));
    EXPECT_EQ(a[7], GfxValue::string("No matches"));

    // Nothing changed: nothing sent, however many frames pass.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(sets().size(), 1u);
}

TEST_F(MenuMovie, SearchWithoutRowsSendsTheTextAndEmptyRows) {
    MenuPage page = menu_page_new("Find", 4, {});
    page.search = "zz";
    open_with(std::move(page));
    auto calls = sets();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], GfxValue::string("zz"));
    EXPECT_EQ(calls[0].args[2], GfxValue::string("0/0"));
    EXPECT_EQ(calls[0].args[3], GfxValue::string(""));
    EXPECT_EQ(calls[0].args[4], GfxValue::int32(-1));
    EXPECT_EQ(game().menu_panel_text(), "== Find ==\n   Search: zz_\n   No matches\n");
}

TEST_F(MenuMovie, NotReadyIsSentAgainAndARefusalIsNot) {
    open_with(crew_page());
    const std::string scene = game().movie_scenes().at(0).name;
    EXPECT_EQ(scene, "ormel_menu");
    // The movie reports loading again: the new view waits for it.
    game().set_movie_loaded(scene, false);
    tap(kVkDown);
    EXPECT_EQ(sets().size(), 1u);
    game().set_movie_loaded(scene, true);
    frame();
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(sets()[1].args[4], GfxValue::int32(1));
    // A refused update is not sent again.
    game().script_movie_answer("root.ormel_set", standin::MovieAnswerSpec{false, {}});
    tap(kVkDown);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(sets().size(), 3u);
    EXPECT_EQ(messages_starting("menu: the movie").size(), 1u);
}

TEST_F(MenuMovie, ClosingHidesOnceAndReopeningShowsAgain) {
    open_with(crew_page());
    tap(kVkEscape);
    EXPECT_EQ(game().movie_calls_to("root.ormel_hide").size(), 1u);
    EXPECT_EQ(game().menu_panel_text(), "");
    tap(kVkF5);
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(game().movie_scenes().size(), 1u); // the scene stays for the life of the runtime
    EXPECT_EQ(messages_starting("menu: shown").size(), 2u);
}

TEST_F(MenuMovie, UnloadHidesTheMenuAndLeavesTheGameWhatItsViewReads) {
    open_with(crew_page());
    for (int i = 0; i < 4; ++i) { // the image layer's scene loads and takes its text
        update_images_movie(state->image_layer, "crew.png\t1\t2\t3\t4");
        frame();
    }
    ASSERT_EQ(game().shown_images(), "crew.png\t1\t2\t3\t4");
    ASSERT_EQ(game().movie_scenes().size(), 2u);
    runtime_unload(*state, now);
    EXPECT_EQ(game().menu_panel_text(), "");
    EXPECT_EQ(game().shown_images(), "");
    state.reset();
    // Both scenes stay in the game, and every frame it reads their views' render
    // targets through the descriptors (the stand-in stops on one that changed).
    game().step(16);
    EXPECT_EQ(game().movie_scenes().size(), 2u);
}

TEST_F(MenuMovie, AMenuThatCannotBeShownClosesForGood) {
    game().set_ui_manager(false);
    add_menu({KeyBinding{0, 0, 0, kF5}});
    key(kVkF5, true);
    frame();
    // It opened, but its scene could not be made: it closed in the same frame.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"open"}));
    EXPECT_FALSE(host().open());
    key(kVkF5, false);
    frame();
    frame(200);
    EXPECT_TRUE(host().unshowable);
    tap(kVkF5);
    EXPECT_FALSE(host().open());
    EXPECT_EQ(messages_starting("menu: can't be shown"),
              (std::vector<std::string>{"menu: can't be shown: the game's UI isn't up yet"}));
    EXPECT_EQ(messages_starting("menu: not opened").size(), 1u);
    ASSERT_FALSE(game().screen_texts().empty());
    EXPECT_EQ(game().screen_texts().back().text, "Ormel: the menu can't be shown in this game build");
}

TEST_F(MenuMovie, SecondMenuHasItsOwnScene) {
    add_menu({KeyBinding{0, 0, 0, kF5}});
    add_menu({KeyBinding{0, 0, 0, kF6}});
    tap(kVkF6);
    auto scenes = game().movie_scenes();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "ormel_menu_m1");
    EXPECT_EQ(scenes[0].movie_id, 0x4F524D4Cu + 0x2000u);
}

TEST_F(MenuMovie, PagesNotDrawnHideTheMenu) {
    open_with(crew_page());
    host().stack.back().mode = 1;
    frame();
    EXPECT_EQ(game().movie_calls_to("root.ormel_hide").size(), 1u);
    EXPECT_TRUE(host().open());
}

} // namespace
