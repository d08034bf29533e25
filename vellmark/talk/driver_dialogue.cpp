/*
 * Gives the drivers of called vehicles their voice. Single lines are drawn from a fixed pool and
 * handed straight to the crew speech; a conversation sends its first line out and leaves the
 * others in the ride queue with a due time. ask_the_driver is the repeated step: it lets
 * pump_ride_dialogue work the queue first and starts a new conversation only when nothing waits.
 * They share TalkState, which remembers the ride's driver and vehicle, the last chat time, a
 * pending ask and the rows already had.
 */
#include "vellmark/talk/driver_dialogue.h"

#include "ormel-rt/host/log.h"
#include "ormel/game/entities/handles.h"
#include "ormel/game/world/screen_text.h"
#include "ormel/speech/say.h"
#include "vellmark/core/draws.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/talk/crew_speech.h"
#include "vellmark/talk/driver_conversations.h"

namespace ormel {

namespace {

constexpr u32 kPulledUpSubtitleMs = 4500;
constexpr u64 kBigCrew = 16;
constexpr u64 kSmallCrew = 6;

// N comes from the array itself, so the remainder is a valid index whatever the draw. With the
// five car greetings a draw of 13 gives index 3, the fourth line.
template <usize N>
std::string_view pick(const std::string_view (&pool)[N], u64 draw) {
    return pool[draw % N];
}

bool driver_says(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver, u64 seed,
                 std::string_view line, u8 priority) {
    return say_crew_line(context, now, talk, speech, driver, speaker_display_name(driver, seed), line, {priority, 0});
}

// Seaplanes get the boat pools and boat topics; a Plane does not count here.
bool boat_like(VehicleClass c) { return c == VehicleClass::Boat || c == VehicleClass::Seaplane; }

// Further lines of a conversation, due 5500 ms apart after the first.
void queue_rest(TalkState& talk, u64 now, std::span<const std::string_view> rest, u8 kind) {
    // k is 0 for the conversation's second line, hence k + 1. With now at 100000 three further
    // lines fall due at 105500, 111000 and 116500.
    for (usize k = 0; k < rest.size(); ++k)
        talk.ride_queue.push_back({std::string(rest[k]), now + kRideLineGapMs * (k + 1), kind});
}

} // namespace

bool driver_greeting_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver,
                          VehicleClass vehicle_class, u64 seed) {
    using namespace driver_lines;
    const u64 d = mix(now ^ seed);
    const std::string_view line = vehicle_class == VehicleClass::Helicopter ? pick(kGreetingHelicopter, d)
                                  : boat_like(vehicle_class)                ? pick(kGreetingBoat, d)
                                                                            : pick(kGreetingCar, d);
    return driver_says(context, now, talk, speech, driver, seed, line, 2);
}

bool driver_ride_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver, u64 seed,
                      bool arrived) {
    using namespace driver_lines;
    const u64 d = mix(now ^ seed);
    return driver_says(context, now, talk, speech, driver, seed, arrived ? pick(kArrived, d) : pick(kRideStart, d), 2);
}

bool arrival_line_by_class(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver,
                           VehicleClass vehicle_class, u64 seed) {
    using namespace driver_lines;
    const u64 d = mix(now ^ seed);
    // Stays as it is for a car and for every class not tested below.
    std::string_view line = kPulledUp;
    if (vehicle_class == VehicleClass::Plane)
        line = pick(kDeliveryPlane, d);
    else if (vehicle_class == VehicleClass::Helicopter)
        line = pick(kDeliveryHelicopter, d);
    else if (boat_like(vehicle_class))
        line = pick(kDeliveryBoat, d);
    return driver_says(context, now, talk, speech, driver, seed, line, 3);
}

