#include "ormel/prompts/button_prompts.h"

#include <algorithm>

#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/bus/words.h"
#include "ormel-rt/pad/controls.h"
#include "ormel-rt/pad/pad_state.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

constexpr std::string_view kOtherLayout = "the prompt table on the mods' bus has another layout";
constexpr u64 kSiblingScanMs = 2000;
constexpr std::string_view kPlayStationSibling = "ormel-glyphor";
constexpr u32 kBarShownMs = 3'600'000;

enum class LocalTable : u8 { Create, OnlyWhenThere };

// Runs `fn(table, owner)` on the table this mod uses: the shared one under the bus
// lock while it holds a bus slot, else its own (owner 1). A blank table is set up
// first; a table of another layout is left alone and answers false.
template <typename F>
bool with_prompt_table(ModContext& ctx, LocalTable local, F&& fn) {
    if (ctx.bus.attached()) {
        BusLock lock(ctx.bus.block);
        bus::PromptTable& table = bus::prompt_table_of(*ctx.bus.block);
        if (!open_prompt_table(table))
            return false;
        fn(table, ctx.bus.owner());
        return true;
    }
    std::unique_ptr<bus::PromptTable>& own = ctx.prompts.local_table;
    if (!own) {
        if (local == LocalTable::OnlyWhenThere)
            return true;
        own.reset(new bus::PromptTable{});
    }
    if (!open_prompt_table(*own))
        return false;
    fn(*own, u16{1});
    return true;
}

const PromptRecord* find_record(const PromptState& p, std::string_view action, usize* index) {
    for (usize i = 0; i < p.records.size(); ++i) {
        if (p.records[i].action_name == action) {
            *index = i;
            return &p.records[i];
        }
    }
    return nullptr;
}

void forget_button(PromptState& p, u8 button) {
    std::erase_if(p.shown, [&](const ShownPrompt& s) { return p.records[s.prompt].button() == button; });
}

bool fired_contains(const FiredList& fired, u64 action) {
    return std::find(fired.begin(), fired.end(), action) != fired.end();
}

// Some mod's menu counts as open, or a text prompt is up or asked for: no prompt is
// live this frame.
bool prompts_held_off(const RuntimeState& state, const ModContext& ctx, u64 now_ms) {
    return bus_menu_open(ctx.bus.block, now_ms) || ctx.text_prompt_open || ctx.text_prompt_request.has_value() ||
           state.context.text_prompt_waiting;
}

LivePromptList find_live_prompts(ModContext& ctx, u64 now_ms) {
    PromptState& p = ctx.prompts;
    std::erase_if(p.shown, [&](const ShownPrompt& s) { return s.expiry <= now_ms; });
    LivePromptList live;
    if (p.shown.empty())
        return live;
    std::array<ShownButton, LivePromptList::kCapacity> buttons;
    usize count = 0;
    for (const ShownPrompt& s : p.shown)
        if (count < buttons.size())
            buttons[count++] = {s.prompt, p.records[s.prompt].button()};
    with_prompt_table(ctx, LocalTable::Create, [&](const bus::PromptTable& table, u16 owner) {
        live = live_prompts_in_table(table, owner, now_ms, {buttons.data(), count});
    });
    return live;
}

// Out of line: it is due once in 2000 ms.
[[gnu::noinline]] void scan_siblings(ModContext& ctx, u64 now_ms) {
    PromptState& p = ctx.prompts;
    p.next_scan = now_ms > ~u64{0} - kSiblingScanMs ? ~u64{0} : now_ms + kSiblingScanMs;
    p.playstation = false;
    if (!ctx.bus.attached())
        return;
    for (const BusModInfo& m : bus_list_mods(ctx.bus, now_ms))
        if (m.alive && m.name == kPlayStationSibling)
            p.playstation = true;
}

} // namespace

Result<PromptResult> push_prompt(ModCell& context, u64 now_ms, std::string_view action, std::string_view text) {
    auto ctx = context.borrow();
    PromptState& p = ctx->prompts;
    usize index = 0;
    const PromptRecord* record = find_record(p, action, &index);
    if (!record)
        return Error::not_found();
    const u8 button = record->button();
    const u64 expiry = now_ms > ~u64{0} - kPromptLifeMs ? ~u64{0} : now_ms + kPromptLifeMs;
    PromptResult result = PromptResult::Full;
    const bool ours = with_prompt_table(*ctx, LocalTable::Create, [&](bus::PromptTable& table, u16 owner) {
        result = insert_prompt_slot(table, {owner, button, record->priority, expiry, text, record->key_label}, now_ms);
    });
    if (!ours)
        return Error::unsupported(kOtherLayout);
    forget_button(p, button);
    if (result == PromptResult::Shown) {
        p.shown.push_back({index, expiry});
        p.rows_until = std::max(p.rows_until, expiry);
    }
    return result;
}

void withdraw_prompt(ModCell& context, std::string_view action) {
    auto ctx = context.borrow();
    PromptState& p = ctx->prompts;
    usize index = 0;
    const PromptRecord* record = find_record(p, action, &index);
    if (!record)
        return;
    std::erase_if(p.shown, [&](const ShownPrompt& s) { return s.prompt == index; });
    const u8 button = record->button();
    with_prompt_table(*ctx, LocalTable::Create,
                      [&](bus::PromptTable& table, u16 owner) { clear_prompt_slots(table, owner, button); });
}

