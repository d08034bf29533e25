// The library test program links the library's sources itself; its own
// ORMEL_LINK is filled here instead of a mapped DLL's.
#include "standin/host/win/win_host.h"

namespace winhost {

void link_in_process(Host& host) { fill_block(ORMEL_LINK, host.options()); }

} // namespace winhost