bool arrival_line_with_subtitle(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& speaker,
                                u64 seed) {
    const std::string name = speaker_display_name(speaker, seed);
    const bool said = say_crew_line(context, now, talk, speech, speaker, name, driver_lines::kPulledUp, {3, 0});
    // The subtitle depends on the speech setting alone, so it is shown even when the voice line
    // was refused; the return value tells of the voice line only.
    if (speech)
        (void)show_subtitle(format("{}: {}", name, driver_lines::kPulledUp), kPulledUpSubtitleMs);
    return said;
}

bool wanted_complaint_line(ModCell& context, u64 now, TalkState& talk, bool speech, const Handle& driver, u64 seed,
                           bool leaving) {
    using namespace driver_lines;
    const u64 d = mix(now ^ seed);
    return driver_says(context, now, talk, speech, driver, seed, leaving ? pick(kLeaving, d) : pick(kWanted, d), 3);
}

bool conversation_allowed(u16 id, const RideContext& ride, u8 last_job, u32 last_job_killed) {
    // Must come before the table is indexed.
    if (id >= kDriverConversationCount)
        return false;
    const u8 topic = kDriverConversations[id].topic;
    // In the persona rows the topic holds a role number, so it is compared with the role directly
    // and the ride itself plays no part.
    if (id >= kFirstPersonaConversation)
        return ride.persona_role == topic;
    const VehicleClass c = ride.vehicle_class;
    switch (topic) {
    case talk_topic::kAny: return true;
    case talk_topic::kCar: return c == VehicleClass::Car;
    case talk_topic::kHelicopter: return c == VehicleClass::Helicopter;
    case talk_topic::kBoat: return boat_like(c);
    // Crews of 6 to 15 are neither big nor small and get neither topic.
    case talk_topic::kBigCrew: return ride.crew_count >= kBigCrew;
    case talk_topic::kSmallCrew: return ride.crew_count < kSmallCrew;
    case talk_topic::kLastJobGood: return last_job == last_job_result::kWon;
    // A job lost without a death fits neither the good nor the bad topic.
    case talk_topic::kLastJobBad: return last_job == last_job_result::kLost && last_job_killed > 0;
    case talk_topic::kYachtByBoat: return boat_like(c) && ride.yacht_by_speedboat;
    case talk_topic::kYachtByAir: return c == VehicleClass::Helicopter && ride.yacht_by_sea_helicopter;
    case talk_topic::kJet: return c == VehicleClass::Helicopter && ride.jet_owned;
    default: return false;
    }
}

// Collects the fitting ids twice, all of them and those not in the history, then takes the draw
// modulo the list used. Three fresh ids and a draw of 7 give the second one. Both arrays have room
// for the whole table, and the count checks also keep the modulo from dividing by zero.
std::optional<u16> pick_talk_line(const TalkState& talk, const RideContext& ride, u64 draw) {
    u16 fresh[kDriverConversationCount];
    u16 all[kDriverConversationCount];
    usize fresh_count = 0, all_count = 0;
    for (u16 id = 0; id < kDriverConversationCount; ++id) {
        if (!conversation_allowed(id, ride, talk.last_job, talk.last_job_losses))
            continue;
        all[all_count++] = id;
        bool had = false;
        for (u16 h : talk.conversation_history)
            had = had || h == id;
        if (!had)
            fresh[fresh_count++] = id;
    }
    if (fresh_count > 0)
        return fresh[draw % fresh_count];
    if (all_count > 0)
        return all[draw % all_count];
    return std::nullopt;
}

