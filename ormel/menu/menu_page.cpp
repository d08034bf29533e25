/*
 * Builds menu pages and rows, keeps a page's selection and scroll in step, and copies the window
 * of rows to draw out of the top page. The UTF-8 helpers share decode_one, so lower-casing,
 * counting and cutting agree on where a character ends, broken text included. Replacing items
 * clamps the selection first and the scroll second, because the scroll is worked out from the
 * selection.
 */
#include "ormel/menu/menu_page.h"

#include <algorithm>

#include "ormel-rt/text/utf8.h"
#include "ormel/language/i18n.h"

namespace ormel {

namespace {

bool continuation_byte(char c) { return (static_cast<u8>(c) & 0xC0) == 0x80; }

// One code point from the front of `text` (the lead byte's value for a broken
// sequence), and how many bytes it took.
u32 decode_one(std::string_view text, usize& used) {
    // Reads the first byte unchecked, so `text` must not be empty; the loops that call this stop
    // when no bytes are left.
    u8 b0 = static_cast<u8>(text[0]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte matches no pattern and counts as one.
    usize len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 1;
    if (len > text.size())
        len = 1;
    // A wrong follow-up byte cuts the length to 1, which also ends the loop. Only the lead byte is
    // then consumed, and decoding resumes right behind it.
    for (usize i = 1; i < len; ++i)
        if (!continuation_byte(text[i]))
            len = 1;
    used = len;
    if (len == 1)
        return b0;
    // The mask drops the length bits: for two bytes it is 0x1F, so C3 89 gives 3, then 3 << 6 | 9
    // = 0xC9.
    u32 cp = b0 & (0x7F >> len);
    for (usize i = 1; i < len; ++i)
        cp = (cp << 6) | (static_cast<u8>(text[i]) & 0x3F);
    return cp;
}

// Lower case of the scripts the framework's languages use: Latin, Greek, Cyrillic.
u32 lower_code_point(u32 c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // 0xD7 is the multiplication sign and 0x3A2 is unassigned; both sit inside the ranges but have
    // no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // Its lower case lies outside Latin Extended-A, so the pair rule below would give a wrong
    // letter.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178) {
        // Latin Extended-A pairs: even upper, odd lower, with one run shifted by one.
        bool odd_run = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x100 is even and becomes 0x101; 0x139 is in the shifted run, where odd is upper, and
        // becomes 0x13A.
        bool upper = odd_run ? (c & 1) == 1 : (c & 1) == 0;
        return upper ? c + 1 : c;
    }
    return c;
}

std::string lower_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        usize used = 1;
        u32 c = decode_one(text, used);
        // A valid one-byte character is below 0x80, so this is a broken byte. Encoding its value
        // as a code point would turn it into two bytes.
        if (used == 1 && c >= 0x80)
            out.push_back(text[0]); // a broken byte stays as it is
        else
            append_utf8(out, lower_code_point(c));
        text.remove_prefix(used);
    }
    return out;
}

} // namespace

MenuPage menu_page_new(std::string title, u32 page_id, std::vector<MenuItem> items) {
    MenuPage page;
    page.title = std::move(title);
    page.items = std::move(items);
    page.page_id = page_id;
    return page;
}

MenuItem menu_item_new(std::string label, MenuItemKind kind) {
    MenuItem item;
    item.label = std::move(label);
    item.kind = kind;
    return item;
}

MenuItem menu_item_with_value(MenuItem item, std::string value) {
    item.value = std::move(value);
    return item;
}

MenuItem menu_item_with_description(MenuItem item, std::string description) {
    item.description = std::move(description);
    return item;
}

