/*
 * Turns soldiers, managers, jobs under way and the heist state into separator-delimited text and
 * back. The append functions write fields in a fixed order and the parsers read them by position,
 * so both sides of a pair must change together. Text passes through store_field_text in both
 * directions. A parser rejects a record when an essential field such as the id is unreadable,
 * while other fields fall back to a default or are clamped, so one damaged field does not lose the
 * whole record.
 */
#include "vellmark/state/persisted_records.h"

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/config_float.h"
#include "ormel-rt/text/text.h"
#include "ormel-rt/text/utf8.h"
#include "vellmark/core/job_tables.h"
#include "vellmark/state/record_text.h"
#include "vellmark/state/store_text.h"

namespace ormel {

using record_text::append_hex;
using record_text::append_u64;
using record_text::Pieces;
using record_text::split_fields;

// The cut comes last because the repair of broken UTF-8 can change the length, and it falls on a
// character boundary so that the shortened text does not end in half a character.
std::string store_field_text(std::string_view text, usize max_bytes) {
    std::string clean = sanitize_store_text(text);
    if (!valid_utf8(clean))
        clean = utf8_lossy(clean);
    if (clean.size() > max_bytes)
        clean.resize(cut_at_char_boundary(clean, max_bytes).size());
    return clean;
}

// Takes one leading plus and then digits only: "+12" gives 12, while "", "+" and "-1" give none. A
// number too large for 64 bits also gives none instead of wrapping round.
std::optional<u64> parse_field_unsigned(std::string_view text) {
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    u64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (__builtin_mul_overflow(v, u64{10}, &v) || __builtin_add_overflow(v, static_cast<u64>(c - '0'), &v))
            return std::nullopt;
    }
    return v;
}

std::optional<u64> parse_field_hex(std::string_view text) { return parse_hex_u64(text); }

namespace {

constexpr u64 kU32Max = 0xFFFFFFFFu;

// An id above 32 bits is refused, not clamped, since a clamped id could name somebody else.
std::optional<u32> parse_id(std::string_view text) {
    auto v = parse_field_unsigned(text);
    if (!v || *v > kU32Max)
        return std::nullopt;
    return static_cast<u32>(*v);
}

// An unreadable stat becomes 5, while a readable one is pulled into the range kStatMin to
// kStatMax.
u8 stat_from(std::string_view text) {
    auto v = parse_field_unsigned(text);
    if (!v)
        return 5;
    return *v == 0 ? kStatMin : *v > kStatMax ? kStatMax : static_cast<u8>(*v);
}

u8 capped_u8(std::optional<u64> v, u8 if_absent, u8 max) {
    if (!v)
        return if_absent;
    // The comparison is made on the full 64 bits before narrowing; a plain cast would turn 300
    // into 44, where a limit of 40 gives 40.
    return *v > max ? max : static_cast<u8>(*v);
}

u16 capped_u16(std::optional<u64> v) { return v ? static_cast<u16>(*v > 0xFFFF ? 0xFFFF : *v) : 0; }

// 0 and 2 stay, anything else is the balanced 1.
u8 lethality_from(std::optional<u64> v) { return v && (*v == 0 || *v == 2) ? static_cast<u8>(*v) : 1; }

void append_ids(std::string& out, const std::vector<u32>& ids) {
    usize n = ids.size() < kStoredIdsMax ? ids.size() : kStoredIdsMax;
    for (usize i = 0; i < n; ++i) {
        if (i)
            out += ',';
        append_u64(out, ids[i]);
    }
}

// Pieces that are not ids are skipped and do not count towards the limit, so "7,x,9" gives 7 and
// 9.
std::vector<u32> parse_ids(std::string_view text) {
    std::vector<u32> ids;
    Pieces pieces(text, ',');
    std::string_view piece;
    while (ids.size() < kStoredIdsMax && pieces.next(piece))
        if (auto id = parse_id(piece))
            ids.push_back(*id);
    return ids;
}

// The bounds are the largest finite float and its negative.
std::optional<float> parse_finite(std::string_view text) {
    return parse_config_float(text, -3.4028234663852886e38f, 3.4028234663852886e38f);
}

} // namespace

