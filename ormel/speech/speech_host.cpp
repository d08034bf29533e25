#include "ormel/speech/speech_host.h"

#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/bus/block.h"
#include "ormel-rt/bus/fields.h"
#include "ormel-rt/bus/layout.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/host/log.h"
#include "ormel/speech/board.h"

namespace ormel {

namespace {

// The field's bytes up to its first NUL are `text`. Read in place, one byte at a
// time, as another copy may be writing: the check runs every second, so nothing
// of the 512 rows is copied out.
bool field_is(const char* field, usize size, std::string_view text) {
    const volatile char* f = field;
    if (text.size() >= size)
        return false;
    for (usize i = 0; i < text.size(); ++i)
        if (f[i] != text[i])
            return false;
    return f[text.size()] == 0;
}

// Another copy's text: anything but an optional '+' and up to 4294967295 counts 0.
u32 host_level(const char* field, usize size) {
    const volatile char* f = field;
    usize i = f[0] == '+' ? 1 : 0;
    u64 v = 0;
    bool digits = false;
    for (; i < size && f[i] != 0; ++i) {
        const char c = f[i];
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + static_cast<u64>(c - '0');
        if (v > 0xFFFFFFFFu)
            return 0;
        digits = true;
    }
    return digits && i < size ? static_cast<u32>(v) : 0;
}

} // namespace

bool speech_host_on_bus(const BusAttachment& att, std::string_view mod, u64 now) {
    if (!att.attached())
        return false;
    const bus::Block* b = att.block;
    BusLock lock(att.block);
    i32 winner = -1;
    u32 best = 0;
    auto take = [&](const bus::Export& e) {
        const u16 owner = bus::load(e.owner);
        if (owner < 1 || owner > bus::kModSlots || !field_is(e.name, bus::kNameField, "speech_host"))
            return;
        const bus::ModSlot& m = b->mods[owner - 1];
        if (!bus_slot_alive(bus::load(m.generation), bus::load(m.last_seen), now))
            return;
        const u32 level = host_level(e.value, bus::kValueField);
        if (winner < 0 || level > best) {
            winner = owner - 1;
            best = level;
        }
    };
    // Most rows are free or of other kinds, which their kind byte tells: four at a
    // time, as this pass over 512 rows is most of the check's cost.
    static_assert(bus::kExportSlots % 4 == 0);
    const bus::Export* x = b->exports;
    for (usize i = 0; i < bus::kExportSlots; i += 4) {
        if (bus::load(x[i].kind) != bus::kKindSpeech && bus::load(x[i + 1].kind) != bus::kKindSpeech &&
            bus::load(x[i + 2].kind) != bus::kKindSpeech && bus::load(x[i + 3].kind) != bus::kKindSpeech) [[likely]]
            continue;
        for (usize j = i; j < i + 4; ++j)
            if (bus::load(x[j].kind) == bus::kKindSpeech)
                take(x[j]);
    }
    return winner >= 0 && field_is(b->mods[winner].name, bus::kNameField, bus::name_field_form(mod, bus::kNameField));
}

void check_speech_host(SpeechHostState& host, const BusAttachment& bus, std::string_view mod, u64 now) {
    if (host.decided && now < host.next_check)
        return;
    host.next_check = now + kSpeechHostCheckMs;
    const bool hosts = !bus.attached() || speech_host_on_bus(bus, mod, now);
    if (host.decided && hosts == host.hosts)
        return;
    host.decided = true;
    host.hosts = hosts;
    log_fmt("speech: {}", hosts ? "this mod draws every mod's speech lines" : "another mod draws speech lines");
}

} // namespace ormel
