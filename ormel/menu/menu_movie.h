// The menu scene of one host brought up to date with what its top page shows.
#pragma once

namespace ormel {

struct MenuHost;

// Once per frame per host, after its keys: sends the view when it changed.
void update_menu_movie(MenuHost& host);

} // namespace ormel
