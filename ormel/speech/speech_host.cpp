#include "ormel/speech/speech_host.h"

#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/bus/layout.h"
#include "ormel-rt/log.h"
#include "ormel/speech/board.h"

namespace ormel {

namespace {

// Another copy's text: anything but an optional '+' and up to 4294967295 counts 0.
u32 host_level(std::string_view text) {
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    u64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + static_cast<u64>(c - '0');
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<u32>(v);
}

} // namespace

bool speech_host_wins(std::span<const BusExportInfo> exports, std::string_view mod) {
    const BusExportInfo* winner = nullptr;
    u32 best = 0;
    for (const BusExportInfo& e : exports) {
        if (e.kind != bus::kKindSpeech || e.name != "speech_host" || !e.owner_alive)
            continue;
        const u32 level = host_level(e.value);
        if (!winner || level > best) {
            winner = &e;
            best = level;
        }
    }
    return winner && winner->owner == mod;
}

void check_speech_host(SpeechHostState& host, const BusAttachment& bus, std::string_view mod, u64 now) {
    if (host.decided && now < host.next_check)
        return;
    host.next_check = now + kSpeechHostCheckMs;
    const bool hosts = !bus.attached() || speech_host_wins(bus_list_exports(bus, now), mod);
    if (host.decided && hosts == host.hosts)
        return;
    host.decided = true;
    host.hosts = hosts;
    log_fmt("speech: {}", hosts ? "this mod draws every mod's speech lines" : "another mod draws speech lines");
}

} // namespace ormel
