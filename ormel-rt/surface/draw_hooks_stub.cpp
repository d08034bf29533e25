// Stand-in bodies until the draw detours land; the phone surface works without them
// (no frames reach the phone, and the phone never counts as on screen).
#include "ormel-rt/surface/draw_hooks.h"

namespace ormel {

void surface_install_draw_hooks() {}
void surface_remove_draw_hooks() {}

} // namespace ormel
