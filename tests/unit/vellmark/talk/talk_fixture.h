// The stand-in world for crew talk: a player far from the origin, crew peds beside him,
// the crew's speech style defined, and what the mod's speech sent, decoded.
#pragma once

#include <string>
#include <vector>

#include "tests/unit/ormel/game/fixture_play.h"
#include "ormel/events/speech_request.h"
#include "ormel/game/entities/entity_writes.h"
#include "ormel/game/entities/handles.h"
#include "vellmark/crew/crew_services.h"
#include "vellmark/state/talk_state.h"

class TalkWorld : public GamePlayWorld {
protected:
    // Hours after boot, as the real clock is: rules about "the last time" must hold then.
    static constexpr ormel::u64 kBoot = 5 * 3600 * 1000ull;

    void SetUp() override {
        GamePlayWorld::SetUp();
        host().advance_ms(kBoot);
        ormel::register_crew_speech_style(ormel::CallCtx{context(), now()}, 1);
    }

    standin::EntityRef crew_ped(ormel::Vec3 at = {104, 200, 10}) {
        return game().spawn(standin::Kind::Ped, {{at.x, at.y, at.z}});
    }
    void move_to(const standin::EntityRef& e, ormel::Vec3 at) {
        ASSERT_TRUE(ormel::set_ped_position(ped(e), at).is_ok());
    }
    static ormel::Handle handle(const standin::EntityRef& e) { return ormel::script_handle(entity(e)).value(); }
    ormel::u32 pool_handle_of_player() { return game().pool_handle(player()); }
    // Clock only: the world does not need to move for speech.
    void wait(ormel::u64 ms) { host().advance_ms(ms); }

    // Every line the mod sent since the last call, oldest first.
    std::vector<ormel::SpeechRequest> said() {
        std::vector<ormel::SpeechRequest> out;
        auto ctx = context().borrow();
        for (const ormel::LocalEvent& e : ctx->local_events) {
            std::optional<std::vector<ormel::EventValue>> v = ormel::decode_event_payload(e.payload);
            if (!v)
                continue;
            if (std::optional<ormel::SpeechRequest> r = ormel::speech_request_of(*v))
                out.push_back(*r);
        }
        ctx->local_events.clear();
        return out;
    }
    std::vector<std::string> said_texts() {
        std::vector<std::string> out;
        for (const ormel::SpeechRequest& r : said())
            out.push_back(r.text);
        return out;
    }

    ormel::TalkState talk;
};
