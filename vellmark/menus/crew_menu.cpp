#include "vellmark/menus/crew_menu.h"

#include "ormel/menu/menu_page.h"

namespace ormel {

// The root page's rows come with the mod's menu pages.
Result<MenuPage> CrewMenu::open(const CallCtx&) { return menu_page_new("Ostrel", 0, {}); }
Status CrewMenu::on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) { return {}; }
void CrewMenu::on_close(const CallCtx&) {}
void CrewMenu::on_frame(const CallCtx&, std::vector<MenuPage>&) {}

} // namespace ormel
