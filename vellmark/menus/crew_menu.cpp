/*
 * Builds menu pages from the mod state and turns a chosen row into a change of that state. Rows
 * are not the source of truth: opening, pushing and the timed refresh build them anew, and a
 * selection builds the plan once more to find the action at the row's index. The action either
 * goes to a feature's operation or edits the state here, and the page on top is then rebuilt
 * unless a new page was pushed or an error came back. All of this shares one state cell, so a
 * borrow must end before anything that borrows the cell again is called.
 */
#include "vellmark/menus/crew_menu.h"

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/menu/menu_page.h"
#include "vellmark/controls/controls.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/crew/roster.h"
#include "vellmark/menus/menu_services.h"
#include "vellmark/menus/menu_texts.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/safe_to_bank.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/menus/crew_pages.h"

namespace ormel {

namespace {

using Kind = RowAction::Kind;

// In-game minutes, added to the game clock when a manager becomes a Recruiter: four in-game hours.
constexpr u64 kRecruiterFirstWaitMin = 240;
// Ransom loot cycles through fences 0 to 2, other loot through 0 to 4.
constexpr u8 kRansomFences = 3;
constexpr u8 kFences = 5;

std::string row_labels(const std::vector<MenuItem>& rows) {
    std::string out;
    for (usize i = 0; i < rows.size(); ++i) {
        if (i)
            out.append(" | ");
        out.append(rows[i].label);
    }
    return out;
}

std::string row_texts(const std::vector<MenuItem>& rows) {
    std::string out;
    for (usize i = 0; i < rows.size(); ++i) {
        if (i)
            out.append(" | ");
        out.append(rows[i].label);
        if (!rows[i].value.empty())
            out.append(format(" ({})", rows[i].value));
    }
    return out;
}

// A fence at or past the end of its cycle goes back to 0, so ransom goes 2 to 0 while other loot
// goes 2 to 3 and 4 to 0.
u8 next_fence(u8 fence, u8 loot) {
    const u8 cycle = loot == loot_kind::kRansom ? kRansomFences : kFences;
    return fence + 1 < cycle ? static_cast<u8>(fence + 1) : 0;
}

} // namespace

Result<MenuPage> CrewMenu::open(const CallCtx& ctx) {
    // Counts as a refresh, so the new page is not rebuilt until a full interval has passed.
    last_refresh_ms_ = ctx.now;
    ModStateCell& cell = state_.cell();
    {
        // The waypoint and prompt style are stored first, under a borrow of their own, because the
        // rows built below are read from the state under a shared one.
        auto s = cell.borrow();
        s->waypoint = map_waypoint();
        s->prompt_style_resolved = resolve_prompt_style(ctx);
    }
    auto s = cell.borrow_shared();
    // While the managers' SUV cruises the briefing is the bottom page, and Root is not on the
    // stack.
    if (s->meeting && s->meeting->state == MeetingState::Cruising)
        return menu_page_new(menu_page_title(*s, menu_page::kManagerBriefing), menu_page::kManagerBriefing,
                             menu_page_plan(*s, menu_page::kManagerBriefing).rows);
    PagePlan plan = page_root(*s);
    std::string title = menu_root_title(*s);
    log_fmt("vellmark: menu opened: {} [{}]", title, row_labels(plan.rows));
    return menu_page_new(static_cast<std::string&&>(title), menu_page::kRoot, static_cast<PagePlan&&>(plan).rows);
}

void CrewMenu::on_close(const CallCtx&) {}

void CrewMenu::on_frame(const CallCtx& ctx, std::vector<MenuPage>& stack) {
    // The smaller of the two times is subtracted so the unsigned difference cannot wrap: with the
    // last refresh at 1000, a clock of 900 gives 0 and waits, 1499 gives 499 and waits, and 1500
    // refreshes.
    if (ctx.now - (ctx.now < last_refresh_ms_ ? ctx.now : last_refresh_ms_) < kMenuRefreshMs)
        return;
    last_refresh_ms_ = ctx.now;
    refresh_menu_page(ctx, stack);
}

void CrewMenu::refresh_menu_page(const CallCtx& ctx, std::vector<MenuPage>& stack) {
    if (stack.empty())
        return;
    MenuPage& top = stack.back();
    // Only the page on top is rebuilt; pages beneath keep their old rows until they come to the
    // top and a refresh runs.
    const MenuPageId page = top.page_id;
    ModStateCell& cell = state_.cell();
    {
        auto s = cell.borrow();
        s->prompt_style_resolved = resolve_prompt_style(ctx);
        if (page == menu_page::kDispatch)
            s->waypoint = map_waypoint();
    }
    // Page ids past kLast keep the title and items they have, since menu_page_plan is asked only
    // for ids up to it.
    if (page > menu_page::kLast)
        return;
    {
        auto s = cell.borrow_shared();
        // Root's title carries Rep and crew size, which can change while it is open; other pages
        // keep the title they were pushed with.
        if (page == menu_page::kRoot)
            top.title = menu_root_title(*s);
        set_menu_items(top, menu_page_plan(*s, page).rows);
    }
    // Without this check the timed refresh would write the same page to the log twice a second.
    if (logged_ && logged_page_id_ == page)
        return;
    logged_ = true;
    logged_page_id_ = page;
    log_fmt("vellmark: menu page {} {}: [{}]", page, top.title, row_texts(top.items));
}

Status CrewMenu::on_event(const CallCtx& ctx, std::vector<MenuPage>& stack, const MenuEvent& event) {
    if (event.kind != MenuEvent::Kind::Select)
        return {};
    // Used for the log line alone: the label is read only when the index fits the page on top,
    // otherwise an empty one is logged.
    const bool on_top = !stack.empty() && event.item < stack.back().items.size();
    log_fmt("vellmark: menu: page {} row {} {}", event.page_id, event.item,
            on_top ? std::string_view(stack.back().items[event.item].label) : std::string_view());
    if (event.page_id > menu_page::kLast) {
        refresh_menu_page(ctx, stack);
        return {};
    }
    // The plan is read under a shared borrow that ends before the action borrows the state.
    RowAction action;
    {
        auto s = state_.cell().borrow_shared();
        // Built from the state as it is now, not from the rows on screen; an index past the plan's
        // actions leaves the action at its default.
        const PagePlan plan = menu_page_plan(*s, event.page_id);
        if (event.item < plan.actions.size())
            action = plan.actions[event.item];
    }
    return run_action(ctx, stack, action);
}

// The borrows for the waypoint and the prompt style are temporaries that end with their statement,
// before the shared borrow that builds the page.
void CrewMenu::push_page(const CallCtx& ctx, std::vector<MenuPage>& stack, MenuPageId page) {
    ModStateCell& cell = state_.cell();
    // The rows of these pages read the waypoint or name buttons.
    if (page == menu_page::kDispatch)
        cell.borrow()->waypoint = map_waypoint();
    else if (page == menu_page::kGarage || page == menu_page::kSettings)
        cell.borrow()->prompt_style_resolved = resolve_prompt_style(ctx);
    auto s = cell.borrow_shared();
    stack.push_back(menu_page_new(menu_page_title(*s, page), page, menu_page_plan(*s, page).rows));
}

Status CrewMenu::rebuilt_after(const CallCtx& ctx, std::vector<MenuPage>& stack, Status answer) {
    // On an error the rows stay as they are until the next timed refresh.
    if (answer.is_error())
        return answer;
    refresh_menu_page(ctx, stack);
    return {};
}

Status CrewMenu::run_action(const CallCtx& ctx, std::vector<MenuPage>& stack, const RowAction& action) {
    ModStateCell& cell = state_.cell();
    // Set only for rows about a single soldier; empty makes calling backup and sending home apply
    // without naming one.
    const std::optional<u32> one = action.one ? std::optional<u32>(action.arg) : std::nullopt;
    switch (action.kind) {
    case Kind::Nothing: break;
    case Kind::Push: push_page(ctx, stack, action.arg); return {};
    case Kind::ShowSoldier:
        // Must be stored before the push, because the soldier page looks up its soldier by this id
        // while it is built.
        cell.borrow()->selected_soldier = action.arg;
        push_page(ctx, stack, menu_page::kSoldier);
        return {};

    // The features' operations borrow the state themselves and show their own texts.
    case Kind::CollectSafe: return rebuilt_after(ctx, stack, collect_safe_to_bank(ctx, cell));
    case Kind::ScanNearby: return rebuilt_after(ctx, stack, scan_for_recruits(ctx, cell, false));
    case Kind::Recruit: return rebuilt_after(ctx, stack, recruit_prospect(ctx, cell, action.arg));
    case Kind::CallBackup: return rebuilt_after(ctx, stack, call_backup_with_retry(ctx, state_, BackupTarget{one}));
    case Kind::SendHome: {
        // For one soldier the text appears only if nobody was sent, and a failure to show it is
        // ignored. For the whole group the summary must show, or the call ends with not_in_game
        // and no rebuild here.
        const u64 sent = send_followers_home(ctx, cell, one, false);
        if (one) {
            if (sent == 0)
                (void)show_notification("They are not with you.");
        } else if (!show_notification(format("Sent {} soldier(s) home.", sent))) {
            return Error::not_in_game();
        }
        break;
    }
    case Kind::PayBail: return rebuilt_after(ctx, stack, pay_bail(ctx, cell, action.arg));
    case Kind::CutLoose: return rebuilt_after(ctx, stack, cut_soldier_loose(ctx, cell, action.arg));
    // Gives no status to pass on, so it goes straight to the rebuild at the end.
    case Kind::Dispatch: dispatch_squad(ctx, state_); break;
    case Kind::MeetManagers:
        return rebuilt_after(ctx, stack, call_manager_suv(ctx, cell, static_cast<HighRiskOp>(action.arg)));
    case Kind::RequestYes: return rebuilt_after(ctx, stack, answer_request_yes(ctx, state_));
    case Kind::RequestNo: return rebuilt_after(ctx, stack, answer_request_no(ctx, state_));
    case Kind::ToggleFund: return rebuilt_after(ctx, stack, toggle_family_fund(ctx, cell));
    case Kind::Party: return rebuilt_after(ctx, stack, throw_crew_party(ctx, cell));
    case Kind::Funeral: return rebuilt_after(ctx, stack, hold_funeral(ctx, cell, action.arg));
    case Kind::Setting:
        return rebuilt_after(ctx, stack, change_setting(ctx, cell, static_cast<SettingsChange>(action.arg)));
    case Kind::DebugRow: return rebuilt_after(ctx, stack, run_debug_action(ctx, cell, action.arg));

    // The plan's choices and the stance live in memory only.
    case Kind::FlipStance: {
        // In this case and those below, the borrow lasts until the break leaves the braces, so it
        // is gone before refresh_menu_page borrows the state.
        auto s = cell.borrow();
        s->hang_out = !s->hang_out;
        // Cleared on a flip in either direction, so the new stance starts without an earlier
        // deadline.
        s->fight_back_until = 0;
        break;
    }
    case Kind::CycleKind: {
        auto s = cell.borrow();
        // The last job kind wraps to 0.
        s->dispatch_kind = s->dispatch_kind + 1 < kJobKinds ? static_cast<u8>(s->dispatch_kind + 1) : 0;
        break;
    }
    case Kind::CycleTarget: {
        auto s = cell.borrow();
        // Targets run from 0 to 5, then start over.
        s->dispatch_target = s->dispatch_target < 5 ? static_cast<u8>(s->dispatch_target + 1) : 0;
        break;
    }
    case Kind::CycleSquad: {
        auto s = cell.borrow();
        // Keeps the size within 1 to 10: 9 gives 10, 10 gives 1.
        s->squad_size = s->squad_size % 10 + 1;
        break;
    }
    case Kind::FlipLead: {
        auto s = cell.borrow();
        s->dispatch_lead = !s->dispatch_lead;
        break;
    }

    // Standing orders and the managers' orders are saved.
    case Kind::ManagerOrder: {
        auto s = cell.borrow();
        // The index comes from the row, so it is checked before it reaches the vector.
        if (action.arg >= s->managers.size())
            break;
        // The slots that the current Rep allows go in with the manager list, so the choice of the
        // next role can depend on both.
        const u8 role = next_manager_role(s->managers, action.arg, job_slots_for_rep(s->rep),
                                          recruiter_slots_for_rep(s->rep));
        Manager& m = s->managers[action.arg];
        m.role = role;
        // The saturating sum stays at the top of the range where a plain one would wrap to an
        // early minute.
        if (role == manager_role::kRecruiter)
            m.next_free_min = sat_add<u64>(s->game_minutes, kRecruiterFirstWaitMin);
        // Logged before the save, so the state passed to save_mod_state already holds both the new
        // role and this line.
        ops_log_push(*s, format("[MGR] {} -> {}", m.name, manager_role_name(role)));
        save_mod_state(ctx, *s);
        break;
    }
    case Kind::CycleLethality: {
        auto s = cell.borrow();
        // A value at or above kHigh goes to kLow, so the cycle also recovers from one out of
        // range.
        s->lethality = s->lethality < lethality::kHigh ? static_cast<u8>(s->lethality + 1) : lethality::kLow;
        save_mod_state(ctx, *s);
        break;
    }
    case Kind::NextFence: {
        // The kind is used as an index into the fences below, so one out of range changes nothing.
        if (action.arg >= kLootKinds)
            break;
        auto s = cell.borrow();
        const u8 loot = static_cast<u8>(action.arg);
        // A reference into the state: assigning to it stores the new fence.
        u8& fence = s->fences[loot];
        fence = next_fence(fence, loot);
        ops_log_push(*s, format("[FENCE] {} -> {}", loot_kind_name(loot), fence_name(fence, loot)));
        save_mod_state(ctx, *s);
        break;
    }
    }
    // Reached by the cases that break, including those that found their index out of range.
    refresh_menu_page(ctx, stack);
    return {};
}

} // namespace ormel
