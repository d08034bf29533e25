// The crew's stand-in world with the boss as Jason, the crew's speech style defined, the
// bank's currencies at hand and what the mod's speech sent, decoded.
#pragma once

#include <string>
#include <vector>

#include "tests/unit/vellmark/crew_world.h"
#include "ormel-rt/game_build/bank.h"
#include "ormel/events/speech_request.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/mod/persistence.h"

class FavoursWorld : public CrewWorld {
protected:
    static constexpr ormel::u32 kUnified = ormel::game_build::kUnifiedCurrency;
    static constexpr auto kOlder = ormel::game_build::kOlderCurrencies;

    void SetUp() override {
        CrewWorld::SetUp();
        game().add_model({ormel::game_build::kJasonModel, standin::ModelKind::Ped});
        game().add_model({ormel::game_build::kLuciaModel, standin::ModelKind::Ped});
        game().set_model(player(), ormel::game_build::kJasonModel);
        ormel::register_crew_speech_style(ctx(), 1);
        ormel::testing_only::reset_mod_state_saves();
    }

    standin::EntityRef crew_ped(ormel::Vec3 at) { return game().spawn(standin::Kind::Ped, {{at.x, at.y, at.z}}); }
    static ormel::Handle handle(const standin::EntityRef& e) { return ormel::script_handle(entity(e)).value(); }
    ormel::Vec3 player_at() {
        const standin::Vec p = game().position(player());
        return {p.x, p.y, p.z};
    }

    // Every line the mod's speech sent since the last call, oldest first.
    std::vector<ormel::SpeechRequest> said() {
        std::vector<ormel::SpeechRequest> out;
        auto c = context().borrow();
        for (const ormel::LocalEvent& e : c->local_events) {
            std::optional<std::vector<ormel::EventValue>> v = ormel::decode_event_payload(e.payload);
            if (!v)
                continue;
            if (std::optional<ormel::SpeechRequest> r = ormel::speech_request_of(*v))
                if (r->kind == ormel::SpeechRequest::Kind::Say)
                    out.push_back(*r);
        }
        c->local_events.clear();
        return out;
    }

    // Every dollar the boss has: the wallet's cash item, every currency kind and the Safe.
    ormel::i64 books() {
        ormel::i64 sum = game().item_count(player(), kCash) + game().currency(player(), kUnified);
        for (ormel::u32 k : kOlder)
            sum += game().currency(player(), k);
        return sum + static_cast<ormel::i64>(cell().borrow()->safe);
    }
};
