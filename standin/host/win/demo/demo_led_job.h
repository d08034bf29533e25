// The demo's led job step: the boss leads a jewelry job to a win in the real DLL.
#pragma once

#include "standin/host/win/win_host.h"

namespace demo {

void led_job_to_a_win(winhost::Host& host);

} // namespace demo
