/*
 * Answers lookups on fixed tables of districts, fences and investments, and builds the menu texts
 * from them. Fence and level arguments are brought into range before they index a table, so odd
 * values still get an answer. Name, price and label share the same fence row, which keeps a label
 * in step with the price it shows.
 */
#include "vellmark/core/job_tables.h"

#include "ormel-rt/text/format.h"

namespace ormel {

namespace {

constexpr u8 kRaidDistricts[] = {2, 5};
constexpr u8 kCityDistricts[] = {1, 3};
constexpr u8 kConvoyDistricts[] = {2, 4, 5};

struct Fence {
    std::string_view name;
    std::string_view ransom_name;
    // Indexed by loot kind, so the order must match the loot_kind numbers.
    u32 pct[4]; // Drugs, Jewelry, Marked Bills, Ransom
};

constexpr Fence kFences[kFenceCount] = {
    {"Street Fence", "Fast & Safe drop", {80, 80, 80, 80}},
    {"Black Market Broker", "Balanced handoff", {100, 100, 100, 100}},
    {"High-End Collector", "High-Value (risky)", {110, 125, 110, 125}},
    {"Tyrone", "Tyrone", {130, 90, 105, 90}},
    {"Yasmani", "Yasmani", {90, 130, 115, 90}},
};

// The fallback to row 0 guards the array: fence 9 reads the Street Fence.
const Fence& fence_of(u8 fence) { return kFences[fence < kFenceCount ? fence : 0]; }

// The suffix follows the fence's own number: one above 4 prices like fence 0 but is
// not called safer.
std::string_view fence_suffix(u8 fence) {
    if (fence == 0)
        return ", safer";
    return fence >= 2 && fence < kFenceCount ? ", risky" : "";
}

constexpr std::string_view kLevelNames[3][4] = {
    {"Street pistols", "SMGs", "Assault rifles", "Military grade"},
    {"None", "Lookouts", "Informants", "Inside men"},
    {"None", "Car wash", "Nightclub", "Import business"},
};
constexpr u32 kFrontBusinessPct[4] = {0, 10, 20, 35};

u8 capped_level(u8 level) { return level > kInvestmentLevelMax ? kInvestmentLevelMax : level; }

} // namespace

const District* district_of(u8 target) {
    for (const District& d : kDistricts)
        if (d.target == target)
            return &d;
    return nullptr;
}

// The spans view constant arrays, so callers may keep them.
std::span<const u8> districts_for_job(u8 kind) {
    switch (kind) {
    case job_kind::kGangBaseRaid: return kRaidDistricts;
    case job_kind::kJewelryHeist:
    case job_kind::kVipRansomOp: return kCityDistricts;
    case job_kind::kArmoredConvoyHit: return kConvoyDistricts;
    default: return {};
    }
}

u32 fence_price_pct(u8 fence, u8 loot) {
    // Loot kinds past Ransom do not exist; they price as Drugs, the first.
    return fence_of(fence).pct[loot < 4 ? loot : 0];
}

std::string_view fence_name(u8 fence, u8 loot) {
    const Fence& f = fence_of(fence);
    return loot == loot_kind::kRansom ? f.ransom_name : f.name;
}

// Fence 0 with Ransom gives "Fast & Safe drop (80%, safer)".
std::string fence_label(u8 fence, u8 loot) {
    return format("{} ({}%{})", fence_name(fence, loot), fence_price_pct(fence, loot), fence_suffix(fence));
}

bool fence_accepts(u8 fence, u8 loot) { return fence <= (loot == loot_kind::kRansom ? 2 : 4); }

// Value 4 gives 4, 4, 4, 1, since Ransom refuses it; value 7 is refused by all and gives 1 four
// times.
void fence_choices_from(u8 value, u8 (&out)[4]) {
    for (u8 loot = 0; loot < 4; ++loot)
        out[loot] = fence_accepts(value, loot) ? value : 1;
}

std::string_view investment_level_name(u8 index, u8 level) {
    return kLevelNames[index < 2 ? index : 2][capped_level(level)];
}

// Builds display text only. Armory at level 2 reads "+10% job odds, backup carries Assault
// rifles"; Intel at level 3 reads "-30% time on site".
std::string investment_effect_text(u8 index, u8 level) {
    const u8 l = capped_level(level);
    switch (index) {
    case investment::kArmory: return format("+{}% job odds, backup carries {}", 5u * l, investment_level_name(index, l));
    case investment::kIntelNetwork: return format("-{}% time on site", 10u * l);
    default: return format("+{}% on every score", kFrontBusinessPct[l]);
    }
}

} // namespace ormel