// Layout: id, name, elite, three stats, cut, model, jobs, status code, status value, look. Model
// and look are in hex, the other numbers in decimal.
void append_soldier_record(std::string& out, const Soldier& s) {
    append_u64(out, s.id);
    out += '|';
    out += store_field_text(s.name, kStoredNameMax);
    out += s.elite ? "|1|" : "|0|";
    append_u64(out, s.cmb);
    out += '|';
    append_u64(out, s.stl);
    out += '|';
    append_u64(out, s.drv);
    out += '|';
    append_u64(out, s.cut);
    out += '|';
    append_hex(out, s.model);
    out += '|';
    append_u64(out, s.jobs);
    // Each case writes both a code and a value, so the look stays the twelfth field whatever the
    // status is.
    switch (s.status.kind) {
    case SoldierStatus::Kind::Imprisoned:
        out += "|1|";
        append_u64(out, s.status.bail_cost);
        break;
    case SoldierStatus::Kind::OnMission:
        out += "|2|";
        append_u64(out, s.status.return_at_min);
        break;
    default: out += "|0|0"; break;
    }
    out += '|';
    usize pairs = s.look.size() < kStoredLookMax ? s.look.size() : kStoredLookMax;
    for (usize i = 0; i < pairs; ++i) {
        if (i)
            out += ',';
        append_hex(out, s.look[i].component);
        out += ':';
        append_hex(out, s.look[i].value);
    }
}

// Needs eleven fields and a readable id; the look may be absent.
std::optional<Soldier> parse_soldier_record(std::string_view record) {
    std::string_view f[13];
    usize n = split_fields(record, '|', f, 13);
    if (n < 11)
        return std::nullopt;
    auto id = parse_id(f[0]);
    if (!id)
        return std::nullopt;
    Soldier s;
    s.id = *id;
    s.name = store_field_text(f[1], kStoredNameMax);
    s.elite = f[2] == "1";
    s.cmb = stat_from(f[3]);
    s.stl = stat_from(f[4]);
    s.drv = stat_from(f[5]);
    s.cut = capped_u8(parse_field_unsigned(f[6]), 15, kSoldierCutMax);
    s.model = parse_field_hex(f[7]).value_or(0);
    s.jobs = capped_u16(parse_field_unsigned(f[8]));
    u64 code = parse_field_unsigned(f[9]).value_or(0);
    // The value means a bail cost for code 1 and a return minute for code 2, and 2500 stands in
    // for either when unreadable. With another code it is ignored.
    u64 value = parse_field_unsigned(f[10]).value_or(2500);
    if (code == 2)
        s.status = SoldierStatus::on_mission(value);
    else if (code == 1)
        s.status = SoldierStatus::imprisoned(static_cast<u32>(value > kU32Max ? kU32Max : value));
    if (n >= 12 && !f[11].empty()) {
        Pieces pairs(f[11], ',');
        std::string_view pair;
        while (s.look.size() < kStoredLookMax && pairs.next(pair)) {
            usize colon = pair.find(':');
            if (colon == std::string_view::npos)
                continue;
            auto component = parse_field_hex(pair.substr(0, colon));
            auto v = parse_field_hex(pair.substr(colon + 1));
            // A bad pair is dropped on its own and the rest of the look is still read.
            if (!component || !v || *component > kU32Max || *v > kU32Max)
                continue;
            s.look.push_back({static_cast<u32>(*component), static_cast<u32>(*v)});
        }
    }
    return s;
}

void append_manager_record(std::string& out, const Manager& m) {
    append_u64(out, m.id);
    out += '|';
    out += store_field_text(m.name, kStoredNameMax);
    out += '|';
    append_u64(out, m.cut);
    out += '|';
    append_u64(out, manager_role_store_code(m.role));
    out += '|';
    append_u64(out, m.jobs);
    out += '|';
    append_u64(out, m.next_free_min);
}

