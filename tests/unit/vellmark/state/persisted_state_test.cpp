// The mod's lasting state in the store: what is written, how a damaged or hand-edited
// store is read back, and the mending after a load.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/host/link.h"
#include "ormel-rt/text/utf8.h"
#include "standin/game/image/game_imports.h"
#include "tests/unit/host_fixture.h"
#include "vellmark/state/persisted_records.h"
#include "vellmark/state/persisted_state.h"

using namespace ormel;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A loaded store holding exactly `entries` (no file behind it), its texts made UTF-8 as the
// store's reader makes them.
Store store_of(const Entries& entries) {
    Store store("ormel-vellmark");
    // The entry list is an optional. Setting it to an empty list makes the store count as read, so
    // puts have a list to go to without any file.
    store.entries.emplace();
    for (const auto& [k, v] : entries)
        EXPECT_TRUE(store_put(store, 0, k, utf8_lossy(v)).is_ok()) << k;
    return store;
}

// Writes the state into an empty store and returns the entries in the order they were put, which
// lets tests check key order as well as values.
Entries entries_of(const ModState& state) {
    Store store = store_of({});
    EXPECT_TRUE(put_persisted_state(store, 5000, state).is_ok());
    return *store.entries;
}

// Loads into a fresh state, so a key that is missing from the entries leaves its default. Many
// tests rely on this and give one key only. The report is copied out only when the caller passes a
// place for it.
ModState loaded(const Entries& entries, PersistedLoad* report = nullptr) {
    Store store = store_of(entries);
    ModState state;
    PersistedLoad r = load_persisted_values(store, state);
    if (report)
        *report = r;
    return state;
}

std::string value_of(const Entries& entries, std::string_view key) {
    for (const auto& [k, v] : entries)
        if (k == key)
            return v;
    // A missing key fails the test here, because the empty text returned below would otherwise
    // pass for a value that is rightly empty, such as the soldiers of a fresh state.
    ADD_FAILURE() << "no key " << key;
    return {};
}

// Fields not set here keep the defaults of the struct, which show up in the stored texts as skills
// of 5 and a cut of 15.
Soldier soldier(u32 id, std::string name, SoldierStatus status = SoldierStatus::available()) {
    Soldier s;
    s.id = id;
    s.name = std::move(name);
    s.status = status;
    return s;
}

