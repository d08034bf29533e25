#include "vellmark/testscript/quicktest.h"

namespace ormel {

void run_quicktest_script(const CallCtx&, ModStateCell&) {}

} // namespace ormel
