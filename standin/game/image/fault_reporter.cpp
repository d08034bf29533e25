// Faults inside the stand-in game's image say which game offset they hit: a call
// of an offset the stand-in has no code for lands on an inaccessible page or on
// int3, a read of an unknown data offset on an inaccessible page. The report is
// written and the fault then goes on to whoever handled it before.
#include <cstdint>
#include <cstdio>

#include "standin/game/game_state.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace standin {

namespace {

std::uint64_t g_base = 0;
std::uint64_t g_size = 0;

bool inside(std::uint64_t a) { return a >= g_base && a - g_base < g_size; }

void report(const char* what, std::uint64_t offset) {
    char line[160];
    const int n = std::snprintf(line, sizeof line, "stand-in game: %s unknown game offset %#llx\n", what,
                                static_cast<unsigned long long>(offset));
#if defined(_WIN32)
    std::fwrite(line, 1, static_cast<size_t>(n), stderr);
    std::fflush(stderr);
#else
    if (write(2, line, static_cast<size_t>(n)) < 0) {
    }
#endif
}

#if defined(_WIN32)

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    const std::uint64_t at = reinterpret_cast<std::uint64_t>(r->ExceptionAddress);
    if (r->ExceptionCode == EXCEPTION_BREAKPOINT && inside(at)) {
        report("call of", at - g_base);
    } else if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        const std::uint64_t target = r->NumberParameters >= 2 ? r->ExceptionInformation[1] : 0;
        if (inside(at))
            report("call of", at - g_base);
        else if (inside(target))
            report("access to", target - g_base);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

#else

struct sigaction g_previous[32];

void on_signal(int sig, siginfo_t* info, void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    const std::uint64_t rip = static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
    const std::uint64_t target = reinterpret_cast<std::uint64_t>(info->si_addr);
    if (sig == SIGTRAP && inside(rip - 1))
        report("call of", rip - 1 - g_base);
    else if (sig != SIGTRAP && inside(rip))
        report("call of", rip - g_base);
    else if (sig != SIGTRAP && inside(target))
        report("access to", target - g_base);
    // Back to the handler from before; the faulting instruction runs again (an
    // int3 does not, the code after it traps in turn).
    sigaction(sig, &g_previous[sig], nullptr);
}

#endif

} // namespace

void install_fault_reporter(std::uint64_t base, std::uint64_t size) {
    g_base = base;
    g_size = size;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
#if defined(_WIN32)
    AddVectoredExceptionHandler(1, on_exception);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGTRAP, SIGILL}) {
        struct sigaction sa {};
        sa.sa_sigaction = on_signal;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, &g_previous[sig]);
    }
#endif
}

} // namespace standin