// A state with every persisted member away from its default and every record kind.
ModState populated() {
    // The values must agree with each other, because loading mends what does not fit. A soldier on
    // a mission has to be in the crew of a job or of the high-risk op, and crew members have to be
    // on the roster. Otherwise the state read back would differ from this one and the round trip
    // would fail.
    ModState s;
    s.rep = 1234;
    s.alignment = -37;
    s.lethality = 2;
    s.fences = {0, 4, 3, 2};
    s.notify = 0;
    // Larger than 32 bits can hold, as is total_earned below, so a narrowing anywhere on the way
    // to the store and back would show.
    s.safe = 9'876'543'210;
    s.game_minutes = 50'000;
    // Above the highest id used here, manager 25, so that loading has no reason to raise it.
    s.next_id = 40;
    s.total_earned = 12'345'678'901;
    s.total_ops = 77;
    s.successful_ops = 60;
    Soldier rico = soldier(7, "Rico", SoldierStatus::on_mission(51'000));
    rico.elite = true;
    rico.cmb = 10;
    rico.stl = 1;
    rico.drv = 6;
    rico.cut = 50;
    // The top bit is set, so reading the model as a signed 64-bit number would fail.
    rico.model = 0xA1B2C3D4E5F60718;
    // The largest job count a record can carry. Higher stored numbers are brought down to it.
    rico.jobs = 65535;
    // Both halves of a pair are tried at 0 and at the largest 32-bit value, so neither may be used
    // as a mark for an empty entry.
    rico.look = {{0, 0x1f}, {3, 0xffffffff}, {0xffffffff, 0}};
    s.soldiers.push_back(rico);
    s.soldiers.push_back(soldier(8, "Jos\xc3\xa9 \xe2\x98\x85", SoldierStatus::imprisoned(4'294'967'295u)));
    s.soldiers.push_back(soldier(9, "Nico", SoldierStatus::on_mission(50'200)));
    s.soldiers.push_back(soldier(12, ""));
    // One manager for each of the six roles, with ids 20 to 25. The last one also has the highest
    // cut, 40, and a minute at which he is free again.
    for (u8 role = 0; role <= 5; ++role) {
        Manager m;
        m.id = 20 + role;
        m.name = "Mgr" + std::to_string(role);
        m.role = role;
        m.cut = role == 5 ? 40 : role;
        m.jobs = role * 3;
        m.next_free_min = role == 5 ? 50'240 : 0;
        s.managers.push_back(m);
    }
    // Exactly as many lines as the store keeps, so none are cut in the round trip.
    for (int i = 0; i < 30; ++i)
        s.ops_log.push_back("[JOB] line " + std::to_string(i));
    ActiveOp raid;
    raid.kind = 0;
    raid.target = "Port Gellhorn Docks";
    raid.crew = {7};
    raid.start_min = 49'900;
    raid.end_min = 51'000;
    // Positions are written with one decimal, so a value with more decimals would not come back
    // equal.
    raid.target_pos = MapPoint{-1234.5f, 987.1f};
    raid.led = true;
    raid.lethality = 0;
    raid.fence = 4;
    raid.distance_m = 1450;
    s.active_ops.push_back(raid);
    // This job has no target position, the other case the record has to express. Its manager, 22,
    // is one of those added above.
    ActiveOp ransom;
    ransom.kind = 3;
    ransom.target = "Map waypoint";
    ransom.crew = {9, 7};
    ransom.manager = 22;
    ransom.manager_cut = 40;
    ransom.start_min = 50'000;
    ransom.end_min = 50'200;
    ransom.fence = 2;
    ransom.distance_m = 2000;
    s.active_ops.push_back(ransom);
    s.upgrades = {3, 1, 2};
    // All eleven bits set, 2047, which is also the highest value a load accepts.
    s.garage = 0x7FF;
    s.colour = 10;
    s.hangouts = {{100, -200}, {-3000, 4567}};
    s.garage_tune = false;
    s.crew_markers = false;
    s.speech = false;
    s.morale = 10;
    s.fund_on = true;
    s.fund_next_bill_min = 60'080;
    s.last_party_min = 48'000;
    s.fallen = {"Old Tito", "Benny"};
    s.last_called = 10;
    s.morale_day = 34;
    s.prompt_style = PromptStyleSetting::Xbox;
    s.pad_menu_chord = PadChord::LbRb;
    s.heli_cam = false;
    s.phone_ui_default = false;
    s.heist.force_unlocked = true;
    s.heist.yacht_owned = true;
    s.heist.jet_accepted = true;
    s.heist.jet_jammer = true;
    s.heist.yacht_approach = 2;
    s.heist.op = OpUnderway{{8, 12}, 49'000, 49'720, HighRiskOp::MilitaryJet};
    // The high-risk op's crew is out on it.
    s.soldiers[1].status = SoldierStatus::on_mission(49'720);
    // Indexes 1 and 3 are soldiers 8 and 12, the crew named in the op, and the minute is the one
    // at which it ends.
    s.soldiers[3].status = SoldierStatus::on_mission(49'720);
    return s;
}

// The members the store keeps.
void expect_same_persisted(const ModState& a, const ModState& b) {
    // Members are compared one by one so that a failure names the one that differs. A new
    // persisted member has to be added here and given a value other than its default in
    // populated(), or the round trip would not notice its loss.
    EXPECT_EQ(a.rep, b.rep);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.lethality, b.lethality);
    EXPECT_EQ(a.fences, b.fences);
    EXPECT_EQ(a.notify, b.notify);
    EXPECT_EQ(a.safe, b.safe);
    EXPECT_EQ(a.game_minutes, b.game_minutes);
    EXPECT_EQ(a.active_ops, b.active_ops);
    EXPECT_EQ(a.next_id, b.next_id);
    EXPECT_EQ(a.total_earned, b.total_earned);
    EXPECT_EQ(a.total_ops, b.total_ops);
    EXPECT_EQ(a.soldiers, b.soldiers);
    EXPECT_EQ(a.managers, b.managers);
    EXPECT_EQ(a.ops_log, b.ops_log);
    EXPECT_EQ(a.upgrades, b.upgrades);
    EXPECT_EQ(a.garage, b.garage);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.hangouts, b.hangouts);
    EXPECT_EQ(a.garage_tune, b.garage_tune);
    EXPECT_EQ(a.crew_markers, b.crew_markers);
    EXPECT_EQ(a.speech, b.speech);
    EXPECT_EQ(a.morale, b.morale);
    EXPECT_EQ(a.fund_on, b.fund_on);
    EXPECT_EQ(a.fund_next_bill_min, b.fund_next_bill_min);
    EXPECT_EQ(a.last_party_min, b.last_party_min);
    EXPECT_EQ(a.fallen, b.fallen);
    EXPECT_EQ(a.last_called, b.last_called);
    EXPECT_EQ(a.morale_day, b.morale_day);
    EXPECT_EQ(a.prompt_style, b.prompt_style);
    EXPECT_EQ(a.pad_menu_chord, b.pad_menu_chord);
    EXPECT_EQ(a.heli_cam, b.heli_cam);
    EXPECT_EQ(a.phone_ui_default, b.phone_ui_default);
    EXPECT_EQ(a.successful_ops, b.successful_ops);
    EXPECT_EQ(a.heist, b.heist);
}

class PersistedState : public HostFixture {
protected:
    std::vector<std::string> messages() { return log_messages(host()); }
};

} // namespace

TEST_F(PersistedState, APopulatedStateComesBackAsItWasWithTheKeysInOrder) {
    ModState before = populated();
    Entries written = entries_of(before);
    ASSERT_EQ(written.size(), kPersistedKeys.size());
    for (usize i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].first, kPersistedKeys[i]) << i;
    PersistedLoad report;
    ModState after = loaded(written, &report);
    expect_same_persisted(before, after);
    // True because the key was in the store, whatever its value.
    EXPECT_TRUE(report.prompt_style_present);
    EXPECT_EQ(report.skipped_records, 0u);
    EXPECT_TRUE(messages().empty());
    // Comparing the second write as text also catches differences that the member comparison
    // leaves out.
    EXPECT_EQ(entries_of(after), written); // written back byte for byte

    // A fresh state too.
    ModState fresh;
    expect_same_persisted(fresh, loaded(entries_of(fresh)));
}

TEST_F(PersistedState, RecordTextsAreTheStoredForm) {
    // These texts are the contract with stores already on disk. Changing the order or form of a
    // field here means that older stores would be read wrongly.
    Entries e = entries_of(populated());
    EXPECT_EQ(value_of(e, "ostrel.alignment"), "-37");
    EXPECT_EQ(value_of(e, "ostrel.fences"), "0,4,3,2");
    EXPECT_EQ(value_of(e, "ostrel.upgrades"), "3|1|2");
    // The fields are id, name, elite, cmb, stl, drv, cut, model in hex, jobs, status code, the
    // minute the status ends, and the outfit as hex pairs. Status 0 is available, 1 imprisoned and
    // 2 on a mission.
    EXPECT_EQ(value_of(e, "ostrel.soldiers"),
              "7|Rico|1|10|1|6|50|a1b2c3d4e5f60718|65535|2|51000|0:1f,3:ffffffff,ffffffff:0;"
              "8|Jos\xc3\xa9 \xe2\x98\x85|0|5|5|5|15|0|0|2|49720|;"
              "9|Nico|0|5|5|5|15|0|0|2|50200|;"
              "12||0|5|5|5|15|0|0|2|49720|");
    // The fields are id, name, cut, role code, jobs and the minute he is free. The role is stored
    // by its code: Mgr3 has 5, Mgr4 has 3 and Mgr5 has 4.
    EXPECT_EQ(value_of(e, "ostrel.managers"),
              "20|Mgr0|0|0|0|0;21|Mgr1|1|1|3|0;22|Mgr2|2|2|6|0;23|Mgr3|3|5|9|0;24|Mgr4|4|3|12|0;25|Mgr5|40|4|15|50240");
    // The fields are kind, target, crew, manager, manager cut, lethality, fence, distance, start,
    // end, led and the two coordinates. Manager 0 stands for none, and a missing position is
    // written as 0.0 twice.
    EXPECT_EQ(value_of(e, "ostrel.active_ops"), "0|Port Gellhorn Docks|7|0|0|0|4|1450|49900|51000|1|-1234.5|987.1;"
                                                "3|Map waypoint|9,7|22|40|1|2|2000|50000|50200|0|0.0|0.0");
    EXPECT_EQ(value_of(e, "ostrel.hangouts"), "100,-200;-3000,4567");
    EXPECT_EQ(value_of(e, "ostrel.fund"), "1,60080,48000");
    EXPECT_EQ(value_of(e, "ostrel.fallen"), "Old Tito|Benny");
    EXPECT_EQ(value_of(e, "ostrel.last_called"), "10");
    // The flags come first: bits 0, 5, 8 and 11 give 1 + 32 + 256 + 2048 = 2337. The yacht
    // approach follows, and then the op as kind, start, end and crew, which is left empty when no
    // op is under way.
    EXPECT_EQ(value_of(e, "ostrel.heist"), "2337|2|1:49000:49720:8,12");
    EXPECT_EQ(value_of(e, "ostrel.garage_tune"), "0");

    ModState fresh;
    Entries f = entries_of(fresh);
    // No call yet is stored as -1, because 0 is a valid value for last_called.
    EXPECT_EQ(value_of(f, "ostrel.last_called"), "-1");
    EXPECT_EQ(value_of(f, "ostrel.heist"), "0|0|");
    EXPECT_EQ(value_of(f, "ostrel.soldiers"), "");
    EXPECT_EQ(value_of(f, "ostrel.fences"), "1,1,1,1");
}

TEST_F(PersistedState, SeparatorsInsideTextsBecomeSpaces) {
    ModState s;
    // Each separator turns into one space, so the semicolon and the tab side by side leave two.
    s.soldiers.push_back(soldier(3, "Big|Lou;\tthe\nthird"));
    Manager m;
    m.id = 4;
    m.name = "Ma;ria|";
    s.managers.push_back(m);
    ActiveOp op;
    // In a target the comma becomes a space too, although the general text cleaning keeps commas.
    op.target = "Docks, North|Side;x";
    op.crew = {3};
    op.end_min = 10;
    s.active_ops.push_back(op);
    s.ops_log = {"[BAIL] a;b|c", "second"};
    // Above the manager's id 4, so the load does not raise it and the second write can match the
    // first.
    s.next_id = 5;
    // Names of the fallen also lose the blanks around them. Other names keep theirs, as the
    // manager's trailing space shows.
    s.fallen = {"Rip|Van", "  padded  "};
    Entries e = entries_of(s);
    ModState back = loaded(e);
    ASSERT_EQ(back.soldiers.size(), 1u);
    EXPECT_EQ(back.soldiers[0].name, "Big Lou  the third");
    ASSERT_EQ(back.managers.size(), 1u);
    EXPECT_EQ(back.managers[0].name, "Ma ria ");
    ASSERT_EQ(back.active_ops.size(), 1u);
    EXPECT_EQ(back.active_ops[0].target, "Docks  North Side x");
    EXPECT_EQ(back.ops_log, (std::vector<std::string>{"[BAIL] a b c", "second"}));
    EXPECT_EQ(back.fallen, (std::vector<std::string>{"Rip Van", "padded"}));
    // The cleaned state writes the same text again, so the cleaning was already complete in the
    // first write and repeated saves do not change a name further.
    EXPECT_EQ(entries_of(back), e);
}

TEST_F(PersistedState, ListsKeepTheirLimits) {
    ModState s;
    // The two lists are cut at opposite ends. The log has its newest line first and keeps the
    // front, while the fallen have their oldest first and keep the back, so F0 to F2 of the nine
    // go.
    for (int i = 0; i < 40; ++i)
        s.ops_log.push_back("line " + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        s.fallen.push_back("F" + std::to_string(i));
    // Sixty points spaced 200 apart, more than the 48 that are kept.
    for (int i = 0; i < 60; ++i)
        s.hangouts.push_back({float(i * 200), 5});
    // A recorded outfit holds as many items as the game lists for a ped, up to 255.
    Soldier dressed = soldier(1, "Dressed");
    // Each pair is different, so an item lost, doubled or out of order would break the comparison.
    for (u32 i = 0; i < 255; ++i)
        dressed.look.push_back({i, ~i});
    s.soldiers.push_back(dressed);
    s.next_id = 2;
    ModState back = loaded(entries_of(s));
    ASSERT_EQ(back.soldiers.size(), 1u);
    EXPECT_EQ(back.soldiers[0].look, dressed.look);
    ASSERT_EQ(back.ops_log.size(), 30u);
    EXPECT_EQ(back.ops_log.front(), "line 0"); // newest first: the oldest ten go
    EXPECT_EQ(back.ops_log.back(), "line 29");
    EXPECT_EQ(back.fallen, (std::vector<std::string>{"F3", "F4", "F5", "F6", "F7", "F8"}));
    EXPECT_EQ(back.hangouts.size(), 48u);

    // A hand-edited store with too many keeps the first 30 lines and the last 6 names.
    std::string log;
    // Lines whose number divides by 5 start with blanks. They still count as lines: the first one
    // takes index 0, and so L1 is found at index 1.
    for (int i = 0; i < 35; ++i)
        log += (i ? ";" : "") + std::string(i % 5 == 0 ? "  " : "L") + std::to_string(i);
    // The blank name is dropped before counting. That leaves seven, a to g, and the last six of
    // them start at b.
    ModState edited = loaded({{"ostrel.ops_log", log}, {"ostrel.fallen", "a|b| |c|d|e|f|g"}});
    EXPECT_EQ(edited.ops_log.size(), 30u);
    EXPECT_EQ(edited.ops_log[1], "L1");
    EXPECT_EQ(edited.fallen, (std::vector<std::string>{"b", "c", "d", "e", "f", "g"}));
}

TEST_F(PersistedState, EveryValueIsClampedOnLoad) {
    // Each case stores a single key. Some values out of range are moved to the nearest limit, such
    // as morale 400 to 100, while others fall back to the default, such as lethality 7 to 1. Text
    // that is no number leaves the default, and blanks around a number are allowed.
    struct Case {
        const char* key;
        const char* value;
        std::function<bool(const ModState&)> holds;
    } cases[] = {
        {"ostrel.alignment", "-250", [](const ModState& s) { return s.alignment == -100; }},
        {"ostrel.alignment", "+250", [](const ModState& s) { return s.alignment == 100; }},
        {"ostrel.alignment", "99999999999", [](const ModState& s) { return s.alignment == 100; }},
        {"ostrel.morale", "3", [](const ModState& s) { return s.morale == 10; }},
        {"ostrel.morale", "400", [](const ModState& s) { return s.morale == 100; }},
        {"ostrel.morale", "-5", [](const ModState& s) { return s.morale == 10; }},
        {"ostrel.morale", "55", [](const ModState& s) { return s.morale == 55; }},
        {"ostrel.next_id", "0", [](const ModState& s) { return s.next_id == 1; }},
        {"ostrel.next_id", "-9", [](const ModState& s) { return s.next_id == 1; }},
        {"ostrel.next_id", "5000000000", [](const ModState& s) { return s.next_id == 0xFFFFFFFFu; }},
        {"ostrel.garage", "4095", [](const ModState& s) { return s.garage == 2047; }},
        {"ostrel.garage", "-1", [](const ModState& s) { return s.garage == 0; }},
        {"ostrel.colour", "11", [](const ModState& s) { return s.colour == 10; }},
        {"ostrel.colour", "-3", [](const ModState& s) { return s.colour == 0; }},
        {"ostrel.last_called", "11", [](const ModState& s) { return !s.last_called; }},
        {"ostrel.last_called", "-1", [](const ModState& s) { return !s.last_called; }},
        {"ostrel.last_called", "0", [](const ModState& s) { return s.last_called == 0u; }},
        {"ostrel.lethality", "-1", [](const ModState& s) { return s.lethality == 0; }},
        {"ostrel.lethality", "0", [](const ModState& s) { return s.lethality == 0; }},
        {"ostrel.lethality", "7", [](const ModState& s) { return s.lethality == 1; }},
        {"ostrel.notify", "2", [](const ModState& s) { return s.notify == 2; }},
        {"ostrel.notify", "3", [](const ModState& s) { return s.notify == 1; }},
        {"ostrel.notify", "-7", [](const ModState& s) { return s.notify == 0; }},
        {"ostrel.rep", "-40", [](const ModState& s) { return s.rep == 0; }},
        {"ostrel.rep", " 40 ", [](const ModState& s) { return s.rep == 40; }},
        {"ostrel.rep", "4x", [](const ModState& s) { return s.rep == 0; }}, // kept as it was
        {"ostrel.safe", "-1", [](const ModState& s) { return s.safe == 0; }},
        {"ostrel.safe", "9223372036854775807", [](const ModState& s) { return s.safe == 9223372036854775807u; }},
        {"ostrel.total_ops", "4294967296", [](const ModState& s) { return s.total_ops == 0xFFFFFFFFu; }},
        {"ostrel.prompt_style", "9", [](const ModState& s) { return s.prompt_style == PromptStyleSetting::Xbox; }},
        {"ostrel.pad_menu_chord", "-2", [](const ModState& s) { return s.pad_menu_chord == PadChord::LbUp; }},
        {"ostrel.speech", "2", [](const ModState& s) { return s.speech; }},
        {"ostrel.speech", "0", [](const ModState& s) { return !s.speech; }},
        {"ostrel.heli_cam", "no", [](const ModState& s) { return s.heli_cam; }},
        {"ostrel.upgrades", " 9 |x",
         [](const ModState& s) {
             // The 9 is brought down to 3. Text that is no number, and a field that is not there,
             // both give 0.
             return s.upgrades == std::array<u8, 3>{3, 0, 0};
         }},
        {"ostrel.upgrades", "1|2|3|4",
         [](const ModState& s) {
             // The third value is lost as well: what follows the second bar is "3|4", which is no
             // number and gives 0.
             return s.upgrades == std::array<u8, 3>{1, 2, 0};
         }},
        {"ostrel.upgrades", "-1|+2| 3",
         [](const ModState& s) {
             // A negative number counts as 0, and a plus sign or a blank in front is accepted.
             return s.upgrades == std::array<u8, 3>{0, 2, 3};
         }},
        {"ostrel.fences", "4,4,4,4",
         [](const ModState& s) {
             // The fourth fence takes only 0 to 2, so the 4 that is valid in the first three
             // places becomes 1 there.
             return s.fences == std::array<u8, 4>{4, 4, 4, 1};
         }},
        {"ostrel.fences", " 0, +2 ,9,3",
         [](const ModState& s) {
             // Each place is judged by itself: 9 is too high for the third and 3 too high for the
             // fourth, and both become 1 while the first two are kept.
             return s.fences == std::array<u8, 4>{0, 2, 1, 1};
         }},
        {"ostrel.fences", "1,2,3",
         [](const ModState& s) {
             // With the wrong number of items it is unclear which value belongs to which place, so
             // the whole list is refused and the defaults stay. The same goes for five items and
             // for an empty one.
             return s.fences == std::array<u8, 4>{1, 1, 1, 1};
         }},
        {"ostrel.fences", "1,2,3,4,0",
         [](const ModState& s) {
             return s.fences == std::array<u8, 4>{1, 1, 1, 1};
         }},
        {"ostrel.fences", "1,,3,4",
         [](const ModState& s) {
             return s.fences == std::array<u8, 4>{1, 1, 1, 1};
         }},
        {"ostrel.fund", "1,abc", [](const ModState& s) { return s.fund_on && s.fund_next_bill_min == 0; }},
        {"ostrel.fund", "x,5,6", [](const ModState& s) { return !s.fund_on && s.last_party_min == 6; }},
        {"ostrel.fund", "1,-5,7", [](const ModState& s) { return s.fund_next_bill_min == 0 && s.last_party_min == 7; }},
        {"ostrel.hangouts", "1,2; 3.5 , -4 ;x,1;5;6,7,8;nan,1;1e39,0;9,10",
         [](const ModState& s) {
             // Coordinates are rounded to whole numbers, 3.5 to 4. A point is dropped when a half
             // is no number, when it does not have exactly two halves, or when a value such as
             // 1e39 does not fit a finite float.
             return s.hangouts == std::vector<MapPoint>{{1, 2}, {4, -4}, {9, 10}};
         }},
        {"ostrel.heist", "12289|2|", [](const ModState& s) { return s.heist.force_unlocked && s.heist.jet_owned; }},
        {"ostrel.heist", "8192|2|", [](const ModState& s) { return heist_flag_bits(s.heist) == 0; }},
        {"ostrel.heist", "x|7|0:1:2:3",
         [](const ModState& s) {
             // The three parts are read independently. Unreadable flags and an approach out of
             // range fall back to 0 without costing the op its place.
             return s.heist.yacht_approach == 0 && s.heist.op && s.heist.op->crew == std::vector<u32>{3};
         }},
        {"ostrel.heist", "0|1|5:1:2:3,x,4",
         [](const ModState& s) {
             // The unknown op code 5 is read as the yacht, and the crew entry that is no number is
             // left out. An op whose crew ends up empty is dropped, as the next cases show.
             return s.heist.op && s.heist.op->op == HighRiskOp::Yacht && s.heist.op->crew == std::vector<u32>{3, 4};
         }},
        {"ostrel.heist", "0|1|1:1:2:", [](const ModState& s) { return !s.heist.op && s.heist.yacht_approach == 1; }},
        {"ostrel.heist", "0|1|1:1:2", [](const ModState& s) { return !s.heist.op; }},
        {"ostrel.heist", "0|1|1:x:2:3", [](const ModState& s) { return !s.heist.op; }},
        {"ostrel.heist", "0|1|1:1:2:3:4", [](const ModState& s) { return !s.heist.op; }},
    };
    for (const Case& c : cases) {
        ModState s = loaded({{c.key, c.value}});
        EXPECT_TRUE(c.holds(s)) << c.key << " = " << c.value;
    }
}

TEST_F(PersistedState, LegacyFencesAndCountsFromOlderStores) {
    // An older store has one fence for all kinds of job. It is spread over the four places with
    // the same limits as the list: 3 gives 3, 3, 3 and 1, because the fourth place goes no higher
    // than 2.
    struct Case {
        Entries entries;
        std::array<u8, 4> fences;
    } cases[] = {
        {{{"ostrel.fence", "3"}}, {3, 3, 3, 1}},
        {{{"ostrel.fence", "-2"}}, {0, 0, 0, 0}},
        {{{"ostrel.fence", "7"}}, {1, 1, 1, 1}},
        {{{"ostrel.fences", "1,2,3"}, {"ostrel.fence", "2"}}, {2, 2, 2, 2}},
        {{{"ostrel.fences", "0,1,2,0"}, {"ostrel.fence", "4"}}, {0, 1, 2, 0}}, // only when the new key is bad
        {{{"ostrel.fences", "1,2,3"}}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loaded(c.entries).fences, c.fences) << c.entries.front().second;

    // Older stores have no won-job count: it is every resolved job.
    EXPECT_EQ(loaded({{"ostrel.total_ops", "14"}}).successful_ops, 14u);
    // When both counts are stored, the won jobs are taken as they are and the total is not used.
    EXPECT_EQ(loaded({{"ostrel.total_ops", "14"}, {"ostrel.successful_ops", "9"}}).successful_ops, 9u);
    // The legacy key is never written.
    for (const auto& [k, v] : entries_of(loaded({{"ostrel.fence", "3"}})))
        EXPECT_NE(k, "ostrel.fence");
}

TEST_F(PersistedState, SoldierFieldsAtTheirEdges) {
    // These parse one record directly, without the mending that follows a full load, so a soldier
    // on a mission keeps that status although no job exists.
    struct Case {
        const char* record;
        std::function<bool(const Soldier&)> holds;
    } cases[] = {
        {"7|Rico|1|0|12|5|99|a1b2|3|2|1500",
         [](const Soldier& s) {
             // Skills are held between 1 and 10 and the cut at 50 at most. The twelfth field, the
             // outfit, may be missing.
             return s.id == 7 && s.name == "Rico" && s.elite && s.cmb == 1 && s.stl == 10 && s.drv == 5 && s.cut == 50 &&
                    s.model == 0xA1B2 && s.jobs == 3 && s.status == SoldierStatus::on_mission(1500) && s.look.empty();
         }},
        {"+4294967295|x|true|||abc|-1|+A1b2|70000|1|99999999999",
         [](const Soldier& s) {
             // Only 1 means elite, so "true" does not. Empty or unreadable skills become 5, and a
             // cut of -1 becomes the default 15, not 0. The model takes a plus sign and hex digits
             // of either case, and numbers too large stop at the limit of their type.
             return s.id == 0xFFFFFFFFu && !s.elite && s.cmb == 5 && s.stl == 5 && s.drv == 5 && s.cut == 15 &&
                    s.model == 0xA1B2 && s.jobs == 65535 && s.status == SoldierStatus::imprisoned(0xFFFFFFFFu);
         }},
        {"1|a|1|10|10|10|0|ffffffffffffffff|0|1|x",
         [](const Soldier& s) {
             // A cut of 0 is valid and is kept. An end minute that cannot be read is set to 2500,
             // so that the soldier still has a time at which the status ends.
             return s.cut == 0 && s.model == ~u64{0} && s.status == SoldierStatus::imprisoned(2500);
         }},
        {"1|a|0|5|5|5|15|1ffffffffffffffff|x|2|",
         [](const Soldier& s) { return s.model == 0 && s.jobs == 0 && s.status == SoldierStatus::on_mission(2500); }},
        {"1|a|0|5|5|5|15|0x12|0|3|77",
         [](const Soldier& s) { return s.model == 0 && s.status.is(SoldierStatus::Kind::Available); }},
        {"1|a|0|5|5|5|15|0|0|x|77", [](const Soldier& s) { return s.status.is(SoldierStatus::Kind::Available); }},
        {"1|a|0|5|5|5|15|0|0|0|0|1:2,zz:1,3,:4,5:,6:100000000,FF:Ab,7:8:9",
         [](const Soldier& s) {
             // Only complete pairs survive. The rest have a half that is no hex number, an empty
             // half, a missing colon, nine hex digits where eight fit, or a third part.
             return s.look == std::vector<LookPair>{{1, 2}, {0xff, 0xab}};
         }},
        {"1|a|0|5|5|5|15|0|0|0|0|1:2|extra",
         [](const Soldier& s) {
             // Text after the outfit is ignored, so an extra field does not cost the soldier his
             // record.
             return s.look == std::vector<LookPair>{{1, 2}};
         }},
    };
    for (const Case& c : cases) {
        // The check on the next line has to stop the test, because the result is read through
        // afterwards and an empty optional must not be.
        auto s = parse_soldier_record(c.record);
        ASSERT_TRUE(s.has_value()) << c.record;
        EXPECT_TRUE(c.holds(*s)) << c.record;
    }
    // A record is refused whole only when it has fewer than eleven fields or an unusable id. Jobs
    // refer to soldiers by id, so a guessed one could tie a soldier to the wrong job.
    for (const char* bad :
         {"", "7|Rico|1|0|12|5|99|a1b2|3|2", "x|Rico|1|0|12|5|99|a1b2|3|2|1500", "-7|Rico|1|0|12|5|99|a1b2|3|2|1500",
          " 7|Rico|1|0|12|5|99|a1b2|3|2|1500", "4294967296|Rico|1|0|12|5|99|a1b2|3|2|1500"})
        EXPECT_FALSE(parse_soldier_record(bad).has_value()) << bad;

    // A soldier saved while following comes back available.
    Soldier follower = soldier(5, "Dre", SoldierStatus::street_backup());
    // The record is written and parsed on its own, so the change of status comes from the record
    // and not from the mending after a load.
    std::string text;
    append_soldier_record(text, follower);
    EXPECT_EQ(parse_soldier_record(text)->status, SoldierStatus::available());
}

TEST_F(PersistedState, ManagerAndJobRecordsAtTheirEdges) {
    // The sixth field, the free minute, may be missing and then counts as 0. A cut of 99 comes
    // down to 40, and jobs that cannot be read count as 0.
    auto m = parse_manager_record("5|Vance|99|3|x");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cut, 40);
    EXPECT_EQ(m->role, manager_role::kRecruiter - 1); // code 3 is role 4
    EXPECT_EQ(m->jobs, 0);
    EXPECT_EQ(m->next_free_min, 0u);
    // A cut that cannot be read becomes 12, and the unknown role code 6 becomes role 0.
    m = parse_manager_record("5|Vance|x|6|2|abc");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cut, 12);
    EXPECT_EQ(m->role, 0);
    EXPECT_EQ(parse_manager_record("5|Vance|1|4|2|900")->role, manager_role::kRecruiter);
    // Four fields are one too few. As with soldiers, a bad id is the other reason to refuse the
    // record.
    EXPECT_FALSE(parse_manager_record("5|Vance|1|4"));
    EXPECT_FALSE(parse_manager_record("V|Vance|1|4|2"));

    struct Case {
        const char* record;
        std::function<bool(const ActiveOp&)> holds;
    } cases[] = {
        {"9|T|1,x,2|0|99|5|9||10|20",
         [](const ActiveOp& o) {
             // The unknown kind 9 becomes 0, and 99 percent for the manager comes down to 40.
             // Lethality 5 and fence 9 both become 1, and an empty distance is 0 for this kind.
             return o.kind == 0 && o.crew == std::vector<u32>{1, 2} && !o.manager && o.manager_cut == 40 &&
                    o.lethality == 1 && o.fence == 1 && o.distance_m == 0 && !o.led && !o.target_pos && !o.blip;
         }},
        {"3|T|1|7|x|2|3|far|10|20|1|5.0|6.0",
         [](const ActiveOp& o) {
             // For kind 3 a distance that cannot be read becomes 2000 instead of 0, and the fence
             // goes no higher than 2, so 3 turns into 1. This matches the limit on the fourth
             // fence setting.
             return o.kind == 3 && o.manager == 7u && o.manager_cut == 0 && o.lethality == 2 && o.fence == 1 &&
                    o.distance_m == 2000 && o.led && o.target_pos == MapPoint{5, 6};
         }},
        {"1|T|1|0|0|0|4|99999999999|10|20|1|0.0|0.0",
         [](const ActiveOp& o) {
             // Two zeros are the stored form of no position, so none is set. A led job needs a
             // target to go to, so the led mark is dropped with it.
             return o.fence == 4 && o.lethality == 0 && o.distance_m == 0xFFFFFFFFu && !o.led && !o.target_pos;
         }},
        {"1|T|1|0|0|0|4|5|10|20|1|7.5", [](const ActiveOp& o) { return !o.led && !o.target_pos; }},
        {"1|T|1|0|0|0|4|5|10|20|0|7.5|inf", [](const ActiveOp& o) { return !o.target_pos; }},
        {"1|T|1|0|0|0|4|5|10|20|0|7.5|-0.5",
         [](const ActiveOp& o) {
             // A position is kept without the led mark. It is only the other way round that one
             // depends on the other.
             return !o.led && o.target_pos == MapPoint{7.5f, -0.5f};
         }},
    };
    for (const Case& c : cases) {
        auto op = parse_active_op_record(c.record);
        ASSERT_TRUE(op.has_value()) << c.record;
        EXPECT_TRUE(c.holds(*op)) << c.record;
    }
    // The start and end minutes are required and have no fallback, unlike most of the fields
    // before them.
    for (const char* bad : {"1|T|1|0|0|0|4|5|10", "1|T|1|0|0|0|4|5|x|20", "1|T|1|0|0|0|4|5|10|-20"})
        EXPECT_FALSE(parse_active_op_record(bad).has_value()) << bad;
}

TEST_F(PersistedState, LoadMendsWhatADamagedStoreLeaves) {
    PersistedLoad report;
    // Soldiers 3, 9 and 11 are all stored as out until 900, but job A lists 3, the op lists 11 and
    // nothing lists 9. Crew ids 44 to 46 belong to nobody on the roster.
    ModState s = loaded(
        {
            {"ostrel.soldiers", "7|Rico|1|0|12|5|99|a1b2|3|2|1500;3|Ann|0|5|5|5|15|0|0|2|900;"
                                "9|Lou|0|5|5|5|15|0|0|2|900;11|Kit|0|5|5|5|15|0|0|2|900"},
            {"ostrel.managers", "15|Vance|10|1|0|0"},
            {"ostrel.active_ops", "0|A|3,44|0|0|1|1|5|1|900;1|B|45,46|0|0|1|1|5|1|900"},
            {"ostrel.heist", "0|0|0:1:900:11"},
        },
        &report);
    ASSERT_EQ(s.soldiers.size(), 4u);
    EXPECT_EQ(s.soldiers[0].status, SoldierStatus::available()); // 7 is on no job
    EXPECT_EQ(s.soldiers[1].status, SoldierStatus::on_mission(900));
    // Nothing would ever bring soldier 9 back, since no job or op has him in its crew, so he is
    // made available.
    EXPECT_EQ(s.soldiers[2].status, SoldierStatus::available());
    EXPECT_EQ(s.soldiers[3].status, SoldierStatus::on_mission(900)); // out on the high-risk op
    ASSERT_EQ(s.active_ops.size(), 1u);                              // B's crew is gone from the roster
    // Job A loses only the unknown 44 and goes on with the crew that exists.
    EXPECT_EQ(s.active_ops[0].crew, std::vector<u32>{3});
    // No next id was stored: it goes above the highest soldier or manager id.
    EXPECT_EQ(s.next_id, 16u);
    // Mending is not skipping: job B was a well-formed record, so its removal is not counted and
    // leaves no line in the log either.
    EXPECT_EQ(report.skipped_records, 0u);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"vellmark: next id 1 is not above the highest id loaded (15); raised to 16"}));

    // The next id has to be above the highest one loaded. With soldier 29, a stored 30 is kept,
    // but 29 is raised to 30, or the next recruit would share an id.
    EXPECT_EQ(loaded({{"ostrel.next_id", "30"}, {"ostrel.soldiers", "29|a|0|5|5|5|15|0|0|0|0"}}).next_id, 30u);
    EXPECT_EQ(loaded({{"ostrel.next_id", "29"}, {"ostrel.soldiers", "29|a|0|5|5|5|15|0|0|0|0"}}).next_id, 30u);
    EXPECT_EQ(loaded({{"ostrel.next_id", "2"}}).next_id, 2u); // nobody loaded: nothing to raise
}

TEST_F(PersistedState, BadRecordsAreSkippedWithOneLineEachAndTheFormatStays) {
    // The soldiers have an empty piece, two bad records and a second soldier 7. Manager 9 repeats
    // the id of soldier Lou, which is refused too because soldiers and managers draw on one range
    // of ids. Lou has a broken byte and a bad outfit, but those fields have fallbacks, so he is
    // kept.
    Entries damaged = {
        {"ostrel.soldiers", "7|Rico|1|5|5|5|15|0|0|0|0;;garbage;8|Ann;7|Twin|0|5|5|5|15|0|0|0|0;"
                            "9|Lou|0|5|5|5|15|0|0|0|0\xff|zz"},
        {"ostrel.managers", "x|M|1|1|1;20|Vance|10|1|0;9|Clash|1|1|1"},
        {"ostrel.active_ops", "0|A|7|0|0|1|1|5|1|900;0|B|7"},
        {"ostrel.hangouts", "1,2;bad"},
    };
    PersistedLoad report;
    ModState s = loaded(damaged, &report);
    // Of two soldiers with the same id the first is kept, so these are Rico and Lou.
    ASSERT_EQ(s.soldiers.size(), 2u);
    EXPECT_EQ(s.soldiers[1].name, "Lou");
    EXPECT_EQ(s.managers.size(), 1u);
    EXPECT_EQ(s.active_ops.size(), 1u);
    EXPECT_EQ(s.hangouts.size(), 1u);
    // Three soldiers, two managers, one job and one hangout.
    EXPECT_EQ(report.skipped_records, 7u);
    // Records are numbered from 1 and the empty piece takes number 2 without a line of its own,
    // which is why "garbage" is record 3.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "vellmark: ostrel.soldiers: bad record 3 skipped: \"garbage\"",
                              "vellmark: ostrel.soldiers: bad record 4 skipped: \"8|Ann\"",
                              "vellmark: ostrel.soldiers: bad record 5 skipped: \"7|Twin|0|5|5|5|15|0|0|0|0\"",
                              "vellmark: ostrel.managers: bad record 1 skipped: \"x|M|1|1|1\"",
                              "vellmark: ostrel.managers: bad record 3 skipped: \"9|Clash|1|1|1\"",
                              "vellmark: ostrel.active_ops: bad record 2 skipped: \"0|B|7\"",
                              "vellmark: ostrel.hangouts: bad record 2 skipped: \"bad\"",
                              "vellmark: next id 1 is not above the highest id loaded (20); raised to 21",
                          }));
}

