/*
 * Arithmetic and decisions for a led job's fight, with no state kept between calls. Guard places
 * come out as world points, while a crew row offset is relative to the boss and needs
 * turned_around to become one. The end of the fight is judged from a single reading, and the order
 * of the tests decides between ends that hold at once.
 */
#include "vellmark/jobs/led_job_rules.h"

#include "vellmark/core/fast_sin.h"

namespace ormel {

u32 led_guard_count(u64 crew, bool gang_base) {
    // A crew of 8 gives 10 guards, or 9 at a gang base; no crew still gives 6 or 5.
    const u64 n = crew / 2 + 6 - (gang_base ? 1 : 0);
    return n < kLedGuardsMax ? static_cast<u32>(n) : kLedGuardsMax;
}

PlanePoint led_guard_place(u32 i, u32 n, PlanePoint site) {
    // With n at 0 the angle stays 0 instead of dividing by zero.
    const float a = n ? static_cast<float>(i) * 2 * kPi / static_cast<float>(n) : 0.0f;
    const float r = static_cast<float>(4 * (i % 3) + 6);
    return {site.x - r * fast_sin(a), site.y + r * fast_sin(a + kPi / 2)};
}

PlanePoint led_row_offset(u64 j) {
    // At most ten crew; bounded anyway so the float stays small.
    const u64 pair = (j < 1000 ? j : 1000) / 2 + 1;
    const float step = 2.2f * static_cast<float>(pair);
    return {j % 2 == 0 ? step : -step, -step};
}

PlanePoint turned_around(PlanePoint centre, PlanePoint offset, float heading) {
    const float s = fast_sin(heading);
    // The sine a quarter turn ahead is the cosine.
    const float c = fast_sin(heading + kPi / 2);
    return {centre.x + offset.x * c - offset.y * s, centre.y + offset.x * s + offset.y * c};
}

LedEnd led_job_end(const LedFightReading& r) {
    // Tested first, so a cleared site wins even when the same reading has the boss down.
    if (r.engaged && !r.enemy_near_site)
        return LedEnd::Won;
    if (!r.boss_alive)
        return LedEnd::BossDown;
    // NaN (an unreadable distance) is not "too far".
    if (r.boss_site_distance > kLedBossLeavesM)
        return LedEnd::BossLeft;
    if (r.engaged && r.since_setup_ms >= kLedFightLimitMs)
        return LedEnd::DraggedOn;
    if (!r.engaged && r.since_setup_ms >= kLedCallOffMs)
        return LedEnd::CalledOff;
    return LedEnd::Going;
}

const char* led_loss_reason(LedEnd end) {
    switch (end) {
    case LedEnd::BossDown: return "you went down";
    case LedEnd::BossLeft: return "you left the fight";
    case LedEnd::DraggedOn: return "the fight dragged on and the cops closed in";
    default: return "";
    }
}

u32 led_call_off_pay(u64 crew, u64 cash_and_safe) {
    const u64 due = crew * kLedCallOffPayPerCrew;
    // Three crew are due $1,200; with $1,000 held, the pay is $1,000.
    const u64 pay = due < cash_and_safe ? due : cash_and_safe;
    return pay < 0xFFFFFFFFull ? static_cast<u32>(pay) : 0xFFFFFFFFu;
}

} // namespace ormel
