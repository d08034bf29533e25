/*
 * Picks the mod that answers the pad chord by scanning exports the caller has already listed from
 * the bus, and reads the chord text that mod publishes. The functions keep no state of their own;
 * a cache the caller may pass in is the sole memory between calls. Menus are listed first, each
 * owner's level is looked up in the same exports, and the winning owner is the one whose chord
 * text is asked for.
 */
#include "ormel/pad_menu/host_choice.h"

#include "ormel-rt/bus/layout.h"
#include "ormel-rt/pad/pad_chord.h"
#include "ormel-rt/text/text.h"

namespace ormel {

namespace {

constexpr std::string_view kPadHost = "pad_host";
constexpr std::string_view kPadChord = "pad_chord";

bool publishes(const BusExportInfo& e, std::string_view owner, std::string_view name) {
    return e.owner_alive && e.kind == bus::kKindPad && e.owner == owner && e.name == name;
}

// Decimal digits after an optional "+"; a number past the cap gives the cap.
std::optional<u64> hold_time(std::string_view text) {
    text = trim_white_space(text);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    u64 n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Growth stops once n is past the cap, so no number of digits can overflow it: "99999"
        // goes 9, 99, 999, 9999, stays there, and is returned as 5000. Later characters are still
        // checked, so "99999x" gives none.
        if (n <= kMaxPadMenuHoldMs)
            n = n * 10 + static_cast<u64>(c - '0');
    }
    return n < kMaxPadMenuHoldMs ? n : kMaxPadMenuHoldMs;
}

} // namespace

std::vector<MenuListEntry> bus_menu_entries(std::span<const BusExportInfo> exports) {
    std::vector<MenuListEntry> out;
    for (const BusExportInfo& e : exports)
        if (e.kind == bus::kKindMenu && e.owner_alive)
            out.push_back({e.owner, e.name, e.value});
    return out;
}

std::optional<std::string> pick_pad_menu_host(std::span<const BusExportInfo> exports) {
    const std::vector<MenuListEntry> entries = bus_menu_entries(exports);
    const MenuListEntry* host = nullptr;
    u32 best = 0;
    for (const MenuListEntry& e : entries) {
        const u32 level = pad_host_level(exports, e.owner);
        // Levels must be strictly higher to take over, so a tie stays with the earlier menu: 1, 2,
        // 2 picks the second entry. The null test lets a first menu of level 0 win.
        if (!host || level > best) {
            host = &e;
            best = level;
        }
    }
    if (!host)
        return std::nullopt;
    return host->owner;
}

std::optional<PadChordValue> parse_pad_chord_value(std::string_view text) {
    // The first semicolon splits the text; a second one lands in the hold part and makes that
    // unreadable.
    const usize semicolon = text.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    const PadChordParse chord = parse_pad_chord(text.substr(0, semicolon));
    if (!chord.ok())
        return std::nullopt;
    const std::optional<u64> hold = hold_time(text.substr(semicolon + 1));
    if (!hold)
        return std::nullopt;
    return PadChordValue{chord.mask, *hold};
}

std::optional<PadChordValue> host_pad_chord(std::span<const BusExportInfo> exports, std::string_view host,
                                            PadChordCache* cache) {
    for (const BusExportInfo& e : exports) {
        if (!publishes(e, host, kPadChord))
            continue;
        std::optional<PadChordValue> v;
        if (cache && cache->text == e.value) {
            v = cache->value;
        } else {
            v = parse_pad_chord_value(e.value);
            // A text that failed to parse is kept as well, with none as its value, so it is not
            // parsed again either.
            if (cache)
                *cache = {e.value, v};
        }
        if (v)
            return v;
    }
    return std::nullopt;
}

bool older_mod_present(std::span<const BusExportInfo> exports, std::span<const MenuListEntry> entries) {
    for (const MenuListEntry& m : entries) {
        bool knows = false;
        for (const BusExportInfo& e : exports)
            knows = knows || publishes(e, m.owner, kPadHost);
        if (!knows)
            return true;
    }
    return false;
}

} // namespace ormel
