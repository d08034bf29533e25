/*
 * Holds the zeroed probe record, with C linkage so that assembly can name it.
 */
#include "standin/host/register_probe.h"

extern "C" {
ProbeRegs standin_probe_seen = {};
}
