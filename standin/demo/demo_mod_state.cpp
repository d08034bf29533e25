// Demo step: the crew's state survives a restart, and a store.txt the player broke by hand
// still loads, the broken soldier left out.
#include "standin/demo/demo_mod_state.h"

#include <cstdio>
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel/context.h"
#include "vellmark/state/persisted_state.h"

namespace standin {

namespace {

using namespace ormel;

// The answer is either `buf` or a string literal that leaves `buf` untouched, so callers must use
// the returned pointer rather than read `buf`. The buffer has to outlive that pointer.
const char* status_text(const Soldier& s, char* buf, usize size) {
    switch (s.status.kind) {
    case SoldierStatus::Kind::OnMission:
        std::snprintf(buf, size, "out on a job until minute %llu",
                      static_cast<unsigned long long>(s.status.return_at_min));
        return buf;
    case SoldierStatus::Kind::Imprisoned: std::snprintf(buf, size, "in jail, bail $%u", s.status.bail_cost); return buf;
    default: return "available";
    }
}

} // namespace

bool demo_mod_state(const DemoHost& host) {
    std::printf("demo: the crew's books from an evening of play are saved: 4 soldiers, a job under way, the Safe\n");
    set_link_pointer();
    // A mod folder of its own, so that the demo mod's store stays as the session left it.
    const std::string mod_id = "ormel-vellmark-evening";
    const std::string path = "mods/" + mod_id + "/store.txt";
    ModState evening;
    evening.rep = 180;
    evening.safe = 48'500;
    evening.game_minutes = 1200;
    // One past the highest id handed out below (4). The check at the end expects this number back
    // as saved.
    evening.next_id = 5;
    const char* names[] = {"Rico", "Ann", "Lou", "Kit"};
    for (u32 id = 1; id <= 4; ++id) {
        Soldier s;
        s.id = id;
        s.name = names[id - 1];
        evening.soldiers.push_back(s);
    }
    evening.soldiers[0].elite = true;
    // Rico's return minute equals the job's `end_min` below, and he is the one id in its `crew`.
    // With the clock at 1200, the job is still under way when saved.
    evening.soldiers[0].status = SoldierStatus::on_mission(1500);
    evening.soldiers[1].status = SoldierStatus::imprisoned(2500);
    ActiveOp job;
    job.kind = 1;
    job.target = "Vice Beach Strip";
    job.crew = {1};
    job.start_min = 1200;
    job.end_min = 1500;
    evening.active_ops.push_back(job);
    evening.ops_log = {"[JOB] Sent Rico on a Jewelry Heist", "[BAIL] Ann got locked up"};
    {
        // This context ends with the block, so the load further down goes through a ModCell of its
        // own and has to get the crew from the file, not from entries held in memory.
        ModCell context{mod_id};
        if (save_persisted_state(context, 1000, evening).is_error()) {
            std::printf("demo: the save failed\n");
            return false;
        }
    }
    std::string file = host.read_game_file(path);
    // The leading `;` ties the match to the start of a record, so a 3 or a Lou elsewhere in the
    // text is not taken for it.
    usize lou = file.find(";3|Lou|");
    if (lou == std::string::npos) {
        return false;
    }
    // `lou + 1` steps over the `;`, which keeps the record apart from the one before it. The six
    // characters `3|Lou|` become the six of `3 Lou?`: the length stays the same, but both field
    // separators are gone.
    file.replace(lou + 1, 6, "3 Lou?");
    host.write_game_file(path, file);
    std::printf("demo: the player edits store.txt by hand and breaks Lou's line; the game starts again\n");

    ModCell restarted{mod_id};
    ModStateCell cell;
    PersistedLoad load = load_persisted_state(restarted, cell);
    auto s = cell.borrow();
    std::printf("demo:   Safe $%llu, next id %u, %u broken record(s) left out; the roster:\n",
                static_cast<unsigned long long>(s->safe), s->next_id, load.skipped_records);
    for (const Soldier& so : s->soldiers) {
        char buf[64];
        std::printf("demo:     #%u %s%s: %s\n", so.id, so.name.c_str(), so.elite ? " (elite)" : "",
                    status_text(so, buf, sizeof buf));
    }
    for (const std::string& line : s->ops_log)
        std::printf("demo:   Ops Log: %s\n", line.c_str());
    // Four soldiers less the broken one leaves three, with one record counted as skipped. Rico
    // comes before Lou, so he is still at index 0.
    bool worked = s->soldiers.size() == 3 && load.skipped_records == 1 && s->safe == 48'500 && s->next_id == 5 &&
                  s->soldiers[0].status == SoldierStatus::on_mission(1500) && s->active_ops.size() == 1;
    if (!worked)
        std::printf("demo: the crew did not come back as it was saved\n");
    return worked;
}

} // namespace standin
