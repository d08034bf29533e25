/*
 * Builds a host whose provider is never null: without one, an EmptyMenu takes its place and its
 * open() reports not-found.
 */
#include "ormel/menu/menu_host.h"

namespace ormel {

MenuHost make_menu_host(u16 menu_number, std::unique_ptr<MenuProvider> provider, std::optional<u64> action) {
    MenuHost host;
    host.provider = provider ? std::move(provider) : std::make_unique<EmptyMenu>();
    host.action = action;
    host.menu_number = menu_number;
    return host;
}

} // namespace ormel
