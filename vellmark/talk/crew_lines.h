// What the crew says: combat barks in a led fight, the job reports and status lines,
// the follow line, the end of a led raid, and the names speakers go by.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "vellmark/state/talk_state.h"

namespace ormel {

// A crew member who may speak: his name and his ped.
struct CrewVoice {
    std::string_view name;
    Handle ped;
};

// The crew's line pools, in their draw order.
namespace crew_lines {
inline constexpr std::string_view kReloading[] = {"Reloading!", "Cover me, reloading!", "Changing mags!"};
inline constexpr std::string_view kGotOne[] = {"Got one!", "He's down!", "One less!"};
inline constexpr std::string_view kContact[] = {"Contact!", "Here they come!", "Hostiles!", "They're shooting!"};
inline constexpr std::string_view kManDown[] = {"Man down!", "We lost one!", "They got one of ours!"};
inline constexpr std::string_view kJobDone[] = {"Job's done, boss. Clean.", "We got it, boss. Money's coming.",
                                                "All done. Nobody followed us.", "Easy work, boss."};
inline constexpr std::string_view kJobFailed[] = {"It went bad, boss. We pulled out.", "Cops were all over it, boss.",
                                                  "We came back empty, boss."};
inline constexpr std::string_view kCrewJailed[] = {"Some of ours got pinched, boss.",
                                                   "Cops grabbed a couple of ours, boss."};
inline constexpr std::string_view kCrewKilled[] = {"We lost people out there, boss.",
                                                   "Bad day, boss. Not all of us made it."};
inline constexpr std::string_view kFollow[] = {"Right behind you, boss.", "Say the word, boss.", "We're with you."};
inline constexpr std::string_view kRaidClear[] = {"Clear!", "All clear!", "Area's clear, boss!"};
inline constexpr std::string_view kRaidWon[] = {"Good work, boss. Place is ours.", "That's how it's done.",
                                                "Nobody left standing, boss."};
inline constexpr std::string_view kRaidLost[] = {"We gotta go, boss!", "Pull back! Pull back!",
                                                 "This is bad, boss. Move!"};
inline constexpr std::string_view kRaidNothing[] = {"Nothing's happening, boss. We're out.", "Waste of a day, boss."};
inline constexpr std::string_view kMaleNames[] = {"Manny",  "Dre",  "Lalo",  "Benny",  "Tito",
                                                  "Junior", "Nico", "Mateo", "Carlos", "Hector"};
inline constexpr std::string_view kFemaleNames[] = {"Elena", "Sofia", "Camila", "Valentina", "Carmen",
                                                    "Maya",  "Kiki",  "Roz",    "Luciana",   "Nadia"};
} // namespace crew_lines

inline constexpr u64 kManDownGapMs = 6000;
inline constexpr u64 kAnyBarkGapMs = 3500;
inline constexpr u64 kContactGapMs = 25000;
inline constexpr u64 kGotOneGapMs = 9000;
inline constexpr u64 kReloadingGapMs = 14000;
// A job's crew member reports in person from this close, else over the boss.
inline constexpr float kReportNearM = 20.0f;

// A bark in a led fight, at most one a run. `enemies` are the enemies still alive.
bool crew_combat_bark(ModCell& context, u64 now, TalkState& talk, bool speech, std::span<const CrewVoice> crew,
                      u64 enemies, bool fight_started, bool started_this_run);

struct JobReportResult {
    bool failed = false;
    u32 jailed = 0;
    u32 killed = 0;
};

// The crew member's report of a finished job, said over the boss under his name.
bool crew_job_report_line(ModCell& context, u64 now, TalkState& talk, bool speech, std::string_view name,
                          const JobReportResult& result);

namespace crew_report {
struct Sending {
    u64 count = 0;
    std::string job;
};
struct CameThrough {
    std::string job;
};
struct BadNews {
    std::string job;
    u32 killed = 0;
    std::string jailed; // the jailed list's text, empty for none
};
struct NewRecruit {
    std::string name;
};
} // namespace crew_report

using CrewReport =
    std::variant<crew_report::Sending, crew_report::CameThrough, crew_report::BadNews, crew_report::NewRecruit>;

// The report's text and its first event byte.
std::string crew_report_text(const CrewReport& report);

// A crew member near the boss tells the report himself.
bool crew_status_report(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& speaker,
                        std::string_view name, const CrewReport& report);

// The spawned crew member of that soldier id, alive and within 20 m of the boss.
std::optional<Ped> find_crew_member_near(std::span<const std::pair<u32, Handle>> spawned, u32 soldier);

// The first follower answers the boss's call.
bool crew_follow_line(ModCell& context, u64 now, TalkState& talk, bool speech, const CrewVoice& first, u64 followers);

// The line by the speaker when there is one.
bool say_line_by_speaker(ModCell& context, u64 now, TalkState& talk, bool speech, const std::optional<Handle>& speaker,
                         std::string_view name, std::string_view line, u8 priority);

namespace raid_outcome {
inline constexpr u8 kWon = 0;
inline constexpr u8 kLost = 1;
inline constexpr u8 kNothing = 2;
} // namespace raid_outcome

// The crew's last words on a led raid; true when a line was said.
bool raid_end_lines(ModCell& context, u64 now, TalkState& talk, bool speech, std::span<const CrewVoice> crew,
                    const Vec3& boss, u8 outcome);

} // namespace ormel