bool idle_chat_due(const TalkState& talk, u64 seed, u64 ride_start, u64 now) {
    // Even a pending ask waits for the running conversation; its flag stays set until a later step
    // takes it.
    if (!talk.ride_queue.empty())
        return false;
    if (talk.ask_pending)
        return true;
    // The times are unsigned, so the order is checked before the subtraction, which would
    // otherwise wrap to a huge age.
    if (now < ride_start || now - ride_start < kIdleChatFirstMs)
        return false;
    // No chat yet, or the last one belongs to an earlier ride: the first chat of this ride needs
    // only the opening wait.
    if (talk.idle_chat_ms == 0 || talk.idle_chat_ms < ride_start)
        return true;
    // The gap is 28000 to 47999 ms. It hangs on the seed and the last chat time, so it stays the
    // same from step to step instead of being drawn anew. A remainder of 5000 after a chat at
    // 100000 makes the next one due at 133000.
    const u64 gap = kIdleChatGapMs + mix(seed ^ talk.idle_chat_ms) % kIdleChatSpreadMs;
    return now >= talk.idle_chat_ms && now - talk.idle_chat_ms >= gap;
}

bool say_ride_chat_now(ModCell& context, u64 now, TalkState& talk, const Handle& driver, std::string_view name,
                       std::string_view text) {
    // Starts as an error, so a driver whose ped can't be found takes the same refused path as a
    // line the framework turns down.
    Status said = Error::entity_gone(0);
    if (std::optional<Ped> ped = ped_from_handle(driver)) {
        SayOptions o;
        o.speaker = std::string(name);
        o.style = std::string(kCrewStyle);
        said = say_line(*context.borrow(), now, *ped, text, o);
    }
    if (said.is_error()) {
        // The counter stops at its largest value instead of wrapping to 0.
        talk.refused = talk.refused == ~u32{0} ? talk.refused : talk.refused + 1;
        log_fmt("vellmark: speech [{}] {} refused: {:?}", name, text, said.error());
        return false;
    }
    talk.spoken = talk.spoken == ~u32{0} ? talk.spoken : talk.spoken + 1;
    log_fmt("vellmark: speech [{}] {} (ride chat)", name, text);
    return true;
}

bool say_first_line(ModCell& context, u64 now, TalkState& talk, const Handle& driver, std::string_view name,
                    std::string_view text, const std::optional<Handle>& vehicle) {
    // The line kind doubles as the priority byte of the speech event.
    return queue_long_line(context, now, talk, true, driver, name, text, {ride_line_kind::kAskDriver, 0}, false, vehicle,
                           true);
}

bool pump_ride_dialogue(ModCell& context, u64 now, TalkState& talk, const std::optional<Handle>& driver_override,
                        const std::optional<Handle>& vehicle_override, u64 seed) {
    if (talk.ride_queue.empty())
        return false;
    // Driver and vehicle fall back separately, so a given driver can be paired with the remembered
    // vehicle.
    const std::optional<Handle> driver = driver_override ? driver_override : talk.ride_driver;
    const std::optional<Handle> vehicle = vehicle_override ? vehicle_override : talk.ride_vehicle;
    if (!driver) {
        talk.ride_queue.clear();
        return false;
    }
    if (!speaker_in_range(*driver, vehicle, true, kCrewSpeechRange)) {
        log_line("vellmark: dropped queued driver ride dialogue (driver removed or > 30 m away)");
        drop_lines_of_speaker(talk, *driver);
        // The lines were his even when he is not the remembered ride driver.
        talk.ride_queue.clear();
        return false;
    }
    // True although nothing was said: it tells ask_the_driver that a conversation is still
    // running.
    if (now < talk.ride_queue.front().due_ms)
        return true;
    // Taken out of the queue before it is spoken, because queue_long_line may drop this speaker's
    // lines and clear the queue under it. A refused line is not put back.
    const RideLine line = std::move(talk.ride_queue.front());
    talk.ride_queue.erase(talk.ride_queue.begin());
    const std::string name = speaker_display_name(driver, seed);
    if (line.kind == ride_line_kind::kChat)
        (void)say_ride_chat_now(context, now, talk, *driver, name, line.text);
    else
        (void)queue_long_line(context, now, talk, true, *driver, name, line.text, {line.kind, 0}, false, vehicle, true);
    return true;
}

