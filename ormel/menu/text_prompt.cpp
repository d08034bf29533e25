/*
 * Carries a request for text from the posting mod to its answer. The request waits in the shared
 * context until the prompt phase puts it on host 0 as a page with a search text; the page's events
 * then update the text or set a decision, and finish_text_prompt runs the answer. Borrows of the
 * context end before an answer runs, because the handler may post another prompt, which borrows
 * the context again.
 */
#include "ormel/menu/text_prompt.h"

#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/menu/menu_input.h"
#include "ormel/menu/menu_page.h"
#include "ormel/menu/menu_phases.h"
#include "ormel/pad_menu/pad_menu_phase.h"
#include "ormel/runtime.h"

namespace ormel {

namespace {

void run_answer(RuntimeState& state, TextPromptAnswer& answer, std::optional<std::string> text, u64 now) {
    // A request may come without a handler; its result is then dropped. A handler's error is
    // logged and goes no further.
    if (!answer)
        return;
    Status r = answer.call_once(CallCtx{state.context, now}, std::move(text));
    if (r.is_error())
        log_fmt("text prompt: the answer's handler failed: {}", r.error());
}

} // namespace

Status request_text_prompt(const CallCtx& ctx, TextPromptRequest request) {
    auto c = ctx.context.borrow();
    if (c->text_prompt_request)
        return Error::busy();
    c->text_prompt_request = std::move(request);
    // Repeats the state of the slot outside the borrowed data, so the prompt phase can test it
    // each tick without borrowing.
    ctx.context.text_prompt_waiting = true;
    return Status();
}

void text_prompt_phase(RuntimeState& state, u64 now) {
    if (!state.context.text_prompt_waiting)
        return;
    state.context.text_prompt_waiting = false;
    std::optional<TextPromptRequest> request;
    {
        auto ctx = state.context.borrow();
        if (!ctx->text_prompt_request)
            return;
        // The swap empties the slot, so a new request can be posted as soon as this one has been
        // taken.
        request.swap(ctx->text_prompt_request);
    }
    const char* refused = nullptr;
    if (open_menu_host(state))
        refused = "the mod's menu is open";
    else if (!state.menu_hosts.empty() && state.menu_hosts[0].unshowable)
        refused = "the menu can't be shown";
    if (refused) {
        log_fmt("text prompt `{}`: not shown, {}", request->title, refused);
        run_answer(state, request->answer, std::nullopt, now);
        return;
    }
    // Without any mod menu, a host is made just for the prompt. It is added before the reference
    // below is taken, since growing the list can move its elements.
    if (state.menu_hosts.empty())
        state.menu_hosts.push_back(make_menu_host(0, nullptr, std::nullopt));
    MenuHost& host = state.menu_hosts[0];

    // Cuts by characters, not bytes: 40 two-byte letters, 80 bytes, are kept whole.
    std::string text(utf8_first_chars(request->initial_text, kSearchTextMax));
    MenuPage page = menu_page_new(std::move(request->title), kTextPromptPageId, default_prompt_texts(text));
    page.search = text;
    open_menu_page(host.stack, std::move(page));
    set_key_reader(state, KeyReader::Menus, true);
    KeySnapshot keys = keyboard_snapshot();
    update_menu_input(host, keys, read_gameinput_pad(keys, now), pad_menu_chord_in_force(state), now);
    host.key_queue.clear();
    host.prompt = ShownTextPrompt{std::move(text), std::move(request->answer)};
    auto ctx = state.context.borrow();
    ctx->text_prompt_open = true;
}

void text_prompt_event(MenuHost& host, const MenuEvent& event, PromptDecision& decision) {
    if (!host.prompt)
        return;
    switch (event.kind) {
    case MenuEvent::Kind::Search:
        host.prompt->text = event.search;
        // Rebuilds the rows so that OK shows the text typed so far; the selection keeps its place.
        if (!host.stack.empty())
            set_menu_items(host.stack.back(), default_prompt_texts(event.search));
        break;
    case MenuEvent::Kind::Select:
        // Row 0 is OK; any other row cancels. Cancelling sets the outer optional and leaves the
        // inner one empty, so it counts as decided.
        if (event.item == 0)
            decision = std::optional<std::string>(host.prompt->text);
        else
            decision = std::optional<std::string>();
        clear_page_stack(host.stack);
        break;
    case MenuEvent::Kind::Closed: decision = std::optional<std::string>(); break;
    default: break;
    }
}

void finish_text_prompt(RuntimeState& state, MenuHost& host, PromptDecision decision, u64 now) {
    if (!host.prompt || (!decision && host.open()))
        return;
    // Moved out and cleared before the answer runs, so the handler finds no prompt on the host and
    // the answer cannot run twice.
    ShownTextPrompt prompt = std::move(*host.prompt);
    host.prompt.reset();
    {
        auto ctx = state.context.borrow();
        ctx->text_prompt_open = false;
    }
    run_answer(state, prompt.answer, decision ? std::move(*decision) : std::nullopt, now);
}

} // namespace ormel
