/*
 * Turns the mod's state into text values under fixed keys and rebuilds it from them. On the save
 * side, put_persisted_state hands each member to the store, with small text builders joining the
 * lists, and save_persisted_state then commits. On the load side, a Loader made for one load reads
 * key by key into the state, drops records it cannot use and mends the cross-references last.
 * Soldiers and managers share one sorted id list, so their loading order decides who keeps a
 * doubled id. The builders and loaders work in pairs: a change of separator, field order or limit
 * in one has to be made in the other.
 */
#include "vellmark/state/persisted_state.h"

#include <algorithm>
#include "ormel-rt/text/config.h"
#include "ormel-rt/text/config_float.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel-rt/text/utf8.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/core/saturating.h"
#include "vellmark/state/persisted_records.h"
#include "vellmark/state/record_text.h"
#include "vellmark/state/store_text.h"

namespace ormel {

using record_text::append_i64;
using record_text::append_u64;
using record_text::Pieces;
using record_text::split_fields;

namespace {

constexpr u64 kU32Max = 0xFFFFFFFFu;
// A damaged store could hold thousands of bad records; the log names the first ones.
constexpr u32 kLoggedSkipsPerKey = 16;

std::string u64_text(u64 v) {
    std::string s;
    append_u64(s, v);
    return s;
}

// One number per loot kind in index order, such as "1,0,2,1". load_fences finds the kind by
// position and refuses a list with a missing or unreadable field, so every kind is written.
std::string fences_text(const std::array<u8, kLootKinds>& f) {
    std::string s;
    for (usize i = 0; i < f.size(); ++i) {
        if (i)
            s += ',';
        append_u64(s, f[i]);
    }
    return s;
}

// The position in the text is the investment's index, so a reordering of the investments would
// change what stored levels mean.
std::string upgrades_text(const std::array<u8, kInvestments>& u) {
    std::string s;
    for (usize i = 0; i < u.size(); ++i) {
        if (i)
            s += '|';
        append_u64(s, u[i]);
    }
    return s;
}

// `append` writes one record straight onto the shared string, and this function adds only the ';'
// between records. Records past kStoredRecordsMax are left out from the end, matching the load
// side, which takes no more than that.
template <typename T, typename Append>
std::string records_text(const std::vector<T>& list, Append append) {
    std::string s;
    usize n = list.size() < kStoredRecordsMax ? list.size() : kStoredRecordsMax;
    // The 64 bytes a record are only a first reservation; longer records make the string grow as
    // usual.
    s.reserve(n * 64);
    for (usize i = 0; i < n; ++i) {
        if (i)
            s += ';';
        append(s, list[i]);
    }
    return s;
}

std::string ops_log_text(const std::vector<std::string>& log) {
    std::string s;
    // The limit counts entries looked at from the front, so a blank line among them uses up a
    // place without being written.
    usize n = log.size() < kOpsLogMax ? log.size() : kOpsLogMax;
    bool first = true;
    for (usize i = 0; i < n; ++i) {
        std::string line = store_field_text(log[i], kStoredLineMax);
        if (trim_white_space(line).empty())
            continue; // a blank line would not read back
        // The index cannot decide on the separator, because entry 0 may have been blank; the flag
        // keeps the value from starting with ';'.
        if (!first)
            s += ';';
        first = false;
        s += line;
    }
    return s;
}

// Writes whole-number pairs such as "120,-45;300,8". Only points that convert are counted, so an
// unusable one takes no place from a later point.
std::string hangouts_text(const std::vector<MapPoint>& points) {
    std::string s;
    usize written = 0;
    for (const MapPoint& p : points) {
        if (written == kHangoutsMax)
            break;
        i64 x = 0, y = 0;
        if (!record_text::scaled_coordinate(p.x, 1, x) || !record_text::scaled_coordinate(p.y, 1, y))
            continue; // it would not read back
        // The old count is tested and then raised: the first point sees 0 and gets no separator,
        // yet is still counted towards kHangoutsMax.
        if (written++)
            s += ';';
        append_i64(s, x);
        s += ',';
        append_i64(s, y);
    }
    return s;
}

// Three fields by position: on or off, next bill minute, last party minute. A fund that is on,
// with its next bill at 1440 and no party yet, gives "1,1440,0".
std::string fund_text(const ModState& st) {
    std::string s = st.fund_on ? "1," : "0,";
    append_u64(s, st.fund_next_bill_min);
    s += ',';
    append_u64(s, st.last_party_min);
    return s;
}

// The list's pieces are trimmed on load, so they are trimmed when written.
std::string fallen_name(std::string_view name) {
    // Cleaning comes before trimming, since separators and line breaks turned into spaces can land
    // at either end of the name. Writer and loader both call this, so a stored name reads back
    // unchanged.
    std::string clean = store_field_text(name, kStoredNameMax);
    return std::string(trim_white_space(clean));
}

// The oldest are left out when there are more than the list keeps.
std::string fallen_text(const std::vector<std::string>& fallen) {
    std::string s;
    // With a limit of six and eight names, `from` is 2 and entries 2 to 7 are written. A blank
    // name among those is dropped without an older one taking its place.
    usize from = fallen.size() > kFallenMax ? fallen.size() - kFallenMax : 0;
    bool first = true;
    for (usize i = from; i < fallen.size(); ++i) {
        std::string name = fallen_name(fallen[i]);
        if (name.empty())
            continue; // a blank name would not read back
        if (!first)
            s += '|';
        first = false;
        s += name;
    }
    return s;
}

} // namespace

Status put_persisted_state(Store& store, u64 now, const ModState& st) {
    Status first;
    // Every value goes through here. Once `first` holds an error it is no longer ok, so later
    // refusals cannot replace it.
    auto put = [&](std::string_view key, std::string_view value) {
        Status s = store_put(store, now, key, value);
        if (s.is_error() && first.is_ok())
            first = s;
    };
    // The alignment runs from -kAlignmentLimit to kAlignmentLimit, so it needs the signed writer;
    // the plain counts go through u64_text.
    auto put_i64 = [&](std::string_view key, i64 v) {
        std::string text;
        append_i64(text, v);
        put(key, text);
    };
    // The calls from here on follow the order of kPersistedKeys. A new key needs its entry there
    // at the same place, and a matching read in Loader::run.
    put("ostrel.rep", u64_text(st.rep));
    put_i64("ostrel.alignment", st.alignment);
    put("ostrel.lethality", u64_text(st.lethality));
    put("ostrel.fences", fences_text(st.fences));
    put("ostrel.notify", u64_text(st.notify));
    put("ostrel.safe", u64_text(st.safe));
    put("ostrel.game_minutes", u64_text(st.game_minutes));
    put("ostrel.active_ops", records_text(st.active_ops, append_active_op_record));
    put("ostrel.next_id", u64_text(st.next_id));
    put("ostrel.total_earned", u64_text(st.total_earned));
    put("ostrel.total_ops", u64_text(st.total_ops));
    put("ostrel.soldiers", records_text(st.soldiers, append_soldier_record));
    put("ostrel.managers", records_text(st.managers, append_manager_record));
    put("ostrel.ops_log", ops_log_text(st.ops_log));
    put("ostrel.upgrades", upgrades_text(st.upgrades));
    put("ostrel.garage", u64_text(st.garage));
    put("ostrel.colour", u64_text(st.colour));
    put("ostrel.hangouts", hangouts_text(st.hangouts));
    put("ostrel.garage_tune", st.garage_tune ? "1" : "0");
    put("ostrel.crew_markers", st.crew_markers ? "1" : "0");
    put("ostrel.speech", st.speech ? "1" : "0");
    put("ostrel.morale", u64_text(st.morale));
    put("ostrel.fund", fund_text(st));
    put("ostrel.fallen", fallen_text(st.fallen));
    // "No last call" is written as -1 rather than left out: a missing key would leave the member
    // alone on load, while -1 clears it.
    if (st.last_called)
        put("ostrel.last_called", u64_text(*st.last_called));
    else
        put("ostrel.last_called", "-1");
    put("ostrel.morale_day", u64_text(st.morale_day));
    put("ostrel.prompt_style", u64_text(stored_value(st.prompt_style)));
    put("ostrel.pad_menu_chord", u64_text(stored_value(st.pad_menu_chord)));
    put("ostrel.heli_cam", st.heli_cam ? "1" : "0");
    put("ostrel.phone_ui_default", st.phone_ui_default ? "1" : "0");
    put("ostrel.successful_ops", u64_text(st.successful_ops));
    put("ostrel.heist", heist_value(st.heist));
    return first;
}

Status save_persisted_state(ModCell& context, u64 now, const ModState& state) {
    Status put;
    {
        // The borrow is confined to this block, so it has ended before store_commit is handed the
        // same cell.
        auto ctx = context.borrow();
        put = put_persisted_state(ctx->store, now, state);
    }
    // The commit runs even after a refused set, so one bad value does not hold back the others;
    // the refusal still wins over the commit's own result.
    Status committed = store_commit(context);
    return put.is_error() ? put : committed;
}

namespace {

// Holds the working data of a single load: references to the store and state, which must outlive
// it, the ids seen so far and the count of skips for the current key. run is the entry point and
// is meant to be called once, after which `result` is complete.
class Loader {
public:
    Loader(Store& store, ModState& state) : store_(store), st_(state) {}

