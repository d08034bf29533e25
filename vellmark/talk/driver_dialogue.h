// The drivers and pilots of called gang vehicles talk: greetings by vehicle class, the
// ride's start and arrival, complaints while the boss is wanted, and idle chat from
// the conversation table, one line every 5500 ms while the driver stays near.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "vellmark/state/talk_state.h"
#include "vellmark/vehicles/garage_classes.h"

namespace ormel {

inline constexpr u64 kRideLineGapMs = 5500;
inline constexpr u64 kIdleChatFirstMs = 14000;
inline constexpr u64 kIdleChatGapMs = 28000;
inline constexpr u64 kIdleChatSpreadMs = 20000;

// What the ride machine knows of a ride when the driver is asked to talk.
struct RideContext {
    u64 crew_count = 0;
    u8 persona_role = 0xFF; // DriverRole; another value for a driver without a persona
    VehicleClass vehicle_class = VehicleClass::Car;
    bool yacht_by_speedboat = false;
    bool yacht_by_sea_helicopter = false;
    bool jet_owned = false;
};

namespace driver_lines {
inline constexpr std::string_view kGreetingCar[] = {"Hey boss, where to?", "Ready when you are.",
                                                    "Car's warm. Hop in, boss.", "Your ride, boss. Where we headed?",
                                                    "Tank's full. Say the word."};
inline constexpr std::string_view kGreetingHelicopter[] = {
    "Hey boss, where to?", "Ready when you are.", "Rotors are turning. Climb in.", "Clear skies, boss. Where to?"};
inline constexpr std::string_view kGreetingBoat[] = {"Hey boss, where to?", "Ready when you are.",
                                                     "Water's calm. Climb aboard."};
inline constexpr std::string_view kRideStart[] = {"Got it. Heading there now.", "Sit back, boss. I know the way.",
                                                  "On our way."};
inline constexpr std::string_view kArrived[] = {"Here we are, boss.", "This is the spot.", "End of the line, boss."};
inline constexpr std::string_view kDeliveryPlane[] = {"Your ride's here, boss.", "Pulled up for you, boss.",
                                                      "Made it. Traffic was hell."};
inline constexpr std::string_view kDeliveryHelicopter[] = {"Bird's down, boss.", "Landed. She's ready when you are."};
inline constexpr std::string_view kDeliveryBoat[] = {"Boat's here, boss.", "Pulled in close for you."};
inline constexpr std::string_view kWanted[] = {"Boss, it's getting hot here!", "Cops all over, boss. Hurry it up!",
                                               "I don't like this, boss!"};
inline constexpr std::string_view kLeaving[] = {"I'm out, boss! Call me when it's calm!", "Too hot! I'm gone, boss!",
                                                "Sorry boss, can't stay!"};
inline constexpr std::string_view kPulledUp = "Pulled up for you, boss.";
} // namespace driver_lines

bool driver_greeting_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver,
                          VehicleClass vehicle_class, u64 seed);
bool driver_ride_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver, u64 seed,
                      bool arrived);
bool arrival_line_by_class(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver,
                           VehicleClass vehicle_class, u64 seed);
// The managers' SUV: the line and a 4500 ms subtitle with the speaker's name.
bool arrival_line_with_subtitle(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& speaker,
                                u64 seed);
bool wanted_complaint_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver, u64 seed,
                           bool leaving);

// Whether conversation `id` fits the ride and the last job.
bool conversation_allowed(u16 id, const RideContext& ride, u8 last_job, u32 last_job_killed);
// The row filter: a fitting row not in the history, or any fitting row once every one
// has been had, drawn with `draw`.
std::optional<u16> pick_talk_line(const TalkState& talk, const RideContext& ride, u64 draw);

bool idle_chat_due(const TalkState& talk, u64 seed, u64 ride_start, u64 now);

// A ride-chat line said at once over the driver.
bool say_ride_chat_now(ModCell& context, u64 now, TalkState& talk, const Handle& driver, std::string_view name,
                       std::string_view text);
// The first line of an asked-for conversation, through the crew speech queue.
bool say_first_line(ModCell& context, u64 now, TalkState& talk, const Handle& driver, std::string_view name,
                    std::string_view text, const std::optional<Handle>& vehicle);

// Plays the next due ride line; true when one was played or one waits.
bool pump_ride_dialogue(ModCell& context, u64 now, TalkState& talk, const std::optional<Handle>& driver,
                        const std::optional<Handle>& vehicle, u64 seed);

// One ride-chat step while the boss rides.
void ask_the_driver(ModCell& context, u64 now, TalkState& talk, bool speech, const std::optional<Handle>& driver,
                    const std::optional<Handle>& vehicle, u64 seed, u64 ride_start, const RideContext& ride);

// start_ride_conversation, the lines said as one ride conversation, is a crew service
// (crew_services.h).

// The ask-the-driver and chat lines go, the conversation lines stay (the other way is
// drop_ride_conversation_lines, a crew service).
void drop_ask_driver_lines(TalkState& talk);

} // namespace ormel
