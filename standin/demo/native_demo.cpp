// The demo in the native stand-in host, for machines where Wine cannot start.
#include <cstdio>

#include "ormel-rt/link.h"
#include "standin/demo/demo_session.h"
#include "standin/host/native_host.h"

int main() {
    standin::HostOptions options;
    options.echo_debug = true;
    standin::NativeHost host(options);
    std::printf("demo: the library is linked into the native stand-in host\n");
    standin::DemoHost demo;
    demo.fill_link = [&](const std::string& embedded) {
        host.set_embedded_settings(embedded);
        host.fill();
    };
    demo.advance_ms = [&](std::uint64_t ms) { host.advance_ms(ms); };
    demo.write_game_file = [&](const std::string& rel, const std::string& bytes) { host.write_host_file(rel, bytes); };
    demo.read_game_file = [&](const std::string& rel) { return host.read_host_file(rel); };
    return standin::run_demo_session(demo);
}