    const std::string* get(std::string_view key) { return store_find(store_, key); }
    // Gives none both for a missing key and for text that is no number, so in run either case
    // leaves the member at its present value. Code that must tell the two apart asks get first.
    std::optional<i64> number(std::string_view key) {
        const std::string* v = get(key);
        return v ? parse_store_i64(*v) : std::nullopt;
    }

    // One log line per bad record (up to a few per key), naming the key, the record's
    // place in the list and the start of its text.
    void skipped(std::string_view key, usize index, std::string_view record) {
        ++result.skipped_records;
        // Skips are counted per run of the same key, so a change of key first reports what the
        // previous one left unlogged. The stored view stays valid because the callers pass string
        // literals.
        if (key != skip_key_) {
            flush_skips();
            skip_key_ = key;
            key_skips_ = 0;
        }
        // With 20 bad records under one key, 16 get a line of their own and flush_skips later
        // reports "4 more". Only the first 80 bytes are converted for the log, so a huge record
        // costs little.
        if (++key_skips_ <= kLoggedSkipsPerKey)
            log_fmt("vellmark: {}: bad record {} skipped: {:?}", key, index + 1,
                    cut_at_char_boundary(utf8_lossy(record.substr(0, 80)), 64));
    }
    // Needed once more at the end of run, as no further key change would report the last key's
    // remainder. Resetting the count makes a repeated call log nothing.
    void flush_skips() {
        if (key_skips_ > kLoggedSkipsPerKey)
            log_fmt("vellmark: {}: {} more bad record(s) skipped", skip_key_, key_skips_ - kLoggedSkipsPerKey);
        key_skips_ = 0;
    }

