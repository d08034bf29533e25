/*
 * Picks what the crew says and passes each line to say_crew_line, which speaks it or queues it.
 * Lines come from the fixed pools by hash draws on the clock, so no random state is kept. The
 * combat bark remembers the last head counts and the time of each kind of bark in TalkState, and
 * decides by comparing them with the current call. Lines spoken by a member go out with mode 0;
 * the two that a member says over the boss's ped carry mode 2 and keep the member's name.
 */
#include "vellmark/talk/crew_lines.h"

#include "ormel-rt/engine/engine_math.h"
#include "ormel-rt/text/format.h"
#include "ormel-rt/text/text.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "ormel/game/inventory/weapons.h"
#include "vellmark/core/draws.h"
#include "vellmark/core/mod_helpers.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/crew/model_sex.h"
#include "vellmark/talk/crew_speech.h"
#include "vellmark/vehicles/driver_personas.h"

namespace ormel {

namespace {

constexpr float kRaidNearM = 30.0f;
constexpr u64 kNameDraw = 0xD71E;

// Milliseconds since `at`; a time never set counts as long ago.
u64 since(u64 now, u64 at) {
    // Zero means never set, so the largest age is returned and passes any gap test.
    if (at == 0)
        return ~u64{0};
    // A stamp ahead of `now` counts as age 0 instead of wrapping round to a huge one, so it holds
    // a bark back.
    return now > at ? now - at : 0;
}

template <usize N>
std::string_view pick(const std::string_view (&pool)[N], u64 draw) {
    // Reduced by the pool's own size, so a pool can grow without touching its callers: draw 10 in
    // a pool of four takes index 2.
    return pool[draw % N];
}

std::optional<Handle> boss_handle() {
    std::optional<Ped> boss = player_ped();
    if (!boss)
        return std::nullopt;
    Result<Handle> h = script_handle(*boss);
    if (h.is_error())
        return std::nullopt;
    return h.value();
}

// Within `range` metres (3D) of `at`; an unreadable position is never near.
bool near(const Ped& ped, const Vec3& at, float range) {
    Result<Vec3> p = ped_position(ped);
    if (p.is_error())
        return false;
    // Both sides are squared, which saves the root; exactly `range` metres still counts as near.
    return math::distance_sq(p.value(), at) <= range * range;
}

// Out of clip rounds, or the game can't tell, while holding a real weapon.
bool needs_reload(const Handle& h) {
    std::optional<Ped> p = ped_from_handle(h);
    if (!p)
        return false;
    Result<HeldWeapon> held = ped_weapon(*p);
    if (held.is_error() || !held.value().armed)
        return false;
    std::optional<i32> rounds = ped_clip_rounds(*p, held.value().hash);
    return !rounds || *rounds < 1;
}

} // namespace

bool crew_combat_bark(ModCell& context, u64 now, TalkState& talk, bool speech, std::span<const CrewVoice> crew,
                      u64 enemies, bool fight_started, bool started_this_run) {
    const std::optional<u64> enemy_memo = talk.last_enemy_count;
    const std::optional<u64> crew_memo = talk.last_crew_count;
    const u64 n = crew.size();
    // The memos move on before the early returns. A call with speech off or no crew still renews
    // the baseline, so losses during it are not barked later, and neither is a loss that falls
    // inside the man-down gap.
    talk.last_enemy_count = enemies;
    talk.last_crew_count = n;
    if (n == 0 || !speech || !fight_started)
        return false;
    // Indexes the man-down, got-one and reloading pools directly, so each must keep at least three
    // lines; the contact pool has four and goes through pick.
    const u64 i = mix(now) % 3;
    // The stamps move only when the line was said or queued, so a refused bark uses up no gap and
    // can be tried again on the next run.
    auto bark = [&](const CrewVoice& who, std::string_view line, u8 priority, u64& stamp) {
        if (!say_crew_line(context, now, talk, speech, who.ped, who.name, line, {priority, 0}))
            return false;
        stamp = now;
        talk.bark_ms = now;
        return true;
    };
    // A loss goes first and ignores the gap shared by all barks: with a memo of 3, 2 crew left and
    // the last man-down 7000 ms ago, it is called even one second after another bark.
    if (crew_memo && n < *crew_memo && since(now, talk.man_down_bark_ms) >= kManDownGapMs)
        return bark(crew[mix(now ^ 1) % n], crew_lines::kManDown[i], 3, talk.man_down_bark_ms);
    // A fight that began this run, or one with no enemy memo yet, skips all the gaps below and
    // goes straight to the contact bark.
    if (!started_this_run && enemy_memo) {
        if (since(now, talk.bark_ms) < kAnyBarkGapMs)
            return false;
        // Contact needs both its gap and more enemies than before. With a memo of 4 and the last
        // contact 30000 ms ago, 6 enemies give a contact bark, while 3 try the got-one bark. At 0
        // enemies nobody calls a kill.
        if (since(now, talk.contact_bark_ms) < kContactGapMs || enemies <= *enemy_memo) {
            if (enemies > 0 && enemies < *enemy_memo && since(now, talk.got_one_bark_ms) >= kGotOneGapMs)
                return bark(crew[mix(now ^ 3) % n], crew_lines::kGotOne[i], 1, talk.got_one_bark_ms);
            if (since(now, talk.reloading_bark_ms) < kReloadingGapMs)
                return false;
            // The first member in crew order with an empty clip gets the bark; if that one is
            // refused, the others are not tried in this run.
            for (const CrewVoice& who : crew)
                if (needs_reload(who.ped))
                    return bark(who, crew_lines::kReloading[i], 1, talk.reloading_bark_ms);
            return false;
        }
    }
    // Speaker and line use different salts on the clock, so the choice of one does not fix the
    // other.
    return bark(crew[mix(now ^ 2) % n], pick(crew_lines::kContact, mix(now)), 2, talk.contact_bark_ms);
}

bool crew_job_report_line(ModCell& context, u64 now, TalkState& talk, bool speech, std::string_view name,
                          const JobReportResult& result) {
    const u64 d = mix(now ^ name.size());
    // The order matters: success hides any losses, and deaths outrank arrests. A failed job with 1
    // killed and 2 jailed draws from the killed pool.
    std::string_view line = !result.failed      ? pick(crew_lines::kJobDone, d)
                            : result.killed > 0 ? pick(crew_lines::kCrewKilled, d)
                            : result.jailed > 0 ? pick(crew_lines::kCrewJailed, d)
                                                : pick(crew_lines::kJobFailed, d);
    const std::optional<Handle> boss = boss_handle();
    if (!speech || !boss)
        return false;
    return say_crew_line(context, now, talk, speech, *boss, name, line, {2, 2});
}

std::string crew_report_text(const CrewReport& report) {
    using namespace crew_report;
    if (const Sending* r = std::get_if<Sending>(&report))
        return r->count == 1 ? format("Sending one of ours on a {}, boss.", to_ascii_lowercase(r->job))
                             : format("Sending {} of ours on a {}, boss.", r->count, to_ascii_lowercase(r->job));
    if (const CameThrough* r = std::get_if<CameThrough>(&report))
        return format("The {} came through, boss.", to_ascii_lowercase(r->job));
    if (const BadNews* r = std::get_if<BadNews>(&report)) {
        if (r->killed > 0)
            return format("Boss, can we talk? We lost {} on the {}.", r->killed, to_ascii_lowercase(r->job));
        if (!r->jailed.empty()) {
            const std::string_view jailed = r->jailed;
            // Keeps only the first name of the list: "Dre (2 days), Lalo (1 day)" gives "Dre".
            // Without a " (" the find answers npos and the whole text stays.
            return format("Boss, can we talk? {} got locked up.", jailed.substr(0, jailed.find(" (")));
        }
        return format("Boss, can we talk? The {} went bad.", to_ascii_lowercase(r->job));
    }
    // get_if: std::get would bring in the exception path the library has not got.
    const NewRecruit* r = std::get_if<NewRecruit>(&report);
    return format("Brought in someone new: {}.", r ? std::string_view(r->name) : std::string_view());
}

bool crew_status_report(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& speaker,
                        std::string_view name, const CrewReport& report) {
    // Indexed by the variant's alternative order, so a bad-news report, index 2, gets priority 3.
    // Reordering or adding an alternative in CrewReport needs the same change here.
    static constexpr u8 kPriority[] = {1, 2, 3, 1};
    return say_crew_line(context, now, talk, speech, speaker, name, crew_report_text(report),
                         {kPriority[report.index()], 0});
}

std::optional<Ped> find_crew_member_near(std::span<const std::pair<u32, Handle>> spawned, u32 soldier) {
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return std::nullopt;
    Result<Vec3> at = ped_position(*boss);
    if (at.is_error())
        return std::nullopt;
    // A matching id that is gone, dead or too far does not end the search, so a later entry with
    // the same id is still tried.
    for (const auto& [id, handle] : spawned) {
        if (id != soldier)
            continue;
        std::optional<Ped> p = ped_from_handle(handle);
        if (p && entity_alive(*p) && near(*p, at.value(), kReportNearM))
            return p;
    }
    return std::nullopt;
}

bool crew_follow_line(ModCell& context, u64 now, TalkState& talk, bool speech, const CrewVoice& first, u64 followers) {
    if (followers == 0)
        return false;
    return say_crew_line(context, now, talk, speech, first.ped, first.name, pick(crew_lines::kFollow, mix(now)), {2, 0});
}

bool say_line_by_speaker(ModCell& context, u64 now, TalkState& talk, bool speech, const std::optional<Handle>& speaker,
                         std::string_view name, std::string_view line, u8 priority) {
    if (!speaker)
        return false;
    return say_crew_line(context, now, talk, speech, *speaker, name, line, {priority, 0});
}

bool raid_end_lines(ModCell& context, u64 now, TalkState& talk, bool speech, std::span<const CrewVoice> crew,
                    const Vec3& boss, u8 outcome) {
    // The nearest-in-list pair by order, not by distance: the last one near calls the clear and
    // the first one says the closing words. With one member near, both are the same person.
    const CrewVoice* first_near = nullptr;
    const CrewVoice* last_near = nullptr;
    for (const CrewVoice& who : crew) {
        std::optional<Ped> p = ped_from_handle(who.ped);
        if (!p || !entity_alive(*p) || !near(*p, boss, kRaidNearM))
            continue;
        if (!first_near)
            first_near = &who;
        last_near = &who;
    }
    bool said = false;
    std::string_view line;
    if (outcome == raid_outcome::kWon) {
        if (last_near)
            said = say_crew_line(context, now, talk, speech, last_near->ped, last_near->name,
                                 pick(crew_lines::kRaidClear, mix(now)), {2, 0});
        line = pick(crew_lines::kRaidWon, mix(now ^ 1));
    } else if (outcome == raid_outcome::kLost) {
        line = pick(crew_lines::kRaidLost, mix(now ^ 1));
    } else {
        line = pick(crew_lines::kRaidNothing, mix(now ^ 1));
    }
    // The call stands before `|| said` on purpose of order: the other way round, a clear already
    // said would short-circuit and the closing line would be skipped.
    if (first_near)
        return say_crew_line(context, now, talk, speech, first_near->ped, first_near->name, line, {2, 0}) || said;
    // With nobody alive in range, the closing line goes over the boss under the first crew
    // member's name, or "Crew" for an empty crew.
    const std::optional<Handle> over = boss_handle();
    if (!over)
        return said;
    const std::string_view name = crew.empty() ? std::string_view("Crew") : crew.front().name;
    return say_crew_line(context, now, talk, speech, *over, name, line, {2, 2}) || said;
}

// The same driver and seed give the same name. A known persona's name wins, then the ped's sex
// picks the pool; a driver that is absent or can't be resolved gets a male name. Both pools hold
// ten names, which the `% 10` relies on: draw 27 takes index 7, "Roz" or "Mateo".
std::string speaker_display_name(const std::optional<Handle>& driver, u64 seed) {
    const u64 draw = mix(seed ^ kNameDraw);
    std::optional<Ped> ped = driver ? ped_from_handle(*driver) : std::nullopt;
    if (ped) {
        if (std::optional<u64> model = entity_model(*ped))
            if (const DriverPersona* p = persona_of_model(*model))
                return std::string(p->name);
        if (ped_is_female(*ped))
            return std::string(crew_lines::kFemaleNames[draw % 10]);
    }
    return std::string(crew_lines::kMaleNames[draw % 10]);
}

} // namespace ormel
