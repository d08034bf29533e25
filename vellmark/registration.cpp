// The mod's entry into the framework's start-up.
#include "ormel/registrar.h"

namespace ormel {

// The mod's actions, menu, phone app, prompt actions and hooks are registered here
// as the mod's features land; until then the mod registers nothing.
void register_mod(Registrar&) {}

} // namespace ormel