void ask_the_driver(ModCell& context, u64 now, TalkState& talk, bool speech, const std::optional<Handle>& driver,
                    const std::optional<Handle>& vehicle, u64 seed, u64 ride_start, const RideContext& ride) {
    if (!speech) {
        talk.ride_queue.clear();
        return;
    }
    // False from the pump means the ride queue is empty, so a new conversation can't mix with an
    // old one.
    if (pump_ride_dialogue(context, now, talk, driver, vehicle, seed))
        return;
    if (!driver || !idle_chat_due(talk, seed, ride_start, now))
        return;
    // Leaves the ask and the chat time untouched, so the next step tries again.
    if (!speaker_in_range(*driver, vehicle, true, kCrewSpeechRange)) {
        drop_lines_of_speaker(talk, *driver);
        return;
    }
    talk.ride_driver = driver;
    talk.ride_vehicle = vehicle;
    // Set before a row is picked: when no row fits, the idle gap still starts over and the ask is
    // used up.
    talk.idle_chat_ms = now;
    const bool asked = talk.ask_pending;
    talk.ask_pending = false;
    const std::optional<u16> id = pick_talk_line(talk, ride, mix(seed ^ now));
    if (!id)
        return;
    talk.conversation_history.push_back(*id);
    if (talk.conversation_history.size() > kConversationHistoryMax)
        talk.conversation_history.erase(talk.conversation_history.begin());
    const DriverConversation& row = kDriverConversations[*id];
    const std::string name = speaker_display_name(driver, seed);
    if (asked) {
        if (!say_first_line(context, now, talk, *driver, name, row.lines[0], vehicle)) {
            log_line("vellmark: ask the driver: no line went out (not counted)");
            // Takes back the id just added, so a conversation nobody heard does not count as had.
            talk.conversation_history.pop_back();
            return;
        }
        talk.ask_answered = true;
    } else {
        (void)say_ride_chat_now(context, now, talk, *driver, name, row.lines[0]);
    }
    // The count includes the first line, so a row of 3 queues two more. A row must have at least
    // one line or the subtraction wraps.
    queue_rest(talk, now, std::span<const std::string_view>(row.lines.data() + 1, row.count - 1u),
               ride_line_kind::kAskDriver);
}

void start_ride_conversation(const CallCtx& ctx, TalkState& talk, bool speech, const std::optional<Handle>& driver,
                             const std::optional<Handle>& vehicle, u64 seed, std::span<const std::string> lines) {
    const u64 now = ctx.now;
    // Ride, chat time and ask are settled before the checks below, so they change even with speech
    // off or no lines to say.
    talk.ride_driver = driver;
    talk.ride_vehicle = vehicle;
    talk.idle_chat_ms = now;
    const bool asked = talk.ask_pending;
    talk.ask_pending = false;
    if (!speech || !driver || lines.empty())
        return;
    if (!speaker_in_range(*driver, vehicle, true, kCrewSpeechRange)) {
        drop_lines_of_speaker(talk, *driver);
        return;
    }
    const std::string name = speaker_display_name(driver, seed);
    // The line is sent whether or not the boss asked; the order of the two conditions matters for
    // that.
    if (queue_long_line(ctx.context, now, talk, true, *driver, name, lines[0], {2, 0}, false, vehicle, true) && asked)
        talk.ask_answered = true;
    for (usize k = 1; k < lines.size(); ++k)
        talk.ride_queue.push_back({lines[k], now + kRideLineGapMs * k, ride_line_kind::kConversation});
}

// Touches the ride queue only; chunks already handed to the crew speech queue still play. Together
// with drop_ask_driver_lines it covers every kind of line.
void drop_ride_conversation_lines(TalkState& talk) {
    std::erase_if(talk.ride_queue, [](const RideLine& l) { return l.kind == ride_line_kind::kConversation; });
}

void drop_ask_driver_lines(TalkState& talk) {
    std::erase_if(talk.ride_queue, [](const RideLine& l) { return l.kind != ride_line_kind::kConversation; });
}

} // namespace ormel
