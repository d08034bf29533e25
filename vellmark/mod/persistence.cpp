#include "vellmark/mod/persistence.h"

namespace ormel {

#if ORMEL_TEST_SEAMS
namespace {
constinit u64 g_saves = 0;
} // namespace
namespace testing_only {
u64 mod_state_saves() { return g_saves; }
void reset_mod_state_saves() { g_saves = 0; }
} // namespace testing_only
#endif

// The persisted state's store layout fills these two.
void load_mod_state(const CallCtx&, ModStateCell&) {}
void save_mod_state(const CallCtx&, const ModState&) {
#if ORMEL_TEST_SEAMS
    ++g_saves;
#endif
}

} // namespace ormel
