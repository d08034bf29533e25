/*
 * Gathers one frame's pad input from XInput, GameInput, the game's own records and the bus word,
 * and folds it into one PadState. poll_pads takes the XInput part and the simulated presses,
 * read_gameinput_pad adds the other sources, and merge_pad_readings combines them. The state kept
 * here is the pair of simulated-press cells, read and written with relaxed atomics.
 */
#include "ormel-rt/pad/poll.h"

#include <atomic>

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/words.h"
#include "ormel-rt/engine/engine.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/game_build/pads.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/pad/gameinput.h"
#include "ormel-rt/pad/pad_values.h"
#include "ormel-rt/pad/xinput.h"

namespace ormel {

namespace gb = game_build;

namespace {

// Plain cells: only the developer test script writes them.
constinit std::atomic<u16> g_simulated_buttons{0};
constinit std::atomic<u64> g_simulated_until{0};

// Buttons OR, each stick axis replaced by a strictly larger magnitude, triggers the maximum.
template <typename From>
void merge_into(PadState& into, const From& from) {
    into.buttons |= from.buttons;
    // Each axis is judged alone, so the merged stick can take x from one pad and y from another:
    // (9000, 0) and (-100, -12000) give (9000, -12000).
    if (larger_magnitude(from.left_stick_x, into.left_stick_x))
        into.left_stick_x = from.left_stick_x;
    if (larger_magnitude(from.left_stick_y, into.left_stick_y))
        into.left_stick_y = from.left_stick_y;
    into.left_trigger = from.left_trigger > into.left_trigger ? from.left_trigger : into.left_trigger;
    into.right_trigger = from.right_trigger > into.right_trigger ? from.right_trigger : into.right_trigger;
    // Callers merge only sources that gave a reading, so getting here is enough to count as
    // connected.
    into.connected = true;
}

// Folds every user that answers into one state. With no answer, or no XInput at all, the result
// keeps its defaults and connected stays false.
PadState poll_xinput() {
    PadState state;
    const xinput::GetStateFn get_state = xinput_get_state();
    if (get_state == nullptr)
        return state;
    for (u32 user = 0; user < xinput::kUsers; ++user) {
        xinput::State s{};
        if (get_state(user, &s) != 0)
            continue;
        // Gives the XInput values the field names merge_into reads. The right stick is left out
        // because PadState has no field for it.
        struct {
            u16 buttons;
            i16 left_stick_x, left_stick_y;
            u8 left_trigger, right_trigger;
        } reading{s.gamepad.buttons, s.gamepad.left_x, s.gamepad.left_y, s.gamepad.left_trigger,
                  s.gamepad.right_trigger};
        merge_into(state, reading);
    }
    return state;
}

} // namespace

void PadState::fmt_debug(TextSink& sink) const {
    format_to(sink,
              "PadState {{ buttons: {}, left_stick_x: {}, left_stick_y: {}, left_trigger: {}, right_trigger: {}, "
              "connected: {} }}",
              buttons, left_stick_x, left_stick_y, left_trigger, right_trigger, connected);
}

PadPoll poll_pads(u64 now_ms) { return poll_pads(now_ms, game_window_focused()); }

PadPoll poll_pads(u64 now_ms, bool game_focused) {
    PadPoll poll;
    if (game_focused) {
        poll.state = poll_xinput();
        // Kept apart from the state, because read_gameinput_pad decides later whether the bus
        // buttons count.
        poll.bus_buttons = bus_pad_buttons(bus_block(), now_ms).value_or(0);
    }
    // The end time is exclusive: with 5000, a press counts at 4999 and no longer at 5000. The
    // initial 0 means off, since no unsigned time is below it.
    if (now_ms < g_simulated_until.load(std::memory_order_relaxed)) {
        const u16 simulated = g_simulated_buttons.load(std::memory_order_relaxed);
        poll.state.buttons |= simulated;
        // A simulated mask of 0 does not make an absent pad look connected.
        poll.state.connected = poll.state.connected || simulated != 0;
    }
    return poll;
}

PadReading game_pad_state() {
    PadReading out;
    if (!link_ready())
        return out;
    const u64 base = game_image_base();
    if (!game_address_ok(base))
        return out;
    for (u32 i = 0; i < gb::kPadRecordCount; ++i) {
        const u64 record = base + gb::kPadRecords + u64{i} * gb::kPadRecordBytes;
        // The address is tested before anything is read through it. The record's first word must
        // then equal the expected type address in this image, so the fields are not read from
        // memory laid out in some other way.
        if (!game_address_ok(record) || game_read<u64>(record) != base + gb::kPadRecordTypeWord ||
            game_read<u8>(record + gb::kPadRecordConnectedField) != gb::kPadRecordConnected)
            continue;
        const u32 bits = game_read<u32>(record + gb::kPadRecordButtonsField);
        u16 buttons = 0;
        for (const gb::PadRecordButton& b : gb::kPadRecordButtons)
            if (bits & b.record_bit)
                buttons |= b.xinput_bit;
        const i16 x = stick_value(game_read<float>(record + gb::kPadRecordStickXField));
        // The record's y runs opposite to the up-positive y of the pad state, so it is negated
        // before scaling: -1.0 becomes 32767.
        const i16 y = stick_value(-game_read<float>(record + gb::kPadRecordStickYField));
        // The first valid record replaces the default reading and later ones merge into it. The
        // two zeros are the triggers, which are not read from these records.
        if (out.status != kPadReadingTaken) {
            out = PadReading{buttons, x, y, 0, 0, kPadReadingTaken};
            continue;
        }
        out.buttons |= buttons;
        if (larger_magnitude(x, out.left_stick_x))
            out.left_stick_x = x;
        if (larger_magnitude(y, out.left_stick_y))
            out.left_stick_y = y;
    }
    return out;
}

PadReadings read_gameinput_pad(const KeySnapshot& keys, u64 now_ms) {
    return read_gameinput_pad(poll_pads(now_ms), keys);
}

PadReadings read_gameinput_pad(const PadPoll& poll, const KeySnapshot& keys) {
    PadReadings r;
    r.xinput = poll.state;
    r.gameinput = read_gameinput_gamepad();
    r.game = game_pad_state();
    // The bus word is a fallback, used only when neither GameInput nor the game's records gave a
    // reading.
    if (!r.gameinput.present() && !r.game.present() && poll.bus_buttons != 0) {
        r.xinput.buttons |= poll.bus_buttons;
        r.xinput.connected = true;
    }
    for (usize vk = 1; vk <= 254; ++vk)
        if (keys.vk_down(static_cast<u8>(vk))) {
            r.any_key_down = true;
            break;
        }
    return r;
}

PadState merge_pad_readings(const PadReadings& readings) {
    // The XInput part already holds the simulated presses and any bus buttons, so these still
    // count while a key is down.
    PadState merged = readings.xinput;
    if (readings.any_key_down)
        return merged;
    if (readings.gameinput.present())
        merge_into(merged, readings.gameinput);
    if (readings.game.present())
        merge_into(merged, readings.game);
    return merged;
}

// A later call replaces both values, and an end time that is not after the current time stops the
// simulation.
void set_simulated_pad_buttons(u16 buttons, u64 until_ms) {
    g_simulated_buttons.store(buttons, std::memory_order_relaxed);
    g_simulated_until.store(until_ms, std::memory_order_relaxed);
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_pad_cells() {
    reset_xinput_cell();
    reset_gameinput_cells();
    set_simulated_pad_buttons(0, 0);
}
} // namespace testing_only
#endif

} // namespace ormel
