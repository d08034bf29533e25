#include "vellmark/menus/menu_services.h"

namespace ormel {

// The Debug page fills this.
Status run_debug_action(const CallCtx&, ModStateCell&, u64) { return {}; }
// The Settings page fills this.
std::string controls_help_text(u8, const std::optional<std::string>&, u8) { return {}; }

} // namespace ormel