    void run();

    PersistedLoad result;

private:
    void load_fences();
    void load_active_ops();
    void load_soldiers();
    void load_managers();
    void load_ops_log();
    void load_upgrades();
    void load_hangouts();
    void load_fund();
    void load_fallen();
    void mend();
    // The binary search relies on ids_ being sorted, which holds as long as ids are added through
    // take_id alone.
    bool id_taken(u32 id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }
    // Inserts in place rather than appending, so ids_.back() is also the highest id loaded, which
    // mend uses.
    void take_id(u32 id) { ids_.insert(std::upper_bound(ids_.begin(), ids_.end(), id), id); }

    Store& store_;
    ModState& st_;
    std::vector<u32> ids_; // soldier and manager ids loaded, sorted
    std::string_view skip_key_;
    u32 key_skips_ = 0;
};

// A negative value counts as 0; of the rest only 0 and 2 stay.
u8 zero_one_two(i64 v) { return v <= 0 ? 0 : v == 2 ? 2 : 1; }

// Some steps depend on earlier ones: soldiers load before managers, total_ops before
// successful_ops, and mend comes after all lists, the heist and next_id are in place. Members
// whose key is absent or unreadable mostly keep what the state already held.
void Loader::run() {
    if (auto v = number("ostrel.rep"))
        st_.rep = sat_cast<u32>(*v);
    if (auto v = number("ostrel.alignment"))
        st_.alignment = static_cast<i32>(std::clamp<i64>(*v, -kAlignmentLimit, kAlignmentLimit));
    if (auto v = number("ostrel.lethality"))
        st_.lethality = zero_one_two(*v);
    load_fences();
    if (auto v = number("ostrel.notify"))
        st_.notify = zero_one_two(*v);
    if (auto v = number("ostrel.safe"))
        st_.safe = sat_cast<u64>(*v);
    if (auto v = number("ostrel.game_minutes"))
        st_.game_minutes = sat_cast<u64>(*v);
    // Anything below 2, negative numbers included, becomes 1, so 0 never comes out as the next id.
    // mend may raise it further.
    if (auto v = number("ostrel.next_id"))
        st_.next_id = *v < 2 ? 1 : sat_cast<u32>(*v);
    if (auto v = number("ostrel.total_earned"))
        st_.total_earned = sat_cast<u64>(*v);
    if (auto v = number("ostrel.total_ops"))
        st_.total_ops = sat_cast<u32>(*v);
    load_soldiers();
    load_managers();
    load_ops_log();
    load_active_ops();
    load_upgrades();
    // The value is masked to its low 11 bits, not clamped: 2049 becomes 1, where a clamp would
    // give 2047. Negative numbers are caught first, as their low bits would otherwise be taken as
    // set.
    if (auto v = number("ostrel.garage"))
        st_.garage = *v < 0 ? 0 : static_cast<u32>(*v & 0x7FF);
    if (auto v = number("ostrel.colour"))
        st_.colour = sat_cast<u8>(*v, kColourMax);
    if (auto v = number("ostrel.crew_markers"))
        st_.crew_markers = *v != 0;
    if (auto v = number("ostrel.speech"))
        st_.speech = *v != 0;
    if (auto v = number("ostrel.garage_tune"))
        st_.garage_tune = *v != 0;
    load_hangouts();
    load_fund();
    load_fallen();
    // Any readable number outside 0 to kGarageKinds - 1 clears the member, including the -1
    // written for "none".
    if (auto v = number("ostrel.last_called")) {
        if (*v >= 0 && static_cast<u64>(*v) < kGarageKinds)
            st_.last_called = static_cast<u64>(*v);
        else
            st_.last_called.reset();
    }
    // The upper limit is applied while narrowing to u8, then the floor lifts low values, so the
    // result lies between kMoraleFloor and kMoraleMax.
    if (auto v = number("ostrel.morale")) {
        u8 m = sat_cast<u8>(*v, kMoraleMax);
        st_.morale = m < kMoraleFloor ? kMoraleFloor : m;
    }
    if (auto v = number("ostrel.morale_day"))
        st_.morale_day = sat_cast<u64>(*v);
    // The flag is raised only for a readable number; with a missing or garbled value the caller is
    // told that no style was present.
    if (auto v = number("ostrel.prompt_style")) {
        st_.prompt_style = prompt_style_setting_from(sat_cast<u8>(*v, 3));
        result.prompt_style_present = true;
    }
    if (auto v = number("ostrel.pad_menu_chord"))
        st_.pad_menu_chord = pad_chord_from(sat_cast<u8>(*v, 3));
    if (auto v = number("ostrel.heli_cam"))
        st_.heli_cam = *v != 0;
    if (auto v = number("ostrel.phone_ui_default"))
        st_.phone_ui_default = *v != 0;
    // A store without this key takes every counted op as successful, which is why total_ops must
    // be read already. A key that is present but unreadable leaves the member as it was.
    if (!get("ostrel.successful_ops"))
        st_.successful_ops = st_.total_ops;
    else if (auto v = number("ostrel.successful_ops"))
        st_.successful_ops = sat_cast<u32>(*v);
    if (const std::string* v = get("ostrel.heist"))
        load_heist_value(*v, st_.heist);
    flush_skips();
    mend();
}

// Four good choices replace the member; anything less falls back to the legacy key.
void Loader::load_fences() {
    if (const std::string* v = get("ostrel.fences")) {
        std::string_view part[kLootKinds];
        std::array<u8, kLootKinds> fences{};
        // Choices are gathered in a local array, so a list that fails at its last field, such as
        // "0,1,2,x", leaves the state untouched before the legacy key is tried.
        bool good = split_fields(*v, ',', part, kLootKinds) == kLootKinds;
        for (usize k = 0; good && k < kLootKinds; ++k) {
            auto f = parse_field_unsigned(trim_white_space(part[k]));
            if (!f) {
                good = false;
                break;
            }
            // A readable number does not spoil the list: a choice out of range, or one the fence
            // does not accept for this loot kind, is replaced by 1.
            u8 choice = *f >= kFenceCount ? 1 : static_cast<u8>(*f);
            fences[k] = fence_accepts(choice, static_cast<u8>(k)) ? choice : 1;
        }
        if (good) {
            st_.fences = fences;
            return;
        }
    }
    // One old choice is spread over all loot kinds, after a negative number is taken as 0 and one
    // too large as 1. Without this key too, the present choices stay.
    if (auto v = number(kLegacyFenceKey)) {
        u8 choices[kLootKinds];
        fence_choices_from(*v < 0 ? 0 : *v >= kFenceCount ? 1 : static_cast<u8>(*v), choices);
        for (usize k = 0; k < kLootKinds; ++k)
            st_.fences[k] = choices[k];
    }
}

void Loader::load_active_ops() {
    const std::string* v = get("ostrel.active_ops");
    if (!v)
        return;
    // Cleared only once the key is known to exist, so a store without it keeps the current list.
    // An existing but empty value does empty the list.
    st_.active_ops.clear();
    Pieces pieces(*v, ';');
    std::string_view piece;
    // The index also advances over empty pieces, so the place named in the log is the piece's real
    // position in the text.
    for (usize i = 0; pieces.next(piece); ++i) {
        if (piece.empty())
            continue;
        // A full list skips the rest unread: a damaged file may hold millions more.
        auto op = st_.active_ops.size() < kStoredRecordsMax ? parse_active_op_record(piece) : std::nullopt;
        if (!op) {
            skipped("ostrel.active_ops", i, piece);
            continue;
        }
        st_.active_ops.push_back(static_cast<ActiveOp&&>(*op));
    }
}

void Loader::load_soldiers() {
    const std::string* v = get("ostrel.soldiers");
    if (!v)
        return;
    st_.soldiers.clear();
    Pieces pieces(*v, ';');
    std::string_view piece;
    for (usize i = 0; pieces.next(piece); ++i) {
        if (piece.empty())
            continue;
        // Once the list is full, each further piece is none without being parsed, and so counts as
        // skipped.
        auto s = st_.soldiers.size() < kStoredRecordsMax ? parse_soldier_record(piece) : std::nullopt;
        // A second record with a taken id would give two crew members one id.
        if (!s || id_taken(s->id)) {
            skipped("ostrel.soldiers", i, piece);
            continue;
        }
        // The id is taken only for an accepted record, so a rejected one cannot block a later
        // record with the same id.
        take_id(s->id);
        st_.soldiers.push_back(static_cast<Soldier&&>(*s));
    }
}

void Loader::load_managers() {
    const std::string* v = get("ostrel.managers");
    if (!v)
        return;
    st_.managers.clear();
    Pieces pieces(*v, ';');
    std::string_view piece;
    for (usize i = 0; pieces.next(piece); ++i) {
        if (piece.empty())
            continue;
        auto m = st_.managers.size() < kStoredRecordsMax ? parse_manager_record(piece) : std::nullopt;
        // ids_ already holds the soldiers here, so a manager sharing an id with a soldier is the
        // one dropped.
        if (!m || id_taken(m->id)) {
            skipped("ostrel.managers", i, piece);
            continue;
        }
        take_id(m->id);
        st_.managers.push_back(static_cast<Manager&&>(*m));
    }
}

void Loader::load_ops_log() {
    const std::string* v = get("ostrel.ops_log");
    if (!v)
        return;
    st_.ops_log.clear();
    Pieces pieces(*v, ';');
    std::string_view piece;
    // Reading stops once the log is full, so the first lines win and the rest are neither read nor
    // counted as skipped. Blank lines take no place.
    while (st_.ops_log.size() < kOpsLogMax && pieces.next(piece)) {
        std::string line = store_field_text(piece, kStoredLineMax);
        if (!trim_white_space(line).empty())
            st_.ops_log.push_back(static_cast<std::string&&>(line));
    }
}

void Loader::load_upgrades() {
    const std::string* v = get("ostrel.upgrades");
    if (!v)
        return;
    std::string_view part[kInvestments];
    usize n = split_fields(*v, '|', part, kInvestments);
    for (usize i = 0; i < kInvestments; ++i) {
        // Each level stands alone, unlike the fence choices: a missing or unreadable field gives 0
        // and the others still count. "2|x|1" sets the second level to 0.
        auto level = i < n ? parse_store_i64(part[i]) : std::nullopt;
        st_.upgrades[i] = level ? sat_cast<u8>(*level, kUpgradeMax) : 0;
    }
}

void Loader::load_hangouts() {
    const std::string* v = get("ostrel.hangouts");
    if (!v)
        return;
    st_.hangouts.clear();
    Pieces pieces(*v, ';');
    std::string_view piece;
    for (usize i = 0; pieces.next(piece); ++i) {
        if (piece.empty())
            continue;
        std::string_view xy[2];
        // Both stay empty when the list is full or the piece is not a pair, so these cases end in
        // the same skip below as a bad number.
        std::optional<float> x, y;
        if (st_.hangouts.size() < kHangoutsMax && split_fields(piece, ',', xy, 2) == 2) {
            // The bounds are the largest finite float of either sign; whether the number fits as a
            // coordinate is left to scaled_coordinate.
            x = parse_config_float(xy[0], -3.4028234663852886e38f, 3.4028234663852886e38f);
            y = parse_config_float(xy[1], -3.4028234663852886e38f, 3.4028234663852886e38f);
        }
        i64 wx = 0, wy = 0;
        // The tests for empty values come first, as the later ones read *x and *y.
        if (!x || !y || !record_text::scaled_coordinate(*x, 1, wx) || !record_text::scaled_coordinate(*y, 1, wy)) {
            skipped("ostrel.hangouts", i, piece);
            continue;
        }
        // Whole metres, as they are written.
        st_.hangouts.push_back({static_cast<float>(wx), static_cast<float>(wy)});
    }
}

void Loader::load_fund() {
    const std::string* v = get("ostrel.fund");
    if (!v)
        return;
    std::string_view part[3];
    usize n = split_fields(*v, ',', part, 3);
    auto on = parse_store_i64(part[0]);
    st_.fund_on = on && *on != 0;
    // Once the key exists, all three members are replaced: a field that is missing or unreadable
    // gives 0 instead of keeping the old value.
    auto next = n >= 2 ? parse_store_i64(part[1]) : std::nullopt;
    auto party = n >= 3 ? parse_store_i64(part[2]) : std::nullopt;
    st_.fund_next_bill_min = next ? sat_cast<u64>(*next) : 0;
    st_.last_party_min = party ? sat_cast<u64>(*party) : 0;
}

// Oldest first: when a hand-edited list is longer, the most recent six stay.
void Loader::load_fallen() {
    const std::string* v = get("ostrel.fallen");
    if (!v)
        return;
    st_.fallen.clear();
    Pieces pieces(*v, '|');
    std::string_view piece;
    while (pieces.next(piece)) {
        std::string name = fallen_name(piece);
        if (name.empty())
            continue;
        // Dropping the front before adding keeps the list within its limit at each step and leaves
        // the last names of the text, whereas the Ops Log keeps its first lines.
        if (st_.fallen.size() == kFallenMax)
            st_.fallen.erase(st_.fallen.begin());
        st_.fallen.push_back(static_cast<std::string&&>(name));
    }
}

void Loader::mend() {
    // Soldiers out on a job that no longer exists come back. The high-risk op's committed
    // crew is out on that op, not on a job of the list.
    std::vector<u32> out_on_jobs;
    // Gathers everyone who has a reason to be away, then sorts, as the lookup below is a binary
    // search. Ids of soldiers who no longer exist do no harm here.
    for (const ActiveOp& op : st_.active_ops)
        out_on_jobs.insert(out_on_jobs.end(), op.crew.begin(), op.crew.end());
    if (st_.heist.op)
        out_on_jobs.insert(out_on_jobs.end(), st_.heist.op->crew.begin(), st_.heist.op->crew.end());
    std::sort(out_on_jobs.begin(), out_on_jobs.end());
    for (Soldier& s : st_.soldiers)
        if (s.status.is(SoldierStatus::Kind::OnMission) &&
            !std::binary_search(out_on_jobs.begin(), out_on_jobs.end(), s.id))
            s.status = SoldierStatus::available();

    // Built from the soldiers alone, not from ids_, which also holds managers; a manager's id in a
    // job's crew is therefore removed.
    std::vector<u32> roster;
    roster.reserve(st_.soldiers.size());
    for (const Soldier& s : st_.soldiers)
        roster.push_back(s.id);
    std::sort(roster.begin(), roster.end());
    for (ActiveOp& op : st_.active_ops)
        std::erase_if(op.crew, [&](u32 id) { return !std::binary_search(roster.begin(), roster.end(), id); });
    // A job whose crew is all gone is dropped. No soldier is stranded by this, since one still on
    // the roster would have kept the job.
    std::erase_if(st_.active_ops, [](const ActiveOp& op) { return op.crew.empty(); });

    // A missing or low next id after a damaged store would hand out an id again.
    if (!ids_.empty() && st_.next_id <= ids_.back()) {
        // With 41 as the highest id and 7 stored, the next id becomes 42. At the top of the u32
        // range it stays there, as adding one would wrap to 0.
        u32 raised = ids_.back() == kU32Max ? static_cast<u32>(kU32Max) : ids_.back() + 1;
        log_fmt("vellmark: next id {} is not above the highest id loaded ({}); raised to {}", st_.next_id, ids_.back(),
                raised);
        st_.next_id = raised;
    }
}

} // namespace

PersistedLoad load_persisted_values(Store& store, ModState& state) {
    Loader loader(store, state);
    loader.run();
    state.loaded = true;
    return loader.result;
}

PersistedLoad load_persisted_state(ModCell& context, ModStateCell& state) {
    // Both borrows last until the return, which covers the whole life of the Loader and the
    // references it keeps.
    auto st = state.borrow();
    auto ctx = context.borrow();
    return load_persisted_values(ctx->store, *st);
}

} // namespace ormel
