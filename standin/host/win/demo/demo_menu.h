// The demo's menu step: the Crew menu's pages as the player walks them, sending a job.
#pragma once

#include "standin/host/win/win_host.h"

namespace demo {

void menu_sends_a_job(winhost::Host& host);

} // namespace demo