// Five fields are enough. Without the sixth, next_free_min is 0.
std::optional<Manager> parse_manager_record(std::string_view record) {
    std::string_view f[7];
    usize n = split_fields(record, '|', f, 7);
    if (n < 5)
        return std::nullopt;
    auto id = parse_id(f[0]);
    if (!id)
        return std::nullopt;
    Manager m;
    m.id = *id;
    m.name = store_field_text(f[1], kStoredNameMax);
    m.cut = capped_u8(parse_field_unsigned(f[2]), 12, kManagerCutMax);
    auto code = parse_field_unsigned(f[3]);
    // A missing, unreadable or unknown code leaves the manager idle.
    m.role = code && *code <= 5 ? manager_role_from_store_code(static_cast<i64>(*code)).value_or(0) : 0;
    m.jobs = capped_u16(parse_field_unsigned(f[4]));
    m.next_free_min = n >= 6 ? parse_field_unsigned(f[5]).value_or(0) : 0;
    return m;
}

// Writes thirteen fields, ending with the led flag and the two target coordinates. The blip is
// left out, so a job read back has none.
void append_active_op_record(std::string& out, const ActiveOp& op) {
    append_u64(out, op.kind);
    out += '|';
    std::string target = store_field_text(op.target, kStoredNameMax);
    // The swap is byte for byte, so the name stays within the limit it was just cut to.
    for (char& c : target)
        if (c == ',')
            c = ' ';
    out += target;
    out += '|';
    append_ids(out, op.crew);
    out += '|';
    // Zero stands for no manager, and the parser reads it back that way.
    append_u64(out, op.manager.value_or(0));
    out += '|';
    append_u64(out, op.manager_cut);
    out += '|';
    append_u64(out, op.lethality);
    out += '|';
    append_u64(out, op.fence);
    out += '|';
    append_u64(out, op.distance_m);
    out += '|';
    append_u64(out, op.start_min);
    out += '|';
    append_u64(out, op.end_min);
    out += op.led ? "|1|" : "|0|";
    // A position that could not be read back is written as none.
    i64 x = 0, y = 0;
    // Both coordinates must scale to tenths, where 12.5 becomes 125. The pair 0, 0 is the mark for
    // no position, so a target that scales to the origin is also written as none.
    if (op.target_pos && record_text::scaled_coordinate(op.target_pos->x, 10, x) &&
        record_text::scaled_coordinate(op.target_pos->y, 10, y) && (x != 0 || y != 0)) {
        record_text::append_tenths(out, x);
        out += '|';
        record_text::append_tenths(out, y);
    } else {
        out += "0.0|0.0";
    }
}

