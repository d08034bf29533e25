/*
 * Shows the queued notices, then clears the list so that a second call does not show them again.
 */
#include "vellmark/state/notices.h"

#include "ormel/game/world/screen_text.h"

namespace ormel {

void show_notices(Notices& notices) {
    for (const Notice& n : notices.items) {
        if (n.kind == Notice::Kind::Subtitle)
            show_subtitle(n.text, n.duration_ms);
        else
            show_notification(n.text);
    }
    notices.items.clear();
}

} // namespace ormel
