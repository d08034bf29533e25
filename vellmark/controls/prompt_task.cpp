// The 250 ms prompt task: the mod's four button prompts on the shared prompt table (ask
// the driver, pull over, and yes / no for a crew request during its first minute), the
// help line that names the buttons in the chosen style when the player uses the other
// device, the crew's queued speech and the crew's relationship fix.
#include "vellmark/controls/prompt_task.h"

#include "ormel-rt/host/log.h"
#include "ormel-rt/text/format.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/prompts/button_prompts.h"
#include "vellmark/controls/controls.h"
#include "vellmark/followers/followers.h"
#include "vellmark/money/money_text.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/talk/crew_speech.h"

namespace ormel {

namespace {

constexpr u64 kPromptPeriodMs = 250;
constexpr u64 kRequestPromptMs = 60000;
constexpr u32 kHelpLineMs = 12000;
constexpr std::string_view kSayNo = "Say no";
constexpr std::string_view kPullOver = "Pull over & stop";

constexpr std::string_view kYesLabels[kRequestKinds] = {
    "Hire the cousin", "Pay the bail",        "Pay for the surgery", "Pay for the funeral", "Cover the rent",
    "Pay the lawyer",  "Clear the shop bill", "Front the buy-in",    "Pay the dock fee",    "Save the family shop",
};

std::string push_outcome(const Result<PromptResult>& pushed) {
    if (pushed.is_error())
        return format("{}", pushed.error());
    return std::string(prompt_result_name(pushed.value()));
}

// What this run shows, as the help line needs it.
struct ShownPrompts {
    std::optional<std::string> chat;
    bool stop = false;
    std::optional<std::string> yes; // while the request prompts are up
};

void chat_and_stop_prompts(const CallCtx& ctx, ModStateCell& cell, u64 now, ShownPrompts& shown) {
    {
        auto s = cell.borrow_shared();
        if (!s->ride_chat.driver.empty() && now < s->ride_chat.window_end_ms && s->talks_left > 0)
            shown.chat = format("Ask {} what's new ({} left)", s->ride_chat.driver, s->talks_left);
        shown.stop = !s->pull_over.name.empty() && now < s->pull_over.until_ms;
    }
    if (shown.chat)
        (void)push_prompt(ctx.context, now, "ostrel_chat", *shown.chat);
    else
        withdraw_prompt(ctx.context, "ostrel_chat");
    if (shown.stop)
        (void)push_prompt(ctx.context, now, "ostrel_stop", kPullOver);
    else
        withdraw_prompt(ctx.context, "ostrel_stop");
}

void request_prompts(const CallCtx& ctx, ModStateCell& cell, u64 now, ShownPrompts& shown) {
    bool was_up = false;
    {
        auto s = cell.borrow_shared();
        was_up = s->request_prompt_up;
        if (s->open_request)
            shown.yes = request_yes_prompt(*s->open_request, now);
    }
    if (!shown.yes) {
        if (!was_up)
            return;
        cell.borrow()->request_prompt_up = false;
        withdraw_prompt(ctx.context, "ostrel_yes");
        withdraw_prompt(ctx.context, "ostrel_no");
        return;
    }
    const Result<PromptResult> yes = push_prompt(ctx.context, now, "ostrel_yes", *shown.yes);
    const Result<PromptResult> no = push_prompt(ctx.context, now, "ostrel_no", kSayNo);
    if (was_up)
        return;
    cell.borrow()->request_prompt_up = true;
    log_fmt("vellmark: request prompt up: yes {}, no {}", push_outcome(yes), push_outcome(no));
}

// Only with a style chosen (not Auto) that is not the device used last: the bar names the
// buttons of that device, this line those of the chosen style.
std::string help_line(const CallCtx& ctx, PromptStyleSetting setting, const ShownPrompts& shown) {
    const std::optional<PromptStyle> style = fixed_prompt_style(setting);
    if (!style)
        return {};
    const bool pad_style = *style != PromptStyle::Keyboard;
    if (pad_style == ctx.context.last_input_pad)
        return {};
    std::string line;
    const auto entry = [&](std::string_view pad, std::string_view key, std::string_view text) {
        if (!line.empty())
            line.append("   ");
        line.append(format("{} {}", bracket_key_label(*style, pad, key), text));
    };
    if (shown.yes) {
        entry("D-pad Right", "Y", *shown.yes);
        entry("D-pad Left", "N", kSayNo);
    }
    if (shown.chat)
        entry("D-pad Down", "K", *shown.chat);
    if (shown.stop)
        entry(*style == PromptStyle::PlayStation ? "Square" : "X", "Space", kPullOver);
    return line;
}

void show_help_line(const CallCtx& ctx, ModStateCell& cell, const ShownPrompts& shown) {
    std::string line = help_line(ctx, cell.borrow_shared()->prompt_style, shown);
    auto s = cell.borrow();
    if (line == s->prompt_text)
        return;
    // An empty line shows nothing: the one on screen runs out by itself.
    if (!line.empty())
        (void)show_help_text(line, kHelpLineMs);
    s->prompt_text = static_cast<std::string&&>(line);
}

// The queue's lines are said with the talk state out of the mod's state: saying a line
// calls into the game and the framework, which never run under a borrow of the state.
void pump_queued_speech(const CallCtx& ctx, ModStateCell& cell, u64 now) {
    TalkState talk;
    bool speech = false;
    {
        auto s = cell.borrow();
        if (s->talk.speech_queue.empty() || now < s->talk.busy_until_ms)
            return;
        talk = static_cast<TalkState&&>(s->talk);
        s->talk = TalkState{};
        speech = s->speech;
    }
    pump_speech_queue(ctx.context, now, talk, speech);
    cell.borrow()->talk = static_cast<TalkState&&>(talk);
}

} // namespace

std::string_view request_yes_label(RequestKind kind) {
    const u8 k = static_cast<u8>(kind);
    return kYesLabels[k < kRequestKinds ? k : 0];
}

std::optional<std::string> request_yes_prompt(const CrewRequest& request, u64 now) {
    const u64 age = now > request.created_ms ? now - request.created_ms : 0;
    if (age > kRequestPromptMs)
        return std::nullopt;
    const u64 whole_seconds = (kRequestPromptMs - age) / 1000;
    const u64 shown_seconds = (whole_seconds + 4) / 5 * 5;
    return format("{} ({}) {}s", request_yes_label(request.kind), format_money(request.cost), shown_seconds);
}

TimerAnswer publish_prompts_task(const CallCtx& ctx, const SharedModState& state, u64 now) {
    ModStateCell& cell = state.cell();
    ShownPrompts shown;
    chat_and_stop_prompts(ctx, cell, now, shown);
    request_prompts(ctx, cell, now, shown);
    show_help_line(ctx, cell, shown);
    pump_queued_speech(ctx, cell, now);
    fix_crew_relationships(ctx, *cell.borrow());
    return TimerAnswer::at(now + kPromptPeriodMs);
}

} // namespace ormel