void clamp_menu_scroll(MenuPage& page) {
    usize n = page.items.size();
    // With 10 rows, scroll 0 and selection 12, scroll becomes 12 - 9 = 3, which puts the selection
    // on the last visible row.
    if (page.selected < page.scroll)
        page.scroll = page.selected;
    else if (page.selected >= page.scroll + kMenuWindowRows)
        page.scroll = page.selected - (kMenuWindowRows - 1);
    // Pulls the window back after the list shrank: 12 items allow a scroll of at most 2. The test
    // keeps the unsigned subtraction from wrapping on short lists.
    usize last_window = n > kMenuWindowRows ? n - kMenuWindowRows : 0;
    page.scroll = std::min(page.scroll, last_window);
}

void set_menu_items(MenuPage& page, std::vector<MenuItem> items) {
    page.items = std::move(items);
    usize n = page.items.size();
    page.selected = n == 0 ? 0 : std::min(page.selected, n - 1);
    clamp_menu_scroll(page);
}

void open_menu_page(std::vector<MenuPage>& stack, MenuPage page) {
    stack.clear();
    stack.push_back(std::move(page));
}

void clear_page_stack(std::vector<MenuPage>& stack) { stack.clear(); }

std::optional<VisibleRows> visible_menu_rows(std::span<const MenuPage> stack) {
    if (stack.empty() || stack.back().mode == 1)
        return std::nullopt;
    const MenuPage& page = stack.back();
    usize n = page.items.size();
    VisibleRows view;
    view.title = page.title;
    // A page's fields can be changed without clamping, so both ends are limited to the item count
    // here and the iterators stay in range.
    usize first = std::min(page.scroll, n);
    usize last = std::min(first + kMenuWindowRows, n);
    view.rows.assign(page.items.begin() + static_cast<std::ptrdiff_t>(first),
                     page.items.begin() + static_cast<std::ptrdiff_t>(last));
    if (page.selected >= first && page.selected < last)
        view.selected_row = page.selected - first;
    if (page.selected < n)
        view.description = page.items[page.selected].description;
    view.search = page.search;
    view.position = n == 0 ? 0 : page.selected + 1;
    view.count = n;
    return view;
}

std::vector<MenuItem> default_prompt_texts(std::string_view text) {
    std::vector<MenuItem> rows;
    rows.push_back(menu_item_with_description(
        menu_item_with_value(menu_item_new(tr("prompt.ok"), MenuItemKind::Action), std::string(text)),
        tr("prompt.enter_accepts")));
    rows.push_back(menu_item_with_description(menu_item_new(tr("prompt.cancel"), MenuItemKind::Action),
                                              tr("prompt.escape_cancels")));
    return rows;
}

void sort_menu_list_by_name(std::vector<MenuListEntry>& entries) {
    // Keys are indexed by an entry's original position, so the entries may move only once the
    // order is final. Each index occurs once in `order`, so no entry is moved from twice.
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const MenuListEntry& e : entries)
        keys.push_back(lower_case(e.name));
    std::vector<usize> order(entries.size());
    for (usize i = 0; i < order.size(); ++i)
        order[i] = i;
    // Byte order of the lower-cased texts; a text before any longer text it starts.
    std::stable_sort(order.begin(), order.end(), [&](usize a, usize b) { return keys[a] < keys[b]; });
    std::vector<MenuListEntry> sorted;
    sorted.reserve(entries.size());
    for (usize i : order)
        sorted.push_back(std::move(entries[i]));
    entries.swap(sorted);
}

usize utf8_char_count(std::string_view text) {
    usize n = 0;
    while (!text.empty()) {
        usize used = 1;
        (void)decode_one(text, used);
        text.remove_prefix(used);
        ++n;
    }
    return n;
}

// The result is a view into `text` and lives no longer than its bytes. A text with fewer than `n`
// characters comes back whole.
std::string_view utf8_first_chars(std::string_view text, usize n) {
    usize at = 0;
    for (usize i = 0; i < n && at < text.size(); ++i) {
        usize used = 1;
        (void)decode_one(text.substr(at), used);
        at += used;
    }
    return text.substr(0, at);
}

} // namespace ormel
