/*
 * Settles the one open crew request when the boss says yes or no, and lets him ask a driver to
 * talk. Either answer copies the request out of the shared state, clears it, moves morale, writes
 * the ops log and ends in the same closing steps. A yes must first find room for a recruit and
 * then take the money; a failure at either point returns with the request still open, so it can be
 * answered again. The requester's reaction to a settled answer comes later from a timer, which
 * borrows the state afresh.
 */
#include "vellmark/requests/request_answers.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/schedule.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/requests/boss_lines.h"
#include "vellmark/requests/request_payment.h"
#include "vellmark/requests/requests.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/talk/crew_speech.h"

namespace ormel {

namespace {

using Lines = std::span<const std::string_view>;

constexpr std::string_view kThanksRecruit[] = {"He won't let you down, boss.", "I'll tell him tonight. Thanks, boss."};
constexpr std::string_view kThanksFamily[] = {"Thank you, boss. Really.", "I won't forget this, boss.",
                                              "Family won't forget this, boss."};
constexpr std::string_view kThanksSurgery[] = {"You're good people, boss. Ma will light a candle for you.",
                                               "I won't forget this, boss."};
constexpr std::string_view kThanksGarage[] = {"Saved my baby, boss! I owe you big.", "First tune-up is on me, boss!"};
constexpr std::string_view kThanksTrack[] = {"Watch me smoke 'em tonight, boss!",
                                             "Our name's going on top of the board!"};
constexpr std::string_view kThanksHarbor[] = {"Dock's locked in, boss. Smooth sailing.",
                                              "Harbor master won't say a word now."};
constexpr std::string_view kThanksShop[] = {"My uncle's in tears, boss. You saved the shop.",
                                            "Best boss in Leonida. Free cafecito for life!"};
constexpr std::string_view kNoRecruit[] = {"Your call, boss. I'll tell him.", "Okay. He'll be disappointed."};
constexpr std::string_view kNoTrack[] = {"Alright, boss. Maybe next weekend.", "Fair enough. I'll sit this one out."};
constexpr std::string_view kNoOther[] = {"...Okay, boss. I understand.", "Right. I'll figure something out.",
                                         "Sure, boss. Forget I asked."};

// Mixed into the request's seed so the choice of reaction line is a draw of its own, apart from
// the kind and cost drawn from the same seed with other salts.
constexpr u64 kReactionSalt = 0x7a;
constexpr std::string_view kNobodyAsks = "Nobody is asking you for anything right now.";

// Clamped at zero: with unsigned times, a `since` later than `now` would otherwise wrap to a huge
// gap and pass every "long enough ago" test.
u64 elapsed(u64 now, u64 since) { return now > since ? now - since : 0; }

std::string signed_text(i64 v) { return format("{:+}", v); }

// The answer to a press with no request open: nothing for the second press of an
// answer just given, else the notification.
Status nobody_asks(const ModState& s, u64 now) {
    // A last_answer_ms of 0 means no answer has been given yet. A press 1499 ms after an answer
    // returns success in silence; at 1500 ms it is refused with the notification.
    if (s.last_answer_ms != 0 && elapsed(now, s.last_answer_ms) < kAnswerRepeatMs)
        return {};
    (void)show_notification(kNobodyAsks);
    return Error::refused(kNobodyAsks);
}

// The answer's common end: the boss's line, the save, the reaction and the prompts gone.
void finish_answer(const CallCtx& ctx, const SharedModState& state, ModState& s, const CrewRequest& request, bool yes,
                   const std::string& text) {
    crew_event_line(ctx.context, ctx.now, s, yes ? boss_event::kYes : boss_event::kNo, request.kind);
    // Both callers have already cleared the request and changed morale, and a yes has also taken
    // the money and added the recruit, so this one save holds the whole answer.
    save_mod_state(ctx, s);
    // Works from the caller's copy of the request, because open_request is empty by now.
    schedule_request_followup(ctx, state, request, yes);
    withdraw_prompt(ctx.context, "ostrel_yes");
    withdraw_prompt(ctx.context, "ostrel_no");
    (void)show_notification(text);
}

// The cousin of a yes to Recruit, as a new soldier.
const Soldier& add_cousin(ModState& s, u64 seed) {
    // The request's seed picks the model and also drives the prospect's draw, so the same request
    // at the same Rep brings the same cousin. A seed of 1234 takes model 4.
    const u64 model = kCrewModels[seed % 10];
    const Prospect p = make_soldier_prospect(seed, s.rep, model, known_model_sex(model) == model_sex::kFemale);
    Soldier soldier;
    soldier.name = p.name;
    soldier.elite = p.tier == prospect_tier::kElite;
    soldier.cmb = p.cmb;
    soldier.stl = p.stl;
    soldier.drv = p.drv;
    soldier.cut = p.cut;
    soldier.model = model;
    // The caller has checked crew_id_left before any money moved, so an id is still to be had
    // here.
    soldier.id = take_crew_id(s);
    s.soldiers.push_back(soldier);
    // The reference points into the vector and holds only until soldiers next grows or shrinks;
    // the caller reads it straight away for its texts.
    return s.soldiers.back();
}

} // namespace

Lines request_reaction_lines(RequestKind kind, bool yes) {
    if (!yes) {
        if (kind == RequestKind::Recruit)
            return kNoRecruit;
        // The two pools are arrays of different length, so each is turned into a span to give both
        // arms of the choice one type.
        return kind == RequestKind::TrackEntry ? Lines(kNoTrack) : Lines(kNoOther);
    }
    switch (kind) {
    case RequestKind::Recruit: return kThanksRecruit;
    case RequestKind::Surgery: return kThanksSurgery;
    case RequestKind::GarageDebt: return kThanksGarage;
    case RequestKind::TrackEntry: return kThanksTrack;
    case RequestKind::HarborSlip: return kThanksHarbor;
    case RequestKind::FamilyBusiness: return kThanksShop;
    // Bail, Funeral, Rent and Lawyer share the family thanks, and so would a kind added without a
    // case of its own.
    default: return kThanksFamily;
    }
}

bool requester_reaction_line(ModCell& context, u64 now, ModState& state, const CrewRequest& request, Lines lines) {
    if (lines.empty())
        return false;
    // Fixed by the seed, so a request refused twice for lack of money gets the same broke line
    // both times. With four lines, a mixed value of 10 gives index 2. The empty pool was turned
    // away above, which keeps the modulo from dividing by zero.
    const std::string_view line = lines[mix(request.seed ^ kReactionSalt) % lines.size()];
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return false;
    if (request.requester) {
        const std::optional<Ped> requester = ped_from_handle(*request.requester);
        const Result<Vec3> at = ped_position(*boss);
        if (requester && at.is_ok() && entity_alive(*requester)) {
            const Result<Vec3> there = ped_position(*requester);
            if (there.is_ok()) {
                // Compares squares to spare the root: 40 m becomes 1600, and a requester at
                // exactly 40 m already counts as too far.
                if (math::distance_sq(there.value(), at.value()) < kRequesterNearM * kRequesterNearM)
                    return say_crew_line(context, now, state.talk, state.speech, *request.requester,
                                         request.requester_name, line, {3, 0});
            }
        }
    }
    // Reached when the requester has no handle, is gone or dead, is too far off, or when either
    // position could not be read. The line is then still said, from the boss's own ped.
    const Result<Handle> anchor = script_handle(*boss);
    if (anchor.is_error())
        return false;
    return say_crew_line(context, now, state.talk, state.speech, anchor.value(), request.requester_name, line, {3, 2});
}

void schedule_request_followup(const CallCtx& ctx, const SharedModState& state, const CrewRequest& request, bool yes) {
    // State and request are captured by copy because the task runs after this call has returned,
    // when the caller's references may no longer be valid.
    auto react = [state = state, request = request, yes](const CallCtx& c, u64 now) {
        // A request that never had a ped handle gets no delayed reaction at all, not even one
        // anchored on the boss.
        if (request.requester) {
            auto s = state.cell().borrow();
            requester_reaction_line(c.context, now, *s, request, request_reaction_lines(request.kind, yes));
        }
        // Stops the timer after one run, so the reaction is not repeated.
        return TimerAnswer::stop();
    };
    auto c = ctx.context.borrow();
    schedule_timer(c->schedule, ctx.now + kReactionDelayMs, TimerTask(std::move(react)));
}

Status answer_request_yes(const CallCtx& ctx, const SharedModState& state) {
    auto s = state.cell().borrow();
    if (!s->open_request)
        return nobody_asks(*s, ctx.now);
    // A copy, since open_request is reset below while the name, kind, cost and seed are still
    // needed.
    const CrewRequest request = *s->open_request;
    const RequestKindRow& row = request_kind_row(request.kind);
    const bool recruit = request.kind == RequestKind::Recruit;
    if (recruit) {
        // Checked before payment so that a full crew costs the boss nothing. With a cap of 8, the
        // eighth soldier already in the crew refuses the yes and leaves the request open.
        const u32 cap = soldier_cap_for_rep(s->rep);
        // An id that cannot advance would go to a second soldier: that is a full crew too.
        if (s->soldiers.size() >= cap || !crew_id_left(*s)) {
            log_fmt("vellmark: request: yes refused, the crew is full ({})", cap);
            const std::string text = format("The crew is full ({}). Earn Rep or cut someone loose first, or say no.",
                                            cap);
            (void)show_notification(text);
            return Error::refused(text);
        }
    }
    const RequestPayment paid = pay_request(*s, request.cost);
    if (!paid.ok()) {
        log_fmt("vellmark: request: yes refused (broke across Wallet/BuckMe/Vault): {}", *paid.failure);
        // Said at once rather than through the timer. The request stays open and last_answer_ms is
        // untouched, so the boss can find money and say yes again, or say no.
        requester_reaction_line(ctx.context, ctx.now, *s, request, request_lines::kBroke);
        const std::string text = format("Not enough funds — {}", *paid.failure);
        (void)show_notification(text);
        return Error::refused(text);
    }

    // Cleared only now that the money is taken; every return above leaves the request standing.
    s->open_request.reset();
    // Starts the window in which nobody_asks swallows a repeated press.
    s->last_answer_ms = ctx.now;
    drop_ride_conversation_lines(s->talk);
    s->morale = apply_morale(s->morale, row.morale_yes, s->fund_on);
    const std::string summary = wallet_summary_text(paid.parts);
    std::string text;
    if (recruit) {
        const Soldier& cousin = add_cousin(*s, request.seed);
        ops_log_push(*s, format("[RECRUIT {}] +Soldier {} (their cousin, {} via {})", request.requester_name,
                                cousin.name, format_money(request.cost), summary));
        text = format("{}'s cousin {} joined the crew (CMB {} STL {} DRV {}, cut {}%) — paid {}.",
                      request.requester_name, cousin.name, cousin.cmb, cousin.stl, cousin.drv, cousin.cut, summary);
    } else {
        ops_log_push(*s, format("[REQUEST] Paid {} ({}) for {}: {}", format_money(request.cost), summary,
                                request.requester_name, row.summary));
        text = format("Paid {} ({}) for {}.", format_money(request.cost), summary, row.summary);
    }
    // Shows the morale after apply_morale beside the row's nominal change, so the two need not add
    // up if the change was limited.
    text += format(" Morale {} ({}).", s->morale, signed_text(row.morale_yes));
    log_fmt("vellmark: request {} answered yes: {}", row.name, text);
    finish_answer(ctx, state, *s, request, true, text);
    return {};
}

Status answer_request_no(const CallCtx& ctx, const SharedModState& state) {
    auto s = state.cell().borrow();
    if (!s->open_request)
        return nobody_asks(*s, ctx.now);
    const CrewRequest request = *s->open_request;
    const RequestKindRow& row = request_kind_row(request.kind);
    // Nothing is paid and no room is needed, so a no cannot fail once a request is open.
    s->open_request.reset();
    s->last_answer_ms = ctx.now;
    drop_ride_conversation_lines(s->talk);
    s->morale = apply_morale(s->morale, row.morale_no, s->fund_on);
    ops_log_push(*s, format("[REQUEST] Said no to {}: {} (morale {})", request.requester_name, row.summary, s->morale));
    const std::string text = format("Said no to {}. Morale {} ({}).", request.requester_name, s->morale,
                                    signed_text(row.morale_no));
    log_fmt("vellmark: request {} answered no: {}", row.name, text);
    finish_answer(ctx, state, *s, request, false, text);
    return {};
}

Status ask_driver_to_talk(const CallCtx& ctx, const SharedModState& state) {
    auto s = state.cell().borrow();
    const RideChat& chat = s->ride_chat;
    // Each closed gate returns success without a word. The window's end is exclusive, an ask still
    // pending blocks another, and a second press within 800 ms is ignored.
    if (chat.driver.empty() || ctx.now >= chat.window_end_ms || s->talks_left == 0 || s->talk.ask_pending ||
        elapsed(ctx.now, chat.last_ask_ms) < kAskDriverGapMs)
        return {};
    s->ride_chat.last_ask_ms = ctx.now;
    // Set here and not cleared here; while it stays set, further presses do nothing. The talks
    // left are not lowered here either.
    s->talk.ask_pending = true;
    log_fmt("vellmark: the boss asks the driver to talk ({} left this trip)", s->talks_left);
    // No request is involved; the call takes a kind, and Recruit merely fills the place.
    crew_event_line(ctx.context, ctx.now, *s, boss_event::kAskDriver, RequestKind::Recruit);
    return {};
}

} // namespace ormel
