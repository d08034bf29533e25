// Demo step of the mod's lasting state.
#pragma once

#include "standin/demo/demo_session.h"

namespace standin {

// Saves a crew, breaks one line of its store.txt and loads it as a new start would;
// answers whether it came back as shown.
bool demo_mod_state(const DemoHost& host);

} // namespace standin
