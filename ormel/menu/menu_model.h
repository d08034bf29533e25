// The data of an in-game menu: rows, pages and the events a provider receives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

enum class MenuItemKind : u8 { ToggleOff = 0, ToggleOn = 1, Action = 2, Submenu = 3 };

struct MenuItem {
    std::string label;
    std::string value;       // shown right-aligned beside the label
    std::string description; // shown under the rows while the row is selected
    MenuItemKind kind = MenuItemKind::Action;
};

struct MenuPage {
    std::string title;
    std::vector<MenuItem> items;
    std::optional<std::string> search; // present: the page takes typed characters
    usize selected = 0;
    usize scroll = 0;
    u32 page_id = 0;
    u8 mode = 0; // 0 drawn, 1 not drawn (Left/Right adjust, moves reported), 2 drawn with adjust
};

struct MenuEvent {
    enum class Kind : u8 { Select, Toggle, Search, Moved, Adjust, Back, Closed };
    Kind kind = Kind::Closed;
    u32 page_id = 0;
    usize item = 0;
    bool flag = false; // Toggle: the new state; Adjust: true for Right
    std::string search;
};

} // namespace ormel
