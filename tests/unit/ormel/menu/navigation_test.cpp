/*
 * Checks the menu's page logic on plain data, without a runtime. `apply_menu_key` changes a stack
 * of pages in place, acting on the last one, and returns an event when the provider has something
 * to hear. A page shows ten rows from `scroll`, and the selected row has to lie among them;
 * `clamp_menu_scroll` and `set_menu_items` restore that after a change. `visible_menu_rows` then
 * reads out those rows for drawing. Code that sets `selected` directly has to clamp before relying
 * on `scroll`.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ormel/menu/menu_navigation.h"
#include "ormel/menu/menu_page.h"

namespace {

using namespace ormel;
using K = MenuKey::Kind;
using E = MenuEvent::Kind;

std::vector<MenuItem> rows(usize n, MenuItemKind kind = MenuItemKind::Action) {
    std::vector<MenuItem> out;
    for (usize i = 0; i < n; ++i)
        out.push_back(menu_item_new("row " + std::to_string(i), kind));
    return out;
}

// Builds a page whose scroll already fits its selection. A new page starts at the top, so
// selecting row 24 of 25 moves the scroll to 24 - 9 = 15, which makes it the last row shown.
MenuPage page(usize n, usize selected, u8 mode = 0, u32 id = 7) {
    MenuPage p = menu_page_new("Title", id, rows(n));
    p.selected = selected;
    p.mode = mode;
    clamp_menu_scroll(p);
    return p;
}

TEST(MenuNavigation, MovesWrapAndPageWithoutWrapping) {
    struct Case {
        usize n, selected;
        u8 mode;
        K key;
        usize want_selected, want_scroll;
        std::optional<E> want_event;
    };
    // PageDown from 95 of 100 would reach 105 and stops at 99, with the scroll at 99 - 9 = 90.
    // PageUp from 30 starts with the scroll at 21; row 20 lies above that, so the scroll becomes
    // 20. Up and Down wrap round instead, and the scroll jumps with them.
    const Case cases[] = {
        {5, 0, 0, K::Up, 4, 0, {}},            // first row: up selects the last
        {5, 4, 0, K::Down, 0, 0, {}},          // last row: down selects the first
        {100, 95, 0, K::PageDown, 99, 90, {}}, // no wrap
        {100, 7, 0, K::PageUp, 0, 0, {}},
        {100, 30, 0, K::PageUp, 20, 20, {}},
        {25, 23, 0, K::Down, 24, 15, {}},
        {25, 24, 0, K::Down, 0, 0, {}},
        {25, 0, 0, K::Up, 24, 15, {}},
        {5, 2, 1, K::Down, 3, 0, E::Moved}, // moves are reported on mode 1 only
        {5, 2, 2, K::Down, 3, 0, {}},
        {0, 0, 1, K::Down, 0, 0, {}}, // moves on an empty page send nothing
        {0, 0, 1, K::PageUp, 0, 0, {}},
        {5, 2, 0, K::Left, 2, 0, {}}, // mode 0 ignores left and right
        {5, 2, 2, K::Left, 2, 0, E::Adjust},
        {5, 2, 1, K::Right, 2, 0, E::Adjust},
        {5, 2, 0, K::Select, 2, 0, E::Select},
        {0, 0, 0, K::Select, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<MenuPage> stack{page(c.n, c.selected, c.mode)};
        auto e = apply_menu_key(stack, MenuKey::of(c.key));
        SCOPED_TRACE(std::string(MenuKey::of(c.key).debug_name()) + " from " + std::to_string(c.selected) + " of " +
                     std::to_string(c.n) + ", mode " + std::to_string(c.mode));
        EXPECT_EQ(stack.back().selected, c.want_selected);
        EXPECT_EQ(stack.back().scroll, c.want_scroll);
        // Asserted, because the checks below read through both optionals.
        ASSERT_EQ(e.has_value(), c.want_event.has_value());
        if (e) {
            EXPECT_EQ(e->kind, *c.want_event);
            EXPECT_EQ(e->page_id, 7u);
            if (e->kind == E::Moved || e->kind == E::Select) {
                // Moved is reported after the move, so it carries the new row and not the one that
                // was left.
                EXPECT_EQ(e->item, c.want_selected);
            }
            if (e->kind == E::Adjust) {
                // Adjust leaves the page as it is and only gives the direction, true for Right.
                // Changing the row's value is up to whoever receives the event.
                EXPECT_EQ(e->flag, c.key == K::Right);
            }
        }
    }
}

TEST(MenuNavigation, SelectFlipsTogglesInThePage) {
    std::vector<MenuPage> stack{menu_page_new("T", 3, rows(2, MenuItemKind::ToggleOff))};
    auto on = apply_menu_key(stack, MenuKey::of(K::Select));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->kind, E::Toggle);
    // The row is flipped before the event is made, so the flag is the new state.
    EXPECT_TRUE(on->flag);
    EXPECT_EQ(stack[0].items[0].kind, MenuItemKind::ToggleOn);
    auto off = apply_menu_key(stack, MenuKey::of(K::Select));
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->flag);
    EXPECT_EQ(stack[0].items[0].kind, MenuItemKind::ToggleOff);
}

TEST(MenuNavigation, BackPopsAndReportsByMode) {
    struct Case {
        u8 top_mode;
        usize depth;
        std::optional<E> want;
    };
    // Taking off the last page gives Closed whatever its mode. With a page left below, only modes
    // 1 and 2 report Back; mode 0 goes back silently.
    const Case cases[] = {
        {0, 2, {}}, {0, 1, E::Closed}, {1, 1, E::Closed}, {1, 2, E::Back}, {2, 2, E::Back}, {2, 1, E::Closed},
    };
    for (const Case& c : cases) {
        std::vector<MenuPage> stack;
        // Only the top page gets the mode under test, and the ids run from 10 upwards, so at depth
        // 2 the popped page is 11 and can't be mistaken for the one below.
        for (usize i = 0; i < c.depth; ++i)
            stack.push_back(page(3, 0, i + 1 == c.depth ? c.top_mode : 0, static_cast<u32>(10 + i)));
        auto e = apply_menu_key(stack, MenuKey::of(K::Back));
        // The last page is popped as well: an empty stack is what a closed menu looks like.
        EXPECT_EQ(stack.size(), c.depth - 1);
        ASSERT_EQ(e.has_value(), c.want.has_value()) << int(c.top_mode) << " " << c.depth;
        if (e) {
            EXPECT_EQ(e->kind, *c.want);
            if (e->kind == E::Back) {
                EXPECT_EQ(e->page_id, 10u + c.depth - 1); // the popped page's id
            }
        }
    }
}

TEST(MenuNavigation, SearchEditing) {
    struct Step {
        MenuKey key;
        const char* want_text;
        bool want_event;
    };
    // The steps edit one text in turn, so each expected text is the starting text of the next. A
    // key that leaves the text as it was sends no event.
    const Step steps[] = {
        {MenuKey::of(K::Erase), "", false},   // nothing to erase
        {MenuKey::character(' '), "", false}, // no leading space
        {MenuKey::character('a'), "a", true},
        {MenuKey::character(' '), "a ", true},
        {MenuKey::character(0xE9), "a \xC3\xA9", true}, // a character, not a byte
        {MenuKey::of(K::Erase), "a ", true},
        {MenuKey::of(K::Erase), "a", true},
    };
    std::vector<MenuPage> stack{page(30, 25)};
    stack[0].search = "";
    for (const Step& s : steps) {
        // Put back to row 25 before each key, so that the return to row 0 is tested for each edit
        // and not just for the first.
        stack[0].selected = 25;
        clamp_menu_scroll(stack[0]);
        auto e = apply_menu_key(stack, s.key);
        EXPECT_EQ(*stack[0].search, s.want_text);
        ASSERT_EQ(e.has_value(), s.want_event) << s.want_text;
        if (e) {
            EXPECT_EQ(e->kind, E::Search);
            EXPECT_EQ(e->search, s.want_text);
            EXPECT_EQ(stack[0].selected, 0u); // a new text starts at the top
            EXPECT_EQ(stack[0].scroll, 0u);
        }
    }
    // The 41st character is ignored; a page without search takes no characters.
    stack[0].search = std::string(39, 'x') + "\xC3\xA9";
    // 39 letters and one two-byte character are 40 characters in 41 bytes, so the text is full and
    // must stay at 41 bytes.
    EXPECT_FALSE(apply_menu_key(stack, MenuKey::character('y')));
    EXPECT_EQ(stack[0].search->size(), 41u);
    // No text at all switches searching off, which differs from an empty text: characters and
    // Erase then do nothing.
    stack[0].search.reset();
    EXPECT_FALSE(apply_menu_key(stack, MenuKey::character('y')));
    EXPECT_FALSE(apply_menu_key(stack, MenuKey::of(K::Erase)));
}

TEST(MenuPage, SetItemsKeepsTheSelectionOnScreen) {
    struct Case {
        usize n_before, selected, scroll, n_after;
        usize want_selected, want_scroll;
    };
    // The selection is limited first and the scroll is fitted to it afterwards. With 15 rows left
    // the scroll can be at most 15 - 10 = 5, so 12 becomes 5. Row 20 with the scroll at 5 lies
    // below the window, which moves down just far enough: 20 - 9 = 11.
    const Case cases[] = {
        {25, 24, 15, 3, 2, 0},                             // fewer rows: the last one is selected
        {25, 24, 15, 0, 0, 0},                             // no rows
        {25, 12, 12, 25, 12, 12}, {25, 12, 12, 15, 12, 5}, // the window is never past the last row
        {25, 20, 5, 25, 20, 11},                           // a selection below the window brings it down
        {25, 3, 10, 25, 3, 3},                             // above the window brings it up
    };
    for (const Case& c : cases) {
        MenuPage p = menu_page_new("T", 1, rows(c.n_before));
        // Set without clamping, so that `set_menu_items` also meets a scroll that doesn't fit the
        // selection.
        p.selected = c.selected;
        p.scroll = c.scroll;
        set_menu_items(p, rows(c.n_after));
        EXPECT_EQ(p.selected, c.want_selected) << c.n_after;
        EXPECT_EQ(p.scroll, c.want_scroll) << c.n_after;
    }
}

TEST(MenuPage, VisibleRowsOfTheTopPage) {
    std::vector<MenuPage> stack;
    // An empty stack has nothing to draw and gives no value.
    EXPECT_FALSE(visible_menu_rows(stack));
    MenuPage p = menu_page_new("Crew", 4, rows(25));
    p.items[17].description = "the eighteenth";
    p.selected = 17;
    clamp_menu_scroll(p);
    stack.push_back(p);
    auto v = visible_menu_rows(stack);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->title, "Crew");
    ASSERT_EQ(v->rows.size(), 10u);
    EXPECT_EQ(v->rows[0].label, "row 8");
    // Counted within the window: row 17 with the scroll at 8 is the tenth row shown, index 9.
    // `position` below counts from 1 over the whole list.
    EXPECT_EQ(v->selected_row, 9u);
    EXPECT_EQ(v->description, "the eighteenth");
    EXPECT_EQ(v->position, 18u);
    EXPECT_EQ(v->count, 25u);
    EXPECT_FALSE(v->search);

    MenuPage empty = menu_page_new("Search", 5, {});
    empty.search = "zz";
    stack.push_back(empty);
    v = visible_menu_rows(stack);
    ASSERT_TRUE(v);
    // Without rows there is no selected row, and position 0 can't be confused with the first row,
    // which is 1.
    EXPECT_FALSE(v->selected_row);
    EXPECT_EQ(v->position, 0u);
    EXPECT_EQ(v->search, "zz");

    // The Crew page below could be drawn, but only the top page is considered, so the result is no
    // rows at all.
    stack.back().mode = 1; // not drawn
    EXPECT_FALSE(visible_menu_rows(stack));
}

TEST(MenuPage, MenuListSortsByLowerCaseNameAndIsStable) {
    // The names hold a tie that differs only in case, one name that starts another, and accented
    // letters in both cases.
    std::vector<MenuListEntry> list = {
        {"m1", "menu", "beta"},        {"m2", "menu", "Alpha"}, {"m3", "menu", "alpha"},
        {"m4", "menu", "\xC3\x89tat"}, {"m5", "menu", "alph"},  {"m6", "menu", "\xC3\xA9t"},
    };
    sort_menu_list_by_name(list);
    std::vector<std::string> owners;
    for (const auto& e : list)
        owners.push_back(e.owner);
    // "Alpha" and "alpha" compare equal and keep their order, m2 before m3. The accented capital
    // is lowered too: m6 comes before m4 because its name is the shorter start of the other.
    // Compared by raw bytes, the capital would come first.
    EXPECT_EQ(owners, (std::vector<std::string>{"m5", "m2", "m3", "m1", "m6", "m4"}));
}

} // namespace
