// The demo's phone-app step: the stand-in surface host runs as its own process, the
// player takes the phone out, and the app and its page exchange messages.
#pragma once

#include <functional>
#include <memory>

#include "ormel/phone/phone_app.h"
#include "standin/demo/demo_session.h"
#include "standin/game/game.h"

namespace standin {

// The demo mod's phone app.
std::unique_ptr<ormel::PhoneApp> demo_phone_app();

// Answers true when the round trip went as shown. `frame` plays one 16 ms game frame.
bool demo_phone_surface(Game& world, const std::function<void()>& frame);

} // namespace standin
