// The demo's backup step: soldiers called to the boss in the real DLL.
#pragma once

#include "standin/host/win/win_host.h"

namespace demo {

void backup_walks_with_the_boss(winhost::Host& host);

} // namespace demo