// The start and end minutes are required, unlike the other fields, which have fallbacks.
std::optional<ActiveOp> parse_active_op_record(std::string_view record) {
    std::string_view f[14];
    usize n = split_fields(record, '|', f, 14);
    if (n < 10)
        return std::nullopt;
    auto start = parse_field_unsigned(f[8]);
    auto end = parse_field_unsigned(f[9]);
    if (!start || !end)
        return std::nullopt;
    ActiveOp op;
    op.start_min = *start;
    op.end_min = *end;
    auto kind = parse_field_unsigned(f[0]);
    op.kind = kind && *kind < kJobKinds ? static_cast<u8>(*kind) : 0;
    op.target = store_field_text(f[1], kStoredNameMax);
    for (char& c : op.target)
        if (c == ',')
            c = ' ';
    op.crew = parse_ids(f[2]);
    auto manager = parse_id(f[3]);
    if (manager && *manager != 0)
        op.manager = *manager;
    op.manager_cut = capped_u8(parse_field_unsigned(f[4]), 0, kManagerCutMax);
    op.lethality = lethality_from(parse_field_unsigned(f[5]));
    auto fence = parse_field_unsigned(f[6]);
    // The fence is checked against op.kind, so the kind must already be read and corrected. A
    // fence that this kind does not take becomes 1.
    op.fence = fence && *fence < kFenceCount && fence_accepts(static_cast<u8>(*fence), op.kind) ? static_cast<u8>(*fence)
                                                                                                : 1;
    // An empty distance means 0, but text that is not a number gives 2000.
    if (f[7].empty()) {
        op.distance_m = 0;
    } else {
        auto d = parse_field_unsigned(f[7]);
        op.distance_m = d ? static_cast<u32>(*d > kU32Max ? kU32Max : *d) : 2000;
    }
    // A record of ten fields stops before the led flag and the position, so the job loads as not
    // led and without a target.
    if (n == 10)
        return op;
    if (n >= 13) {
        auto x = parse_finite(f[11]);
        auto y = parse_finite(f[12]);
        i64 tx = 0, ty = 0;
        // Kept at the tenth of a metre it is written with, so that it reads back the same.
        if (x && y && record_text::scaled_coordinate(*x, 10, tx) && record_text::scaled_coordinate(*y, 10, ty) &&
            (tx != 0 || ty != 0))
            op.target_pos = MapPoint{static_cast<float>(static_cast<double>(tx) / 10),
                                     static_cast<float>(static_cast<double>(ty) / 10)};
    }
    // A job counts as led only with a target position, so this must follow the coordinates. A
    // stored "1" beside "0.0|0.0" loads as not led.
    op.led = op.target_pos && f[10] == "1";
    return op;
}

// Pipes part the three sections, colons the fields of the op and commas its crew. For example,
// "4|1|0:100:160:7,9" is an accepted yacht job by speedboat, under way from minute 100 to 160 with
// soldiers 7 and 9. Without an op the last section is empty.
std::string heist_value(const HeistState& h) {
    std::string out;
    append_u64(out, heist_flag_bits(h));
    out += '|';
    append_u64(out, h.yacht_approach);
    out += '|';
    if (h.op) {
        append_u64(out, static_cast<u8>(h.op->op));
        out += ':';
        append_u64(out, h.op->start_min);
        out += ':';
        append_u64(out, h.op->end_min);
        out += ':';
        append_ids(out, h.op->crew);
    }
    return out;
}

// Unreadable flags leave those already in h untouched, whereas the approach and the op are
// replaced in any case.
void load_heist_value(std::string_view value, HeistState& h) {
    std::string_view part[3];
    usize n = split_fields(value, '|', part, 3);
    if (auto bits = parse_field_unsigned(part[0]))
        set_heist_flag_bits(h, static_cast<u32>(*bits & 0x1FFF));
    auto approach = n >= 2 ? parse_field_unsigned(part[1]) : std::nullopt;
    h.yacht_approach = approach && (*approach == 1 || *approach == 2) ? static_cast<u8>(*approach) : 0;
    // Cleared before the checks below, so that each early return leaves no op instead of an old
    // one.
    h.op.reset();
    if (n < 3 || part[2].empty())
        return;
    std::string_view f[4];
    if (split_fields(part[2], ':', f, 4) < 4 || f[3].empty())
        return;
    auto op = parse_field_unsigned(f[0]);
    auto start = parse_field_unsigned(f[1]);
    auto end = parse_field_unsigned(f[2]);
    if (!op || !start || !end)
        return;
    OpUnderway under;
    // Any number other than 1 is taken as the yacht.
    under.op = *op == 1 ? HighRiskOp::MilitaryJet : HighRiskOp::Yacht;
    under.start_min = *start;
    under.end_min = *end;
    under.crew = parse_ids(f[3]);
    if (under.crew.empty())
        return; // written back it would read as no op
    // The cast to an rvalue lets the crew list be moved instead of copied.
    h.op = static_cast<OpUnderway&&>(under);
}

} // namespace ormel
