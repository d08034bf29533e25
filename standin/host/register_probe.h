// Calls a target with all eight argument registers set, and records what a
// continuation handler received (see register_probe.S).
#pragma once

#include <cstdint>

#include "ormel-rt/base.h"

struct ProbeRegs {
    std::uint64_t rcx, rdx, r8, r9;
    std::uint64_t xmm0, xmm1, xmm2, xmm3; // low 64 bits
    bool operator==(const ProbeRegs&) const = default;
};

extern "C" {
extern ProbeRegs standin_probe_seen;
ORMEL_MSABI std::uint64_t standin_probe_call(const ProbeRegs* in, void* target);
ORMEL_MSABI std::uint64_t standin_probe_handler();
}
