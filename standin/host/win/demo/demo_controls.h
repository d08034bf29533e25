// The demo's controls step: a request answered on the pad, the prompt style changed in Settings.
#pragma once

#include "standin/host/win/win_host.h"

namespace demo {

void controls_on_the_pad(winhost::Host& host);

} // namespace demo
