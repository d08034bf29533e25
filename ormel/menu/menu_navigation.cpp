/*
 * Applies one menu key to the top page of the stack and returns the event to report, if there is
 * one. Selection, toggles and search text are changed in the page before the event is built, so
 * the event describes the new state. Back removes the page itself.
 */
#include "ormel/menu/menu_navigation.h"

#include <algorithm>

#include "ormel-rt/text/utf8.h"
#include "ormel/menu/menu_page.h"

namespace ormel {

namespace {

using K = MenuKey::Kind;

MenuEvent event(MenuEvent::Kind kind, u32 page_id, usize item = 0, bool flag = false) {
    MenuEvent e;
    e.kind = kind;
    e.page_id = page_id;
    e.item = item;
    e.flag = flag;
    return e;
}

MenuEvent search_event(const std::string& text) {
    MenuEvent e;
    e.kind = MenuEvent::Kind::Search;
    e.search = text;
    return e;
}

// In mode 1 a list of one row reports a move too, though the selection stays the same.
std::optional<MenuEvent> moved(MenuPage& page) {
    clamp_menu_scroll(page);
    if (page.mode == 1)
        return event(MenuEvent::Kind::Moved, page.page_id, page.selected);
    return std::nullopt;
}

// Removes bytes up to and including the first that is not a UTF-8 continuation byte: "aé" (61 C3
// A9) loses A9, then C3.
void erase_last_char(std::string& text) {
    while (!text.empty()) {
        bool continuation = (static_cast<u8>(text.back()) & 0xC0) == 0x80;
        text.pop_back();
        if (!continuation)
            return;
    }
}

} // namespace

std::optional<MenuEvent> apply_menu_key(std::vector<MenuPage>& stack, MenuKey key) {
    if (stack.empty())
        return std::nullopt;
    MenuPage& page = stack.back();
    const usize n = page.items.size();
    switch (key.kind()) {
    case K::Up:
        if (n == 0)
            return std::nullopt;
        // Adding n first keeps the unsigned value from wrapping below zero: with 5 rows, row 0
        // goes to (0 + 5 - 1) % 5 = 4.
        page.selected = (page.selected + n - 1) % n;
        return moved(page);
    case K::Down:
        if (n == 0)
            return std::nullopt;
        page.selected = (page.selected + 1) % n;
        return moved(page);
    case K::PageUp:
        if (n == 0)
            return std::nullopt;
        // Page moves stop at the first and last row instead of going round.
        page.selected = page.selected < kMenuWindowRows ? 0 : page.selected - kMenuWindowRows;
        return moved(page);
    case K::PageDown:
        if (n == 0)
            return std::nullopt;
        page.selected = std::min(page.selected + kMenuWindowRows, n - 1);
        return moved(page);
    case K::Left:
    case K::Right:
        if (page.mode == 1 || page.mode == 2)
            return event(MenuEvent::Kind::Adjust, page.page_id, 0, key.kind() == K::Right);
        return std::nullopt;
    case K::Select: {
        if (n == 0 || page.selected >= n)
            return std::nullopt;
        MenuItem& item = page.items[page.selected];
        if (item.kind == MenuItemKind::ToggleOff || item.kind == MenuItemKind::ToggleOn) {
            // The row flips here, so the event's flag carries the new state: an off row gives
            // true.
            bool on = item.kind == MenuItemKind::ToggleOff;
            item.kind = on ? MenuItemKind::ToggleOn : MenuItemKind::ToggleOff;
            return event(MenuEvent::Kind::Toggle, page.page_id, page.selected, on);
        }
        return event(MenuEvent::Kind::Select, page.page_id, page.selected);
    }
    case K::Char: {
        if (!page.search)
            return std::nullopt;
        std::string& text = *page.search;
        // The limit counts characters, not bytes, and a leading space is ignored.
        if (utf8_char_count(text) >= kSearchTextMax || (key.ch() == ' ' && text.empty()))
            return std::nullopt;
        append_utf8(text, key.ch());
        page.selected = 0;
        page.scroll = 0;
        return search_event(text);
    }
    case K::Erase: {
        if (!page.search || page.search->empty())
            return std::nullopt;
        erase_last_char(*page.search);
        page.selected = 0;
        page.scroll = 0;
        return search_event(*page.search);
    }
    case K::Back: {
        // Copied out first, as pop_back destroys the page that `page` refers to. Removing the last
        // page gives Closed with page id 0 whatever its mode; otherwise only modes 1 and 2 report
        // Back.
        u8 mode = page.mode;
        u32 id = page.page_id;
        stack.pop_back();
        if (stack.empty())
            return event(MenuEvent::Kind::Closed, 0);
        if (mode == 1 || mode == 2)
            return event(MenuEvent::Kind::Back, id);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace ormel
