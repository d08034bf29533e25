// Crew speech and driver dialogue: the queues and the times between lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"

namespace ormel {

namespace ride_line_kind {
inline constexpr u8 kChat = 0; // spoken directly
inline constexpr u8 kAskDriver = 1;
inline constexpr u8 kConversation = 2;
} // namespace ride_line_kind

struct RideLine {
    std::string text;
    u64 due_ms = 0;
    u8 kind = ride_line_kind::kChat;

    bool operator==(const RideLine&) const = default;
};

// One queued chunk of a long line.
struct QueuedLine {
    std::optional<Handle> vehicle; // the speaker must sit in it
    std::string speaker_name;
    std::string text;
    bool distance_check = false;
    float range = 30.0f;
    Handle speaker;
    bool subtitle = false;
    u8 event[2] = {0, 0}; // passed through to the framework's speech

    bool operator==(const QueuedLine&) const = default;
};

struct AmbientStamp {
    u32 manager_id = 0;
    u64 ms = 0;

    bool operator==(const AmbientStamp&) const = default;
};

inline constexpr usize kCrewSpeechChunksMax = 24;
inline constexpr usize kConversationHistoryMax = 59;

namespace last_job_result {
inline constexpr u8 kLost = 0;
inline constexpr u8 kWon = 1;
inline constexpr u8 kNoneYet = 2;
} // namespace last_job_result

struct TalkState {
    std::optional<u64> last_enemy_count; // bark memos of a led fight
    std::optional<u64> last_crew_count;
    std::optional<Handle> ride_driver;
    std::optional<Handle> ride_vehicle;
    std::optional<Handle> speaker; // who says the line now playing
    std::vector<RideLine> ride_queue;
    std::vector<u16> conversation_history; // oldest dropped first
    std::vector<QueuedLine> speech_queue;  // at most 24 chunks
    u8 last_job = last_job_result::kNoneYet;
    u32 last_job_losses = 0; // crew killed in that job
    u64 bark_ms = 0;         // last combat bark of any kind
    u64 contact_bark_ms = 0;
    u64 got_one_bark_ms = 0;
    u64 reloading_bark_ms = 0;
    u64 man_down_bark_ms = 0;
    u64 idle_chat_ms = 0;
    std::vector<AmbientStamp> ambient_ms; // last ambient line per speaker
    u64 busy_until_ms = 0;
    u32 spoken = 0;
    u32 refused = 0;
    bool ask_pending = false;
    bool ask_answered = false;
};

} // namespace ormel
