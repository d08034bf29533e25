/*
 * Compares the host's top page with the view last sent and, when they differ, sends the whole view
 * to the menu's movie or hides it. The scene is loaded for the first page to be drawn, and the
 * view waits until the scene is ready. last_view records what the movie was last given, with empty
 * meaning hidden, so it decides both whether to send and what to log. A failure to load or get
 * ready ends showing for that host.
 */
#include "ormel/menu/menu_movie.h"

#include <algorithm>
#include <array>

#include "ormel-rt/text/languages.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/language/i18n.h"
#include "ormel/menu/menu_host.h"
#include "ormel/movie/movie_scene.h"
#include "ormel/movie/movie_calls.h"
#include "ormel/movie/movie_text.h"

namespace ormel {

namespace {

// The view on screen still shows the top page: compared field by field, without
// building a new view (a frame with nothing changed copies no text).
bool view_unchanged(const VisibleRows& last, const MenuPage& top) {
    const usize n = top.items.size();
    // The window starts at scroll, limited to the item count so that subspan stays in range. With
    // scroll 5, a visible item 7 is row 2 of the view. These sums must agree with
    // visible_menu_rows, or an unchanged page would be sent every frame.
    const usize first = std::min(top.scroll, n);
    const usize last_row = std::min(first + kMenuWindowRows, n);
    const bool has_row = top.selected >= first && top.selected < last_row;
    if (last.selected_row.has_value() != has_row || (has_row && *last.selected_row != top.selected - first))
        return false;
    const std::string_view description = top.selected < n ? std::string_view(top.items[top.selected].description)
                                                          : std::string_view();
    return last.title == top.title && last.search == top.search && last.position == (n == 0 ? 0 : top.selected + 1) &&
           last.count == n && last.description == description &&
           menu_items_equal(last.rows, std::span<const MenuItem>(top.items).subspan(first, last_row - first));
}

char kind_letter(MenuItemKind kind) {
    switch (kind) {
    case MenuItemKind::ToggleOff: return '0';
    case MenuItemKind::ToggleOn: return '1';
    case MenuItemKind::Action: return 'a';
    case MenuItemKind::Submenu: return 's';
    }
    return 'a';
}

// One line per row: the kind letter, TAB, the label, TAB, the value.
std::string rows_text(std::span<const MenuItem> rows) {
    std::string out;
    for (usize i = 0; i < rows.size(); ++i) {
        if (i)
            out.push_back('\n');
        // TAB and newline separate fields and rows, so label and value are flattened first. A
        // switched-on row "Sound" without a value becomes 1, TAB, Sound, TAB.
        out.push_back(kind_letter(rows[i].kind));
        out.push_back('\t');
        out += flatten_row_text(rows[i].label);
        out.push_back('\t');
        out += flatten_row_text(rows[i].value);
    }
    return out;
}

std::string joined_labels(std::span<const MenuItem> rows) {
    std::string out;
    for (const std::string& label : item_labels(rows, 4)) {
        if (!out.empty())
            out += " | ";
        out += label;
    }
    return out;
}

// Scene creation and readiness fail with the text of the check that failed.
void cannot_show(MenuHost& host, const Error& e) {
    if (e.kind() == ErrorKind::Failed)
        log_fmt("menu: can't be shown: {}", e.text());
    else
        log_fmt("menu: can't be shown: {}", e);
    // From here on update_menu_movie returns at once for this host, so the failure is logged once.
    host.unshowable = true;
    clear_page_stack(host.stack);
}

} // namespace

void update_menu_movie(MenuHost& host) {
    if (host.unshowable)
        return;
    // A page with mode 1 stays on the stack but is not drawn, so the movie is hidden while the
    // menu remains open.
    const bool drawn = !host.stack.empty() && host.stack.back().mode != 1;
    if (!drawn && !host.last_view)
        return;
    if (drawn && host.last_view && view_unchanged(*host.last_view, host.stack.back()))
        return;
    std::optional<VisibleRows> view = visible_menu_rows(host.stack);

    MovieAnswer answer;
    if (view) {
        if (!host.scene) {
            const u32 mod_slot = ORMEL_LINK.mod_slot;
            // The upper half of mod_slot is the count, the lower half goes into the scene name
            // beside it: 0x00030002 gives 3 and 2. A value without an upper half counts as 1.
            const u16 count = mod_slot < 0x10000 ? 1 : static_cast<u16>(mod_slot >> 16);
            Result<MovieScene> scene =
                load_embedded_movie(menu_scene_name(count, static_cast<u16>(mod_slot & 0xFFFF), host.menu_number),
                                    menu_scene_number(mod_slot, host.menu_number));
            if (scene.is_error()) {
                cannot_show(host, scene.error());
                return;
            }
            host.scene = scene.release_value();
            log_line("menu: movie loaded");
        }
        if (!host.scene->live) {
            // Sent once the game has loaded the movie; the view is not recorded before.
            if (!movie_scene_loaded(*host.scene))
                return;
            Status ready = movie_scene_ready(*host.scene);
            if (ready.is_error()) {
                cannot_show(host, ready.error());
                return;
            }
            log_line("menu: on screen");
        }
        // The movie method takes these by position. A null search marks a page without search,
        // unlike an empty text; -1 means no selected row in the window.
        const std::array<MovieArg, 8> args = {
            MovieArg::of_text(view->title),
            view->search ? MovieArg::of_text(*view->search) : MovieArg::null(),
            MovieArg::of_text(format("{}/{}", view->position, view->count)),
            MovieArg::of_text(rows_text(view->rows)),
            MovieArg::of_int(view->selected_row ? static_cast<i32>(*view->selected_row) : -1),
            MovieArg::of_text(view->description),
            MovieArg::of_text(tr("menu.search")),
            MovieArg::of_text(tr("menu.no_matches")),
        };
        answer = call_movie_method_bool(*host.scene, "root.ormel_set", args);
    } else {
        if (!host.scene) {
            host.last_view.reset();
            return;
        }
        answer = call_movie_method_bool(*host.scene, "root.ormel_hide", {});
    }

    if (answer == MovieAnswer::NotReady)
        return; // sent again next frame
    // A failed update still reaches the last line and is recorded, so it is not sent again until
    // the view changes.
    if (answer == MovieAnswer::Failed) {
        log_line("menu: the movie didn't take the update");
    } else if (view) {
        // last_view still holds the previous view here; an empty one means the menu was hidden
        // until now.
        if (!host.last_view)
            log_line("menu: shown");
        if (!host.last_view || host.last_view->title != view->title)
            log_fmt("menu: page \"{}\" [{}]: {}", view->title, language_row(ui_strings_language()).code,
                    joined_labels(view->rows));
    }
    // After a hide this stores an empty view, which makes the next frames return early.
    host.last_view = std::move(view);
}

} // namespace ormel
