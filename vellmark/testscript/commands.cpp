/*
 * Runs the quicktest script's commands: each is a word in one table, tied to a small handler that
 * parses its arguments and calls the same services as the mod. find_command matches a line to its
 * row and checks the arguments the row requires, which is what lets handlers read a1 and a2
 * without testing them. Handlers work on the mod state through cell(), usually changing it under a
 * short borrow that ends before a service is given the cell. Unreadable arguments mostly become a
 * default or make the command do nothing, rather than an error.
 */
#include "vellmark/testscript/commands.h"

#include <string>
#include <vector>

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/poll.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/game/world/blips.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/game/inventory/weapons.h"
#include "ormel/game/world/world_queries.h"
#include "vellmark/controls/controls.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/core/saturating.h"
#include "vellmark/crew/criminal_status.h"
#include "vellmark/crew/crew_models.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/recruiting.h"
#include "vellmark/menus/menu_services.h"
#include "vellmark/mod/persistence.h"
#include "vellmark/money/safe_to_bank.h"
#include "vellmark/testscript/diagnostics.h"
#include "vellmark/testscript/number_forms.h"
#include "vellmark/vehicles/vehicle_services.h"

namespace ormel {

namespace {

// Many services below take this cell rather than a borrowed state, so a handler should let its own
// borrow end before calling them.
ModStateCell& cell(ScriptRun& run) { return run.state.cell(); }
u64 now(const ScriptRun& run) { return run.ctx.now; }

// A name typed into the file may be long; the fallen list keeps names of roster size.
constexpr usize kFallenNameMax = 64;
constexpr u32 kFallenJobs = 5;

constexpr u64 kDispatchTargets = 6; // the waypoint and the five districts
constexpr u64 kDefaultSquad = 2;

// heist_unlock lifts the safe, the rep and the crew to at least these values; it does not lower
// what is already higher.
constexpr u64 kUnlockSafe = 2'000'000;
constexpr u32 kUnlockRep = 3000;
constexpr usize kUnlockCrew = 30;

// Used by drv when the flags or the speed are left out or can't be read.
constexpr u32 kTestDriveFlags = 0x1840AB;
constexpr float kTestDriveSpeed = 22.0f;

constexpr u64 kPadHoldMs = 300;

// The names are indexed by the enum's number, so their order must follow RequestKind. A number
// past the table gives "Unknown" instead of reading beyond it.
std::string_view request_kind_name(RequestKind kind) {
    constexpr std::string_view kNames[kRequestKinds] = {"Recruit",    "Bail",          "Surgery",    "Funeral",
                                                        "Rent",       "Lawyer",        "GarageDebt", "TrackEntry",
                                                        "HarborSlip", "FamilyBusiness"};
    const u8 k = static_cast<u8>(kind);
    return k < kRequestKinds ? kNames[k] : "Unknown";
}

// Debug page rows.

template <u64 Row>
Status debug_action(ScriptRun& run, const ScriptLine&) {
    // The row is a template argument, so each debug row becomes a function of its own with the
    // signature the command table needs.
    return run_debug_action(run.ctx, cell(run), Row);
}

// Followers and backup.

Status backup(ScriptRun& run, const ScriptLine&) { return call_backup_with_retry(run.ctx, run.state, BackupTarget{}); }

Status sol(ScriptRun& run, const ScriptLine& line) {
    // An id that can't be parsed goes on as an empty optional; it is not refused here.
    return call_backup_with_retry(run.ctx, run.state, BackupTarget{parse_u32(*line.a1)});
}

Status dismiss(ScriptRun& run, const ScriptLine&) {
    // The soldiers are sent before the message is tried, so the error below means only that the
    // message failed, not that they stayed.
    const u64 sent = send_followers_home(run.ctx, cell(run), std::nullopt, false);
    if (!show_notification(format("Sent {} soldier(s) home.", sent)))
        return Error::not_in_game();
    return {};
}

Status fallen(ScriptRun& run, const ScriptLine& line) {
    // The cut respects character boundaries, so a long name does not end in half a UTF-8
    // character.
    add_fallen_veteran(*cell(run).borrow(), cut_at_char_boundary(*line.a1, kFallenNameMax), true, kFallenJobs);
    return {};
}

// Jobs and the organisation's numbers.

Status dispatch(ScriptRun& run, const ScriptLine& line) {
    {
        // The borrow ends with this block, before dispatch_squad works on the same state.
        // "dispatch 1 8 lead 4" stores kind 1, target 2 (8 modulo 6), a lead and a squad of 4.
        auto s = cell(run).borrow();
        const std::optional<u8> kind = parse_u8(*line.a1);
        // Only kinds 0 to 3 are taken; anything else becomes 0, while a target past the list wraps
        // round instead.
        s->dispatch_kind = kind && *kind < 4 ? *kind : 0;
        const std::optional<u64> target = parse_u64(*line.a2);
        s->dispatch_target = target ? static_cast<u8>(*target % kDispatchTargets) : 0;
        s->dispatch_lead = !line.rest.empty() && line.rest[0] == "lead";
        // Kept as typed, without the menu's range: the dispatch clamps what it uses.
        const std::optional<u64> squad = line.rest.size() > 1 ? parse_u64(line.rest[1]) : std::nullopt;
        s->squad_size = squad.value_or(kDefaultSquad);
    }
    dispatch_squad(run.ctx, run.state);
    return {};
}

Status rep(ScriptRun& run, const ScriptLine& line) {
    cell(run).borrow()->rep = parse_u32(*line.a1).value_or(0);
    return {};
}

Status align(ScriptRun& run, const ScriptLine& line) {
    const std::optional<i32> typed = parse_i32(*line.a1);
    // A word that isn't a number counts as 0, and a number past the limit is pulled back to it on
    // either side.
    const i32 value = !typed                      ? 0
                      : *typed < -kAlignmentLimit ? -kAlignmentLimit
                      : *typed > kAlignmentLimit  ? kAlignmentLimit
                                                  : *typed;
    i64 change = 0;
    {
        auto s = cell(run).borrow();
        // Taken before the old alignment is overwritten, and in 64 bits so the subtraction can't
        // overflow.
        change = i64{value} - s->alignment;
        s->alignment = value;
    }
    // The change is held to 200 either way while the new value goes out whole: a jump of 350 is
    // reported as 200.
    const i32 clamped_change = static_cast<i32>(change < -200 ? -200 : change > 200 ? 200 : change);
    sync_criminal_status(run.ctx.context, now(run), value, clamped_change);
    // Read back only for the log; an error here does not fail the command.
    Result<u8> tier = criminal_status_tier(run.ctx.context);
    if (tier.is_ok())
        log_fmt("vellmark: criminal status now Ok({})", tier.value());
    else
        log_fmt("vellmark: criminal status now Err({:?})", tier.error());
    return {};
}

Status wanted(ScriptRun&, const ScriptLine& line) {
    std::optional<Ped> boss = player_ped();
    if (!boss)
        return Error::not_in_game();
    // An unreadable level is passed on as 0.
    return set_wanted_level(*boss, parse_u32(*line.a1).value_or(0));
}

Status armory(ScriptRun& run, const ScriptLine& line) {
    const std::optional<u8> typed = parse_u8(*line.a1);
    // A number above the top tier is cut to it, but a word that doesn't parse gives tier 0.
    const u8 tier = typed ? std::min<u8>(*typed, kUpgradeMax) : 0;
    cell(run).borrow()->upgrades[0] = tier;
    const std::vector<WeaponEntry> weapons = list_weapons();
    // Low, middle and high combat values are sampled, to show in the log which weapon the tier
    // gives each.
    for (u8 combat : {u8{0}, u8{5}, u8{9}}) {
        const std::optional<u32> hash = crew_weapon_for_tier(combat, tier);
        const WeaponEntry* found = nullptr;
        // "None" in the log can mean two things: no weapon for the tier, or one whose hash is not
        // in the list. The pointer found here reaches into weapons, which outlives the loop.
        for (const WeaponEntry& w : weapons)
            if (hash && w.hash == *hash) {
                found = &w;
                break;
            }
        log_fmt("vellmark: armory {} combat {}: {}", *line.a1, combat,
                found ? format("Some({:?})", format("{}", *found)) : std::string("None"));
    }
    return {};
}

// High-risk ops.

Soldier unlock_recruit(u32 id, u64 now, u32 rep) {
    // Recruits made in the same step share the time, so the id is what sets their seeds apart. It
    // is widened before the shift so that its high bits are kept.
    const u64 seed = mix((u64{id} << 13) ^ now);
    const u64 model = kCrewModels[seed % 10];
    // The prospect is rolled with the sex of the chosen model, so the model has to be picked
    // first.
    const Prospect p = make_soldier_prospect(seed, rep, model, known_model_sex(model) == model_sex::kFemale);
    Soldier s;
    s.name = p.name;
    s.status = SoldierStatus::available();
    s.model = model;
    s.id = id;
    s.jobs = 1;
    s.elite = p.tier == prospect_tier::kElite;
    s.cmb = p.cmb;
    s.stl = p.stl;
    s.drv = p.drv;
    s.cut = p.cut;
    return s;
}

Status heist_unlock(ScriptRun& run, const ScriptLine&) {
    usize crew = 0;
    u64 safe = 0;
    {
        auto s = cell(run).borrow();
        s->heist.force_unlocked = true;
        // Safe and rep are raised before the filling, since each recruit is rolled with the raised
        // rep. A safe of 500000 becomes 2000000; one of 3000000 stays.
        s->safe = s->safe > kUnlockSafe ? s->safe : kUnlockSafe;
        s->rep = s->rep > kUnlockRep ? s->rep : kUnlockRep;
        // Ids are never reused, so the last id ends the filling.
        while (s->soldiers.size() < kUnlockCrew && crew_id_left(*s)) {
            // A crew of 12 gets 18 recruits and one of 30 or more gets none.
            const u32 id = take_crew_id(*s);
            s->soldiers.push_back(unlock_recruit(id, now(run), s->rep));
        }
        // Saved once, after the last change and while the state is still borrowed.
        save_mod_state(run.ctx, *s);
        crew = s->soldiers.size();
        safe = s->safe;
    }
    log_fmt("vellmark: heist_unlock done (crew={}, safe={})", crew, safe);
    return {};
}

Status heist_meet(ScriptRun& run, const ScriptLine& line) {
    // The argument is optional: everything but "jet", including nothing, means the yacht.
    const HighRiskOp op = line.a1 == "jet" ? HighRiskOp::MilitaryJet : HighRiskOp::Yacht;
    return call_manager_suv(run.ctx, cell(run), op);
}

Status heist_reply(ScriptRun& run, const ScriptLine& line) {
    (void)heist_briefing_step(run.ctx, cell(run), parse_u64(*line.a1).value_or(0));
    return {};
}

Status heist_own_yacht(ScriptRun& run, const ScriptLine&) {
    {
        // Accepted and owned are set together with the unlock, as if the operation had been gone
        // through, and saved. The borrow ends before the trip, which takes the cell itself.
        auto s = cell(run).borrow();
        s->heist.force_unlocked = true;
        s->heist.yacht_accepted = true;
        s->heist.yacht_owned = true;
        save_mod_state(run.ctx, *s);
    }
    return travel_to_yacht(run.ctx, cell(run));
}

Status heist_own_jet(ScriptRun& run, const ScriptLine&) {
    {
        // Follows heist_own_yacht step for step, with the delivery after the borrow.
        auto s = cell(run).borrow();
        s->heist.force_unlocked = true;
        s->heist.jet_accepted = true;
        s->heist.jet_owned = true;
        save_mod_state(run.ctx, *s);
    }
    return deliver_jet(run.ctx, cell(run));
}

// Crew requests, party, funerals and the family fund.

Status yes(ScriptRun& run, const ScriptLine&) { return answer_request_yes(run.ctx, run.state); }
Status no(ScriptRun& run, const ScriptLine&) { return answer_request_no(run.ctx, run.state); }
Status chat(ScriptRun& run, const ScriptLine&) { return ask_driver_to_talk(run.ctx, run.state); }

// Opens a crew request at once, asked by the driver of the first called vehicle. With no vehicle
// out it gets a fixed name and no ped; start_ride_conversation then says nothing, but the request
// is still stored.
Status favour(ScriptRun& run, const ScriptLine& line) {
    auto s = cell(run).borrow();
    std::string name = "Tito";
    std::optional<Handle> requester;
    std::optional<Handle> vehicle;
    u64 created = now(run);
    if (!s->vehicles.empty()) {
        const CalledVehicle& first = s->vehicles.front();
        requester = first.driver;
        // The vehicle's creation time is the seed for the driver's name, and is handed to the
        // conversation below so both use the same name.
        name = speaker_display_name(first.driver, first.created_at);
        vehicle = first.vehicle;
        created = first.created_at;
    }
    // Any request still open is thrown away before the new one is rolled.
    s->open_request.reset();
    CrewRequest request = roll_request(*s, name, requester, now(run), now(run));
    const std::optional<u64> kind = line.a1 ? parse_u64(*line.a1) : std::nullopt;
    // A typed kind replaces the rolled one, and the cost is worked out again because the rolled
    // cost belonged to the old kind. "favour 2" gives Surgery; a number past the last kind keeps
    // the roll.
    if (kind && *kind < kRequestKinds) {
        request.kind = static_cast<RequestKind>(*kind);
        request.cost = request_cost(request.kind, now(run)).cost;
    }
    // Must follow the override, so that the spoken price and kind match the stored request.
    const std::vector<std::string> pitch = request_pitch_text(request.cost, request.kind);
    start_ride_conversation(run.ctx, s->talk, s->speech, requester, vehicle, created, pitch);
    // The cast moves the request into the store, so it must not be read after this.
    store_request(*s, static_cast<CrewRequest&&>(request), 1);
    return {};
}

Status party(ScriptRun& run, const ScriptLine&) { return throw_crew_party(run.ctx, cell(run)); }

Status funeral(ScriptRun& run, const ScriptLine& line) {
    return hold_funeral(run.ctx, cell(run), parse_u64(*line.a1).value_or(0));
}

Status fund(ScriptRun& run, const ScriptLine&) { return toggle_family_fund(run.ctx, cell(run)); }

Status fundbill(ScriptRun& run, const ScriptLine&) {
    auto s = cell(run).borrow();
    // Only moves the next bill to the current game minute; nothing is charged here.
    s->fund_next_bill_min = s->game_minutes;
    return {};
}

Status collect(ScriptRun& run, const ScriptLine&) { return collect_safe_to_bank(run.ctx, cell(run)); }

Status morale(ScriptRun& run, const ScriptLine& line) {
    auto s = cell(run).borrow();
    // Without a number, or with one that can't be read, morale stays as it is and the command only
    // reports.
    if (line.a1)
        if (const std::optional<u8> typed = parse_u8(*line.a1))
            s->morale = std::min<u8>(*typed, kMoraleMax);
    const i32 m = std::min<u8>(s->morale, kMoraleMax);
    // Whole-number division drops the remainder towards zero: morale 73 gives +2, 45 gives 0 and
    // 38 gives -1.
    const i32 odds = (m - 50) / 10;
    // Morale 40 gives 20 / 4 = 5 percent. From 57 up the division already yields 0, although the
    // formula starts below 60.
    const i32 walk_off = (m < 60 ? 60 - m : 0) / 4;
    const std::string open = s->open_request
                                 ? format("Some(({}, {}, {:?}))", s->open_request->cost,
                                          request_kind_name(s->open_request->kind), s->open_request->requester_name)
                                 : std::string("None");
    log_fmt("vellmark: morale {} odds {:+} walk-off {}% favour {} prompt_up {} safe {} crew {}", m, odds, walk_off, open,
            s->request_prompt_up, s->safe, s->soldiers.size());
    return {};
}

// Gang vehicles and rides.

Status call(ScriptRun& run, const ScriptLine& line) {
    const std::optional<u64> kind = parse_u64(*line.a1);
    // An unreadable kind ends the command quietly, without an error.
    if (!kind)
        return {};
    return call_gang_vehicle(run.ctx, cell(run), *kind);
}

Status ride(ScriptRun& run, const ScriptLine&) { return ride_to_waypoint(run.ctx, cell(run)); }
Status skip(ScriptRun& run, const ScriptLine&) { return skip_the_trip(run.ctx, cell(run)); }
Status wheel(ScriptRun& run, const ScriptLine&) { return take_the_wheel(run.ctx, cell(run)); }

Status board(ScriptRun& run, const ScriptLine&) {
    // The mark is copied within this one statement, so no borrow is held when
    // board_waiting_vehicle gets the cell.
    const std::optional<Handle> mark = cell(run).borrow_shared()->vehicle_mark;
    log_fmt("vellmark: quicktest board near={}", optional_handle_debug(mark));
    if (mark)
        board_waiting_vehicle(run.ctx, cell(run), *mark);
    return {};
}

Status tune(ScriptRun& run, const ScriptLine& line) {
    // Only the exact word "1" turns tuning on; any other word turns it off.
    cell(run).borrow()->garage_tune = *line.a1 == "1";
    return {};
}

// The row asks for one argument because "off" stands alone. This check demands the second for all
// other forms, so drv may read a2 without testing it.
bool drv_matches(const ScriptLine& line) { return *line.a1 == "off" || line.a2.has_value(); }

Status drv(ScriptRun& run, const ScriptLine& line) {
    if (*line.a1 == "off") {
        set_test_drive(false);
        return {};
    }
    const std::optional<float> x = parse_f32(*line.a1);
    const std::optional<float> y = parse_f32(*line.a2);
    if (!x || !y)
        return {};
    // The flags are read as hexadecimal, unlike the speed after them. Each falls back to its own
    // default.
    const std::optional<u32> flags = line.rest.empty() ? std::nullopt : parse_hex_u32(line.rest[0]);
    const std::optional<float> speed = line.rest.size() > 1 ? parse_f32(line.rest[1]) : std::nullopt;
    debug_test_drive(run.ctx, *cell(run).borrow_shared(), *x, *y, flags.value_or(kTestDriveFlags),
                     speed.value_or(kTestDriveSpeed));
    return {};
}

Status wp(ScriptRun&, const ScriptLine& line) {
    const std::optional<float> x = parse_f32(*line.a1);
    const std::optional<float> y = parse_f32(*line.a2);
    if (!x || !y)
        return {};
    const Status set = set_waypoint(Vec3{*x, *y, 0}, 0);
    // "None" in this log line means no error. A failed waypoint is only logged and the command
    // still succeeds.
    log_fmt("vellmark: waypoint set to ({:.0}, {:.0}): {}", *x, *y,
            set.is_ok() ? std::string("None") : format("Some({:?})", set.error()));
    return {};
}

// Controls.

PromptStyleSetting prompt_style_word(std::string_view word) {
    if (word == "kb" || word == "keyboard")
        return PromptStyleSetting::Keyboard;
    if (word == "ps" || word == "playstation")
        return PromptStyleSetting::PlayStation;
    if (word == "xbox")
        return PromptStyleSetting::Xbox;
    return PromptStyleSetting::Auto;
}

Status promptstyle(ScriptRun& run, const ScriptLine& line) {
    const PromptStyleSetting setting = prompt_style_word(*line.a1);
    PromptStyle resolved = PromptStyle::Keyboard;
    PadChord chord = PadChord::LbUp;
    std::optional<std::string> menu_key;
    {
        auto s = cell(run).borrow();
        s->prompt_style = setting;
        // resolve_prompt_style is given only the context, so the new setting has to be handed over
        // before it is called.
        set_prompt_style_setting(setting);
        resolved = resolve_prompt_style(run.ctx);
        s->prompt_style_resolved = resolved;
        // Chord and key are copied out for the log, which is written after the borrow has ended.
        chord = s->pad_menu_chord;
        menu_key = s->menu_key;
        save_mod_state(run.ctx, *s);
    }
    log_fmt("vellmark: promptstyle -> {} (resolved {}): ride_hint={:?}, bail_hint={:?}, pad_chord={:?}, keys_desc={:?}",
            display_prompt_style_setting(setting), display_prompt_style(resolved),
            ride_prompt_text(resolved, VehicleClass::Helicopter), parachute_prompt_text(resolved),
            pad_chord_text(chord, resolved), controls_help_text(resolved, menu_key, chord));
    return {};
}

PadChord pad_chord_word(std::string_view word) {
    if (word == "rb_up")
        return PadChord::RbUp;
    if (word == "lb_rb")
        return PadChord::LbRb;
    if (word == "off")
        return PadChord::Off;
    return PadChord::LbUp; // "lb_up" and every other word
}

Status padchord(ScriptRun& run, const ScriptLine& line) {
    const PadChord chord = pad_chord_word(*line.a1);
    PromptStyle resolved = PromptStyle::Keyboard;
    {
        auto s = cell(run).borrow();
        s->pad_menu_chord = chord;
        // The style is resolved again because the chord's text in the log depends on it.
        resolved = resolve_prompt_style(run.ctx);
        s->prompt_style_resolved = resolved;
        save_mod_state(run.ctx, *s);
    }
    log_fmt("vellmark: padchord -> {} ({})", display_pad_chord(chord), pad_chord_text(chord, resolved));
    return {};
}

Status pad(ScriptRun& run, const ScriptLine& line) {
    const u16 buttons = parse_hex_u16(*line.a1).value_or(0);
    // With now at 20000, a hold of 500 keeps the buttons down until 20500. The addition saturates,
    // so a huge hold stays at the largest time instead of wrapping into the past.
    const u64 hold = line.a2 ? parse_u64(*line.a2).value_or(kPadHoldMs) : kPadHoldMs;
    // No buttons releases at once.
    set_simulated_pad_buttons(buttons, buttons != 0 ? sat_add<u64>(now(run), hold) : 0);
    return {};
}

// Diagnostics; three of them need the boss and end the whole run without him.

Status needs_boss_or_ends(ScriptRun& run) {
    // Reports the missing boss through end_run and not through the status, so the run stops
    // without an error.
    if (!player_ped())
        run.end_run = true;
    return {};
}

Status diagnostic(ScriptRun& run, const ScriptLine& line) { return diagnostic_command(run, line); }
Status crew_dump(ScriptRun& run, const ScriptLine& line) { return crew_dump_command(run, line); }
Status crew_test(ScriptRun& run, const ScriptLine& line) { return crew_test_command(run, line); }

Status diagnostic_with_boss(ScriptRun& run, const ScriptLine& line) {
    (void)needs_boss_or_ends(run);
    return run.end_run ? Status{} : diagnostic_command(run, line);
}

Status crew_test_with_boss(ScriptRun& run, const ScriptLine& line) {
    (void)needs_boss_or_ends(run);
    return run.end_run ? Status{} : crew_test_command(run, line);
}

// The number is how many arguments find_command insists on, and it must cover every argument the
// handler reads unchecked. An optional last entry is a further test on the line. Names must stay
// unique, since a second row with the same name would not be reached.
constexpr CommandRow kCommands[] = {
    {"own", 0, debug_action<debug_row::kOwnEveryVehicle>},
    {"cash", 0, debug_action<debug_row::kCashToSafe>},
    {"models", 0, debug_action<debug_row::kCheckGarageModels>},
    {"soldiers", 0, debug_action<debug_row::kFourSoldiers>},
    {"check", 0, debug_action<debug_row::kCheckCalledVehicle>},
    {"finish", 0, debug_action<debug_row::kFinishJobs>},
    {"resetinv", 0, debug_action<debug_row::kResetInvestments>},
    {"backup", 0, backup},
    {"sol", 1, sol},
    {"dismiss", 0, dismiss},
    {"fallen", 1, fallen},
    {"dispatch", 2, dispatch},
    {"rep", 1, rep},
    {"align", 1, align},
    {"wanted", 1, wanted},
    {"armory", 1, armory},
    {"heist_unlock", 0, heist_unlock},
    {"heist_meet", 0, heist_meet},
    {"heist_reply", 1, heist_reply},
    {"heist_own_yacht", 0, heist_own_yacht},
    {"heist_own_jet", 0, heist_own_jet},
    {"yes", 0, yes},
    {"no", 0, no},
    {"chat", 0, chat},
    {"favour", 0, favour},
    {"party", 0, party},
    {"funeral", 1, funeral},
    {"fund", 0, fund},
    {"fundbill", 0, fundbill},
    {"collect", 0, collect},
    {"morale", 0, morale},
    {"call", 1, call},
    {"ride", 0, ride},
    {"skip", 0, skip},
    {"wheel", 0, wheel},
    {"board", 0, board},
    {"tune", 1, tune},
    {"drv", 1, drv, drv_matches},
    {"wp", 2, wp},
    {"promptstyle", 1, promptstyle},
    {"padchord", 1, padchord},
    {"helicam", 0, diagnostic},
    {"pad", 1, pad},
    {"probe", 0, crew_dump},
    {"crew", 0, crew_dump},
    {"speech", 0, crew_dump},
    {"roster", 0, diagnostic},
    {"weapons", 0, diagnostic_with_boss},
    {"catalog", 0, diagnostic},
    {"node", 0, diagnostic},
    {"seats", 0, diagnostic},
    {"slots", 0, diagnostic},
    {"money", 0, diagnostic},
    {"vpos", 0, diagnostic},
    {"dstate", 0, diagnostic},
    {"padread", 0, diagnostic},
    {"heist_status", 0, diagnostic},
    {"roofscan", 0, diagnostic},
    {"bank", 1, diagnostic},
    {"ftask", 1, crew_test},
    {"chutes", 0, crew_test_with_boss},
    {"jack", 0, crew_test_with_boss},
    {"bail", 0, crew_test},
    {"test_suv_board", 0, crew_test},
    {"test_2seat_board", 0, crew_test},
    {"prep_seasparrow_foot", 0, crew_test},
    {"check_seasparrow_seats", 0, crew_test},
    {"test_v058", 0, crew_test},
};

} // namespace

std::span<const CommandRow> quicktest_commands() { return kCommands; }

const CommandRow* find_command(const ScriptLine& line) {
    for (const CommandRow& row : kCommands) {
        if (row.name != line.command)
            continue;
        // Only the first two arguments can be required. "wp 100" finds no row, and the caller gets
        // the same null as for an unknown word.
        if ((row.required >= 1 && !line.a1) || (row.required >= 2 && !line.a2))
            return nullptr;
        if (row.matches && !row.matches(line))
            return nullptr;
        // The table is static, so the pointer stays valid for as long as the program runs.
        return &row;
    }
    return nullptr;
}

} // namespace ormel
