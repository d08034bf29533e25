// Building pages and rows, and what the menu movie shows of the top page.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel/menu/menu_model.h"

namespace ormel {

// Rows on screen at once.
inline constexpr usize kMenuWindowRows = 10;
// Characters a search text holds at most.
inline constexpr usize kSearchTextMax = 40;
// The page id of the text prompt's page.
inline constexpr u32 kTextPromptPageId = 165;

MenuPage menu_page_new(std::string title, u32 page_id, std::vector<MenuItem> items);
MenuItem menu_item_new(std::string label, MenuItemKind kind);
MenuItem menu_item_with_value(MenuItem item, std::string value);
MenuItem menu_item_with_description(MenuItem item, std::string description);

// Moves scroll so that the selection is on screen and the window is not past the
// last row; selected must already be below the item count (or 0).
void clamp_menu_scroll(MenuPage& page);
// Replaces the items; the selection stays where it can and comes back on screen.
void set_menu_items(MenuPage& page, std::vector<MenuItem> items);
// Drops every page and makes `page` the only one.
void open_menu_page(std::vector<MenuPage>& stack, MenuPage page);
// Drops every page; the menu closes in the next key phase.
void clear_page_stack(std::vector<MenuPage>& stack);

// What the movie shows of the top page.
struct VisibleRows {
    std::optional<usize> selected_row; // within the window; none when it has no rows
    std::string title;
    std::vector<MenuItem> rows; // at most kMenuWindowRows, from scroll on
    std::string description;    // of the selected item; empty when there is none
    std::optional<std::string> search;
    usize position = 0; // selected + 1, or 0 without items
    usize count = 0;
};

// None when the stack is empty or its top page is not drawn (mode 1).
std::optional<VisibleRows> visible_menu_rows(std::span<const MenuPage> stack);

// The two rows of the text prompt: OK with the current text as its value, then Cancel.
std::vector<MenuItem> default_prompt_texts(std::string_view text);

// One mod's menu as the pad menu's picker lists it.
struct MenuListEntry {
    std::string owner;  // the mod's name
    std::string action; // the action that opens its menu
    std::string name;   // what the row shows
};
// Stable, by name compared in lower case.
void sort_menu_list_by_name(std::vector<MenuListEntry>& entries);

// Characters (not bytes) of a UTF-8 text, and the text cut to its first `n` characters.
usize utf8_char_count(std::string_view text);
std::string_view utf8_first_chars(std::string_view text, usize n);

} // namespace ormel
