// The script's diagnostic commands: the crew dumps and the speech self-test, the test
// diagnostics and the crew and boarding tests. They print into the log and drive the
// crew and the vehicles directly. The diagnostics fill the bodies; until then each
// prints nothing and succeeds.
#pragma once

#include "ormel-rt/error.h"
#include "vellmark/testscript/commands.h"

namespace ormel {

// probe, crew, speech.
Status crew_dump_command(ScriptRun& run, const ScriptLine& line);
// roster, weapons, catalog, node, seats, slots, money, vpos, dstate, padread,
// heist_status, roofscan, bank, helicam.
Status diagnostic_command(ScriptRun& run, const ScriptLine& line);
// ftask, chutes, jack, bail, test_suv_board, test_2seat_board, prep_seasparrow_foot,
// check_seasparrow_seats, test_v058.
Status crew_test_command(ScriptRun& run, const ScriptLine& line);

} // namespace ormel
