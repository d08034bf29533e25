// The high-risk ops inside the Windows process: the Elite Unit, the bribe and the
// Speedboat bought through the pay operation, The Yacht Job launched with the best
// twelve, and the mod tick deciding it once the job clock reaches its end.
#include <optional>
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/context.h"
#include "standin/game/game.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/state_cell.h"
#include "vellmark/tick/mod_tick.h"

WIN_SCENARIO(high_risk_launch_and_tick) {
    using namespace ormel;
    winhost::link_in_process(host);
    standin::Game game;
    ORMEL_LINK.image_base = game.base();
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    game.add_item(0x7C407083, 0x11111111);
    auto me = game.spawn(standin::Kind::Ped, {{10, 20, 5}});
    game.set_player(&me);
    ModCell context(std::string("ormel-vellmark"));
    std::optional<SharedModState> shared = SharedModState::create();
    ModStateCell& cell = shared->cell();
    {
        // The borrow lives only in this block, so it has ended before the ops below use the same
        // cell.
        auto s = cell.borrow();
        // Enough for all three purchases: they cost 355,000 together, so the Safe can pay without
        // the wallet.
        s->safe = 600'000;
        s->game_minutes = 20'000;
        s->heist.yacht_accepted = true;
        // Thirteen soldiers for a crew of twelve, so one must stay behind. The values run 2 to 7,
        // then 1 to 7, which makes id 7 the only one with cmb 1.
        for (u32 id = 1; id <= 13; ++id) {
            Soldier so;
            so.id = id;
            so.name = std::to_string(id);
            so.name.insert(so.name.begin(), 'S');
            so.cmb = static_cast<u8>(1 + id % 7);
            s->soldiers.push_back(so);
        }
    }
    const CallCtx ctx{context, now_ms()};
    WCHECK(train_elite_unit(ctx, cell, HighRiskOp::Yacht).is_ok());
    WCHECK(buy_heist_prep(ctx, cell, HighRiskOp::Yacht, 3).is_ok());
    WCHECK(stage_approach_vehicle(ctx, cell, 1).is_ok());
    WCHECK(launch_high_risk_op(ctx, cell, HighRiskOp::Yacht).is_ok());
    const auto& texts = game.screen_texts();
    WCHECK_EQ(texts.size(), std::size_t{4});
    // A failed WCHECK does not end the scenario, so the size is tested again before index 3 is
    // read.
    if (texts.size() == 4)
        WCHECK(texts[3].text ==
               "The Yacht Job launched! 12 soldiers committed (63% odds, ~8h 00m). Expect heavy resistance.");
    {
        auto s = cell.borrow_shared();
        WCHECK_EQ(s->safe, u64{600'000 - 150'000 - 120'000 - 85'000});
        // The end minute is the start plus the eight hours in the text: 20,000 + 480 = 20,480.
        WCHECK(s->heist.op.has_value() && s->heist.op->crew.size() == 12 && s->heist.op->end_min == 20'480);
    }

    // The tick leaves it until the end minute, then decides it.
    cell.borrow()->game_minutes = 20'479;
    // One minute short of the end: the op must survive this tick. The context is rebuilt for each
    // tick so that it carries the current time.
    WCHECK(!tick_world(CallCtx{context, now_ms()}, cell).error.has_value());
    WCHECK(cell.borrow_shared()->heist.op.has_value());
    cell.borrow()->game_minutes = 20'480;
    host.advance_ms(1000);
    WCHECK(!tick_world(CallCtx{context, now_ms()}, cell).error.has_value());
    auto s = cell.borrow_shared();
    WCHECK(!s->heist.op.has_value());
    WCHECK_EQ(s->total_ops, u32{1});
    // Holds whether the job succeeds or fails: no one may stay marked as on a mission once the op
    // is gone.
    for (const Soldier& so : s->soldiers)
        WCHECK(!so.status.is(SoldierStatus::Kind::OnMission));
    WCHECK(!texts.empty() && texts.back().text.rfind("The Yacht Job ", 0) == 0);
    // Either outcome is accepted, each with its own state. Success adds the payout, 245,000 +
    // 1,250,000 = 1,495,000; failure uses up the bribe but keeps the Elite Unit.
    WCHECK(s->heist.yacht_owned ? s->safe == 245'000 + 1'250'000 : !s->heist.yacht_bribe && s->heist.yacht_elite);
}
