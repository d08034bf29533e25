// The demo session's host callbacks on the Windows stand-in host.
#pragma once

#include "standin/demo/demo_session.h"
#include "standin/host/win/win_host.h"

namespace winhost {

standin::DemoHost demo_host(Host& host);

} // namespace winhost
