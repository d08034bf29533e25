// What one menu key does to the page on top of the stack.
#pragma once

#include <optional>
#include <vector>

#include "ormel/menu/menu_key.h"
#include "ormel/menu/menu_model.h"

namespace ormel {

// Moves the selection, flips a toggle, edits the search text or pops the page, and
// answers the event the provider is to hear, if any. Keys that act on nothing
// change nothing.
std::optional<MenuEvent> apply_menu_key(std::vector<MenuPage>& stack, MenuKey key);

} // namespace ormel
