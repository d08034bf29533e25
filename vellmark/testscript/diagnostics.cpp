#include "vellmark/testscript/diagnostics.h"

namespace ormel {

// The crew dumps and the speech self-test fill this.
Status crew_dump_command(ScriptRun&, const ScriptLine&) { return {}; }
// The test diagnostics fill this.
Status diagnostic_command(ScriptRun&, const ScriptLine&) { return {}; }
// The crew and boarding tests fill this.
Status crew_test_command(ScriptRun&, const ScriptLine&) { return {}; }

} // namespace ormel
