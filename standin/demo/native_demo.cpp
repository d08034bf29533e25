// The demo in the native stand-in host, for machines where Wine cannot start.
#include <cstdio>

#include "ormel-rt/link.h"
#include "standin/host/native_host.h"
#include "standin/host/register_probe.h"

extern "C" {
ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);
ORMEL_MSABI ormel::i32 ormel_unload();
ORMEL_MSABI ormel::u64 ormel_input_hook();
}

int main() {
    standin::HostOptions options;
    options.echo_debug = true;
    standin::NativeHost host(options);
    std::printf("demo: the library is linked into the native stand-in host\n");
    host.fill();
    host.set_continuation(reinterpret_cast<ormel::u64>(&standin_probe_handler));
    std::printf("demo: ORMEL_LINK magic %.8s version %u, filled %u\n", ORMEL_LINK.magic, ORMEL_LINK.version,
                ORMEL_LINK.filled);
    ProbeRegs in{40, 2, 0, 0, 0, 0, 0, 0};
    ormel::u64 r = standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    std::printf("demo: the game's handler ran with (%llu, %llu) and answered %llu\n",
                static_cast<unsigned long long>(standin_probe_seen.rcx),
                static_cast<unsigned long long>(standin_probe_seen.rdx), static_cast<unsigned long long>(r));
    for (int frame = 0; frame < 3; ++frame) {
        host.advance_ms(16);
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
    }
    std::printf("demo: ormel_queue_action(\"menu\") = %d\n",
                ormel_queue_action(reinterpret_cast<const ormel::u8*>("menu"), 4));
    std::printf("demo: ormel_unload() = %d\n", ormel_unload());
    std::printf("demo: ormel_unload() again = %d\n", ormel_unload());
    return 0;
}
