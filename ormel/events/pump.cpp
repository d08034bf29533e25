/*
 * Runs one pass of event delivery: received events first, then changes of the player, then
 * entities that came or went. Received events are taken out of the context in one short borrow and
 * handed to the handlers afterwards. The other two parts are polled, each with its own stored
 * time, and collect their changes in full before the first handler runs. A handler that fails is
 * logged and the remaining handlers still run.
 */
#include "ormel/events/pump.h"

#include <algorithm>

#include "ormel-rt/bus/ring.h"
#include "ormel-rt/host/log.h"
#include "ormel/events/speech_request.h"
#include "ormel/game/entities/entity_reads.h"
#include "ormel/profile.h"
#include "ormel/runtime.h"
#include "ormel/speech/speech_lines.h"

namespace ormel {

namespace {

struct Delivery {
    std::vector<LocalEvent> local;
    BusEventBatch ring;
};

// Events wait when the queue holds some or the ring's counter moved past the
// reading position; the counter is peeked without the lock, the read takes it.
bool events_waiting(const ModContext& ctx) {
    if (!ctx.local_events.empty())
        return true;
    return ctx.bus.attached() && bus::load(ctx.bus.block->event_counter) > ctx.bus.read_position;
}

// The payload is only viewed, so the caller's string must outlive the call. An event whose payload
// does not decode is dropped before any handler sees it.
void deliver(RuntimeState& state, std::string name, std::string sender, std::string_view payload, u64 now) {
    std::optional<std::vector<EventValue>> values = decode_event_payload(payload);
    if (!values)
        return;
    ReceivedEvent event{std::move(name), std::move(sender), std::move(*values)};
    // A speech request is admitted before the handlers run, and they still receive the event like
    // any other.
    if (event.name == kSpeechEventName && state.settings.speech_enabled)
        if (std::optional<SpeechRequest> request = speech_request_of(event.values))
            admit_speech_request(state, *request, event.sender, now);
    for (EventHandler& h : state.events.handlers) {
        if (h.name != kEveryEvent && h.name != event.name)
            continue;
        ProfileSample sample(state.context);
        Status r = h.handler.call(CallCtx{state.context, now}, event);
        sample.finish("event:", h.name);
        if (r.is_error())
            log_fmt("event `{}` handler failed: {}", event.name, r.error());
    }
}

void pump_waiting(RuntimeState& state, u64 now) {
    // The block below ends the borrow before handlers run with the same context. The swap leaves
    // the context's queue empty, so an event queued there during delivery waits for the next pass
    // instead of growing the list being walked.
    Delivery d;
    {
        auto ctx = state.context.borrow();
        d.local.swap(ctx->local_events);
        if (ctx->bus.attached())
            d.ring = bus_read_events(ctx->bus);
    }
    if (d.ring.overwritten)
        log_fmt("events: {} event(s) from other mods were overwritten before this mod read them", d.ring.overwritten);
    for (LocalEvent& e : d.local)
        deliver(state, std::move(e.name), std::move(e.sender), e.payload, now);
    for (BusEventRead& e : d.ring.events)
        deliver(state, std::move(e.name), std::move(e.sender), e.payload, now);
}

// The idle frame's whole cost when nothing waits: one borrow and two loads.
void pump_received(RuntimeState& state, u64 now) {
    // The borrow is a temporary that ends with the condition, before pump_waiting takes its own.
    if (events_waiting(*state.context.borrow()))
        pump_waiting(state, now);
}

void pump_game_events(RuntimeState& state, u64 now) {
    EventsState& ev = state.events;
    PlayerWatch& watch = ev.player;
    // A clock behind the stored time counts as no time passed.
    const u64 passed = now >= watch.sampled_at ? now - watch.sampled_at : 0;
    if (passed < kPlayerSampleMs)
        return;
    // Counts from this frame, not from the due time, so late frames are not caught up: sampled at
    // 1000 and then at 1130, the next sample is due at 1230.
    watch.sampled_at = now;
    std::vector<GameEvent> events = compare_player_samples(watch, read_player_sample(), ev.zones);
    for (const GameEvent& e : events) {
        for (GameEventHandler& h : ev.game_handlers) {
            ProfileSample sample(state.context);
            Status r = h.call(CallCtx{state.context, now}, e);
            sample.finish("event:", game_event_name(e.kind));
            if (r.is_error())
                log_fmt("game event `{}` handler failed: {}", game_event_name(e.kind), r.error());
        }
    }
}

void pump_entities(RuntimeState& state, u64 now) {
    EventsState& ev = state.events;
    EntityWatch& watch = ev.entities;
    const u64 passed = now >= watch.sampled_at ? now - watch.sampled_at : 0;
    if (passed < kEntitySampleMs)
        return;
    watch.sampled_at = now;
    std::vector<EntityKind> kinds;
    for (const EntityCreatedHandler& h : ev.created_handlers)
        kinds.push_back(h.kind);
    for (const EntityRemovedHandler& h : ev.removed_handlers)
        kinds.push_back(h.kind);
    // std::unique drops only neighbours, hence the sort. A kind with several handlers, or with
    // both created and removed ones, is sampled once per pass.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    std::vector<Entity> created;
    std::vector<RemovedEntity> removed;
    for (EntityKind kind : kinds)
        track_kind(watch, kind, sample_pool(kind), entity_model, created, removed);
    // Created entities of every kind go out before removed ones, so for a reused address the new
    // entity is announced before the old one's removal.
    for (const Entity& e : created) {
        for (EntityCreatedHandler& h : ev.created_handlers) {
            if (h.kind != e.kind)
                continue;
            Status r = h.handler.call(CallCtx{state.context, now}, e);
            if (r.is_error())
                log_fmt("entity created handler failed: {}", r.error());
        }
    }
    for (const RemovedEntity& e : removed) {
        for (EntityRemovedHandler& h : ev.removed_handlers) {
            if (h.kind != e.entity.kind)
                continue;
            Status r = h.handler.call(CallCtx{state.context, now}, e);
            if (r.is_error())
                log_fmt("entity removed handler failed: {}", r.error());
        }
    }
}

} // namespace

void runtime_pump_events(RuntimeState& state, u64 now_ms) {
    pump_received(state, now_ms);
    // With no handlers registered the polling is skipped whole, so the player and the pools are
    // not read.
    if (!state.events.game_handlers.empty())
        pump_game_events(state, now_ms);
    if (!state.events.created_handlers.empty() || !state.events.removed_handlers.empty())
        pump_entities(state, now_ms);
}

} // namespace ormel
