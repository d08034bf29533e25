// Which framework mod keeps and draws every mod's speech lines: the one whose
// published "speech_host" value is the largest, the first in the list on a tie.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

struct BusAttachment;
struct SpeechHostState;

inline constexpr u64 kSpeechHostCheckMs = 1000;

// Whether `mod` owns the winner among the alive owners' kind-5 "speech_host" values
// of the bus (false without one). A value that is not an unsigned 32-bit decimal
// number (an optional leading '+') counts 0.
bool speech_host_on_bus(const BusAttachment& bus, std::string_view mod, u64 now);

// The check when due (the first call, then once 1000 ms have passed): without a
// bus this mod hosts. Logs "speech: ..." when the answer changed.
void check_speech_host(SpeechHostState& host, const BusAttachment& bus, std::string_view mod, u64 now);

} // namespace ormel
