/*
 * Connects the runtime to the bus through the attachment kept in the mod context. Attaching stores
 * it there once; the heartbeat and chord steps then read it in a tick, and unload uses it to
 * withdraw the rows. A mod without a slot passes through the later steps with no effect.
 */
#include "ormel/bus/runtime.h"

#include "ormel-rt/bus/words.h"
#include "ormel-rt/fatal.h"
#include "ormel-rt/keys/keyboard.h"
#include "ormel/bus/attach.h"
#include "ormel/bus/exports.h"
#include "ormel/runtime.h"

namespace ormel {

void attach_runtime_to_bus(RuntimeState& state, std::span<const BusValue> exports) {
    // Attaching finishes before the context is borrowed, so the exclusive borrow covers just the
    // assignment.
    BusAttachment att = bus_attach(state.mod_id, state.mod_version, exports);
    auto ctx = state.context.borrow();
    ctx->bus = att;
}

void bus_heartbeat_phase(RuntimeState& state, u64 now_ms) {
    auto ctx = state.context.borrow_shared();
    if (ctx->bus.state != BusState::Attached)
        return;
    // A slot equal to kModSlots means "none" in the attach code and would index past the table.
    ORMEL_VERIFY(ctx->bus.slot < bus::kModSlots);
    bus_heartbeat(ctx->bus, now_ms);
}

void bus_chord_phase(RuntimeState& state, std::span<const u64> key_edges, u64 now_ms) {
    // Works on a copy, so the shared borrow ends with this statement.
    BusAttachment att = state.context.borrow_shared()->bus;
    if (!att.attached())
        return;
    for (u64 index : key_edges) {
        if (index >= state.actions.size())
            continue;
        for (const KeyBinding& b : state.actions[index].bindings) {
            if (binding_held(b, state.keyboard)) {
                bus_chord_press(att, chord_bits_of(b), now_ms);
                // The first held binding supplies the chord keys; a second binding of the same
                // action held at the same time adds none.
                break;
            }
        }
    }
    // Runs even without new edges, since keys can be released in a frame where nothing was
    // pressed.
    bus_chord_refresh(att, state.keyboard, now_ms);
}

void bus_unload_rows(RuntimeState& state) {
    auto ctx = state.context.borrow();
    if (!ctx->bus.attached())
        return;
    bus_publish(ctx->bus, {});
    bus_chord_clear(ctx->bus);
}

} // namespace ormel
