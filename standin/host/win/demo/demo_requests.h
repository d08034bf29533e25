// The demo's crew requests step: one request answered yes, one no, in the real DLL.
#pragma once

#include "standin/host/win/win_host.h"

namespace demo {

void requests_answered(winhost::Host& host);

} // namespace demo