void build_prompt_records(RuntimeState& state) {
    std::vector<PromptRecord> records;
    for (const PromptActionDef& def : state.prompt_defs) {
        // A definition is kept only when its action was added under that very name.
        for (u64 i = 0; i < state.actions.size(); ++i) {
            const ActionState& a = state.actions[i];
            if (a.name != def.action_name)
                continue;
            records.push_back({def.action_name, def.game_controls,
                               a.bindings.empty() ? std::string() : format_binding(a.bindings[0]), i, def.pad_input,
                               def.priority});
            break;
        }
    }
    state.context.borrow()->prompts.records = std::move(records);
}

namespace {

// The phases' work past their idle checks, out of line so that an idle frame does not
// pay for its stack frame.
[[gnu::noinline]] void prompt_presses(RuntimeState& state, FiredList& fired, u64 now_ms) {
    auto ctx = state.context.borrow();
    const PromptState& p = ctx->prompts;
    LivePromptList live;
    if (!p.shown.empty() && !prompts_held_off(state, *ctx, now_ms))
        live = find_live_prompts(*ctx, now_ms);
    const auto is_live = [&](u64 action) {
        for (usize i : live.view())
            if (p.records[i].action == action)
                return true;
        return false;
    };
    const auto has_prompt = [&](u64 action) {
        for (const PromptRecord& r : p.records)
            if (r.action == action)
                return true;
        return false;
    };

    // A prompt action's hotkey works only while its prompt is live.
    std::erase_if(fired, [&](u64 action) { return has_prompt(action) && !is_live(action); });
    if (live.empty())
        return;

    // A newly pressed pad button fires the live prompt on it, once.
    const u16 pressed = state.pad_device.newly_pressed;
    for (u8 input = 0; pressed != 0 && input < kPadInputCount; ++input) {
        if (!(pressed & kPadInputs[input].bit))
            continue;
        for (usize i : live.view()) {
            const PromptRecord& r = p.records[i];
            if (r.pad_input != input)
                continue;
            if (!fired_contains(fired, r.action))
                fired.push_back(r.action);
            break;
        }
    }
    for (usize i : live.view())
        for (u32 control : p.records[i].game_controls)
            block_game_control(control);
}

[[gnu::noinline]] void draw_prompt_bar(RuntimeState& state, u64 now_ms) {
    auto ctx = state.context.borrow();
    PromptState& p = ctx->prompts;
    // A row of this mod's may be gone early (withdrawn): a look without the lock settles
    // it (a row being written now is seen whole by the next frame).
    if (!p.bar_text) {
        const bus::PromptTable* table = ctx->bus.attached() ? &bus::prompt_table_of(*ctx->bus.block)
                                                            : p.local_table.get();
        if (table && prompt_table_quiet(*table, now_ms))
            return;
    }
    std::vector<PromptRow> rows;
    u16 me = 0;
    const bool ours = with_prompt_table(*ctx, LocalTable::Create, [&](const bus::PromptTable& table, u16 owner) {
        rows = live_prompt_slots(table, now_ms);
        me = owner;
    });
    if (!ours)
        return;
    if (rows.empty()) {
        if (p.bar_text) {
            clear_help_text();
            p.bar_text.reset();
        }
        return;
    }
    u16 drawer = rows[0].owner;
    for (const PromptRow& r : rows)
        drawer = r.owner < drawer ? r.owner : drawer;
    if (drawer != me) {
        // The other mod's bar replaces ours; the box is its to clear.
        p.bar_text.reset();
        return;
    }
    std::string text = prompt_bar_text(rows, state.pad_device.last_input_pad, p.playstation);
    if (p.bar_text && *p.bar_text == text)
        return;
    clear_help_text();
    if (show_help_text(text, kBarShownMs))
        p.bar_text = std::move(text);
}

} // namespace

void button_prompt_presses(RuntimeState& state, FiredList& fired, u64 now_ms) {
    // The device used last is followed on every frame, shown prompt or not: the bar of
    // the next prompt shows the buttons of that device.
    const bool table_key_down = state.keys_up_tick != state.ticks && any_table_key_down(state.keyboard);
    const PadPoll& pads = frame_pad_poll(state.frame_pads, state.ticks, now_ms, state.game_focused);
    // Unchanged, the device used last still matches the keys read for it.
    if (!pad_device_unchanged(state.pad_device, pads, table_key_down)) {
        track_pad_device(state.pad_device, pads, table_key_down);
        follow_last_device(state);
    }
    // Nothing shown and nothing pressed: the idle frame stops here.
    if (fired.empty() && state.context.borrow_shared()->prompts.shown.empty())
        return;
    prompt_presses(state, fired, now_ms);
}

void prompt_bar_phase(RuntimeState& state, u64 now_ms) {
    {
        auto ctx = state.context.borrow();
        if (now_ms >= ctx->prompts.next_scan)
            scan_siblings(*ctx, now_ms);
        // No bar on the screen and no live row of this mod's: this mod draws nothing and
        // has nothing to clear, whatever the other mods show.
        if (!ctx->prompts.bar_text && now_ms >= ctx->prompts.rows_until)
            return;
    }
    draw_prompt_bar(state, now_ms);
}

void unload_prompts(RuntimeState& state) {
    auto ctx = state.context.borrow();
    PromptState& p = ctx->prompts;
    p.shown.clear();
    with_prompt_table(*ctx, LocalTable::OnlyWhenThere,
                      [&](bus::PromptTable& table, u16 owner) { clear_prompt_slots(table, owner); });
    if (p.bar_text) {
        clear_help_text();
        p.bar_text.reset();
    }
}

} // namespace ormel
