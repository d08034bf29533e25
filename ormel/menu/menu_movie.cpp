#include "ormel/menu/menu_movie.h"

#include "ormel/menu/menu_host.h"

namespace ormel {

// The drawing comes with the movie store.
void update_menu_movie(MenuHost&) {}

} // namespace ormel
