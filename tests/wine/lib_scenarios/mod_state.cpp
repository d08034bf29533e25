// The mod's lasting state under Windows: a populated state saved through the store's file
// functions and loaded by a fresh start, the damaged records of a hand-edited file skipped.
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel/context.h"
#include "ormel/store.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"
#include "vellmark/state/persisted_state.h"

namespace {

// Fills the state with values that a lossy writer or reader would change, since the scenario
// compares what comes back with this same object. The ids agree with each other: soldiers take 1
// to 24, the manager 30, and next_id 31 lies above them all.
ormel::ModState crew_state() {
    using namespace ormel;
    ModState s;
    s.rep = 820;
    s.alignment = -64;
    // Above 2147483647, so a signed 32-bit step on the way through the file would spoil it.
    s.safe = 4'000'000'123;
    s.game_minutes = 90'000;
    s.next_id = 31;
    s.fences = {0, 4, 2, 2};
    for (u32 id = 1; id <= 24; ++id) {
        Soldier so;
        so.id = id;
        // Soldier 3 gets a multi-byte UTF-8 character and two trailing spaces, so a reader that
        // trims names or mangles non-ASCII bytes fails the comparison.
        so.name = "Soldier " + std::to_string(id) + (id == 3 ? " \xe2\x98\x85  " : "");
        // The top bit is set, so the number fits only an unsigned 64-bit parse.
        so.model = 0xfbf1dae41545b75dull + id;
        so.look = {{1, id}, {11, 0xffffffffu}};
        so.elite = id % 5 == 0;
        // Runs from 1 to 10: id 9 gives 10, id 10 gives 1 again.
        so.cmb = static_cast<u8>(1 + id % 10);
        // Soldiers 1 and 2 are the crew of the operation below, and their 90300 equals its
        // end_min.
        if (id <= 2)
            so.status = SoldierStatus::on_mission(90'300);
        if (id == 4)
            so.status = SoldierStatus::imprisoned(7500);
        s.soldiers.push_back(so);
    }
    Manager m;
    m.id = 30;
    m.name = "Vance";
    m.role = manager_role::kRecruiter;
    m.next_free_min = 90'240;
    s.managers.push_back(m);
    ActiveOp op;
    op.kind = 1;
    op.target = "Starfish Island Estates";
    op.crew = {1, 2};
    op.manager = 30;
    op.manager_cut = 12;
    op.start_min = 90'000;
    op.end_min = 90'300;
    op.target_pos = MapPoint{-1500.5f, 420.0f};
    op.led = true;
    s.active_ops.push_back(op);
    for (int i = 0; i < 30; ++i)
        s.ops_log.push_back("[JOB] line " + std::to_string(i));
    s.hangouts = {{12, -34}, {-560, 7800}};
    s.fallen = {"Tito"};
    s.last_called = 4;
    s.heist.yacht_owned = true;
    s.heist.yacht_approach = 1;
    return s;
}

} // namespace

WIN_SCENARIO(mod_state_round_trip) {
    winhost::link_in_process(host);
    ormel::set_link_pointer();
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    CreateDirectoryW((host.game_dir() + L"mods").c_str(), nullptr);

    const ormel::ModState before = crew_state();
    {
        // This context ends with the block, so the load below goes through a new one with the same
        // name.
        ormel::ModCell context{std::string("ormel-vellmark")};
        WCHECK(ormel::save_persisted_state(context, 1000, before).is_ok());
    }
    const std::string file = host.read_game_file("mods\\ormel-vellmark\\store.txt");
    // rfind with position 0 tests the prefix only: the header line, then tab-separated keys in a
    // fixed order.
    WCHECK(file.rfind("# Ormel store 1\nostrel.rep\t820\nostrel.alignment\t-64\n", 0) == 0);

    ormel::ModCell restarted{std::string("ormel-vellmark")};
    ormel::ModStateCell cell;
    const ormel::PersistedLoad load = ormel::load_persisted_state(restarted, cell);
    // A skip here would mean that the writer produced a record its own reader rejects.
    WCHECK_EQ(load.skipped_records, 0u);
    {
        auto after = cell.borrow();
        WCHECK(after->soldiers == before.soldiers);
        WCHECK(after->soldiers[2].name == "Soldier 3 \xe2\x98\x85  ");
        WCHECK(after->managers == before.managers);
        WCHECK(after->active_ops == before.active_ops);
        WCHECK(after->ops_log == before.ops_log);
        WCHECK(after->hangouts == before.hangouts);
        WCHECK(after->heist == before.heist);
        WCHECK_EQ(after->safe, before.safe);
        WCHECK(after->fences == before.fences);
        WCHECK(after->last_called == before.last_called);
        WCHECK_EQ(after->next_id, 31u);
    }

    // A hand-edited file: a broken soldier and a job whose crew is gone; the next save writes
    // the same format as before.
    std::string edited = file;
    const std::string soldiers_key = "ostrel.soldiers\t";
    // Both records go in front of the saved ones. The first is malformed; the second is well
    // formed with id 99, far above the saved next_id of 31.
    edited.insert(edited.find(soldiers_key) + soldiers_key.size(), "oops|x;99|Ghost|0|5|5|5|15|0|0|2|1;");
    host.write_game_file("mods\\ormel-vellmark\\store.txt", edited);
    ormel::ModCell again{std::string("ormel-vellmark")};
    ormel::ModStateCell cell2;
    WCHECK_EQ(ormel::load_persisted_state(again, cell2).skipped_records, 1u);
    {
        auto s = cell2.borrow();
        // The 24 saved soldiers plus the ghost; the malformed record adds none.
        WCHECK_EQ(s->soldiers.size(), 25u);
        // The stored 31 gives way to 99 + 1, so a new id can't collide with a loaded one.
        WCHECK_EQ(s->next_id, 100u); // above the ghost's id
        // Removing a soldier doesn't lower next_id, which is still 100 in the rewritten file.
        s->soldiers.erase(s->soldiers.begin());
        WCHECK(ormel::save_persisted_state(again, 2000, *s).is_ok());
    }
    const std::string rewritten = host.read_game_file("mods\\ormel-vellmark\\store.txt");
    // A skipped record is dropped for good by the next save.
    WCHECK(rewritten.find("oops") == std::string::npos);
    WCHECK(rewritten.find("\nostrel.next_id\t100\n") != std::string::npos);
}