TEST_F(PersistedState, GarbageNeverCrashesAndWritesBackTheSameFormat) {
    // Mutations of good records and plain noise, in every list key.
    Entries base = entries_of(populated());
    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937_64 rng(20240611);
    // Digits and separators make texts that are nearly right, which get further into the parser
    // than plain noise. The last bytes break UTF-8 when they land alone.
    const char alphabet[] = "0123456789|;,:+-.xaf \t\xc3\xa9\xff";
    u32 total_skipped = 0;
    for (int round = 0; round < 300; ++round) {
        Entries e = base;
        for (auto& [k, v] : e) {
            // About a third of the keys are damaged in each round, so good and bad lists meet in
            // the mending that compares them.
            if (rng() % 3 != 0)
                continue;
            int edits = 1 + int(rng() % 6);
            // Erasing can empty the text, and the remainder by its size below would then divide by
            // zero.
            for (int i = 0; i < edits && !v.empty(); ++i) {
                usize at = rng() % v.size();
                switch (rng() % 3) {
                // One less than the array size, which leaves out the closing zero byte.
                case 0: v[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                // The count may run past the end of the text. The string then erases only up to
                // the end.
                case 1: v.erase(at, 1 + rng() % 4); break;
                default: v.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                }
            }
        }
        PersistedLoad report;
        ModState once = loaded(e, &report);
        total_skipped += report.skipped_records;
        // Whatever was read is written in the one format and reads back the same.
        Entries written = entries_of(once);
        ASSERT_EQ(written.size(), kPersistedKeys.size());
        ModState twice = loaded(written);
        expect_same_persisted(once, twice);
        ASSERT_EQ(entries_of(twice), written) << round;
        EXPECT_LE(once.ops_log.size(), kOpsLogMax);
        EXPECT_LE(once.fallen.size(), kFallenMax);
        EXPECT_GE(once.morale, 10);
        EXPECT_LE(once.colour, 10);
        for (const Soldier& so : once.soldiers) {
            EXPECT_TRUE(so.cmb >= 1 && so.cmb <= 10 && so.cut <= 50);
            // Otherwise a later recruit could be given an id that is already in use.
            EXPECT_LT(so.id, once.next_id);
        }
    }
    // Without this the loop could pass while the damage never touched a record.
    EXPECT_GT(total_skipped, 0u); // the mutations did reach the records
}

class PersistedStore : public PersistedState {
protected:
    void SetUp() override {
        // The base goes first because it provides the host that the steps below work on.
        PersistedState::SetUp();
        set_link_pointer();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        host().write_game_file("mods/ormel_vellmark.dll", "MZ"); // the mods folder the DLL is in
    }
};

TEST_F(PersistedStore, SaveCommitsAtOnceAndAFreshStartLoadsIt) {
    ModCell context{std::string("ormel-vellmark")};
    SharedModState shared = SharedModState::create();
    *shared.cell().borrow() = populated();
    {
        // Saving only reads the state, so a shared borrow is enough. The block ends it along with
        // the saved status.
        auto s = shared.cell().borrow_shared();
        Status saved = save_persisted_state(context, 9000, *s);
        ASSERT_TRUE(saved.is_ok()) << saved.error().display();
    }
    // No changed entry is waiting for a later write, so the file read next must already hold the
    // state.
    EXPECT_EQ(context.borrow()->store.changed, 0u);
    std::string file = host().read_game_file("mods/ormel-vellmark/store.txt");
    // Searching backwards from position 0 can match only at the start, so this checks how the file
    // begins: a heading line, then one key and value per line with a tab between.
    EXPECT_EQ(file.rfind("# Ormel store 1\nostrel.rep\t1234\nostrel.alignment\t-37\n", 0), 0u) << file;

    // A second context with the same name finds the same file but shares no memory with the first,
    // as after a restart of the game.
    ModCell restarted{std::string("ormel-vellmark")};
    SharedModState fresh = SharedModState::create();
    PersistedLoad report = load_persisted_state(restarted, fresh.cell());
    EXPECT_TRUE(report.prompt_style_present);
    // The load takes the cell itself and must have given it back, or the borrow on the next line
    // would be fatal.
    EXPECT_FALSE(fresh.cell().is_borrowed());
    expect_same_persisted(populated(), *fresh.cell().borrow());
}
