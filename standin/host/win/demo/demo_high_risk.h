// The demo's high-risk step: an op under way that the real DLL's tick resolves.
#pragma once

#include "standin/host/win/win_host.h"

namespace demo {

void high_risk_op_resolves(winhost::Host& host);

} // namespace demo
