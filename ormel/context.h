// The per-mod context that mod callbacks borrow one at a time, and the CallCtx
// every callback receives.
#pragma once

#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/cell.h"
#include "ormel-rt/engine/command_table.h"
#include "ormel/game/world/blip_link.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/game/inventory/weapon_draw.h"
#include "ormel/game/tasks/seating.h"
#include "ormel/game/spawning/spawn.h"
#include "ormel/game/spawning/streaming.h"
#include "ormel/events/local_events.h"
#include "ormel/menu/text_prompt_request.h"
#include "ormel/movie/movie_scene.h"
#include "ormel/profile.h"
#include "ormel/prompts/prompt_state.h"
#include "ormel/schedule.h"
#include "ormel/speech/board.h"
#include "ormel/store.h"

namespace ormel {

struct ModContext {
    explicit ModContext(std::string id) : mod_id(id), store(std::move(id)) {}

    std::string mod_id;
    Schedule schedule;
    Store store;
    // The game's script commands by hash, scanned on the first lookup.
    CommandTable command_table;
    // How long an action waiting for a model keeps being retried (ormel.model_wait_ms).
    u64 model_wait_ms = 5000;
    // One streaming request per model, in order of issue.
    ModelRequests model_requests;
    // Vehicles just created, until their set-up is over.
    std::vector<VehicleSetup> vehicle_setups;
    // The player's seating waiting for a vehicle's seats.
    std::vector<PendingSeat> pending_seats;
    // New peds' default outfits waiting for the game to have them ready.
    std::vector<PendingOutfit> pending_outfits;
    // Given weapons waiting to arrive in the inventory and be drawn.
    std::vector<PendingWeaponDraw> weapon_draws;
    // Blips that follow their entities, at most one link per blip.
    std::vector<BlipLink> blip_links;
    // Scenes on their way out of the game's UI, one release step a second.
    std::vector<RetiredScene> retired_scenes;
    // Set by mod code (or the pad-menu picker) to ask for the mod's first menu.
    bool open_menu_request = false;
    // Set while a text prompt is shown.
    bool text_prompt_open = false;
    // A text prompt asked for, until the tick takes it.
    std::optional<TextPromptRequest> text_prompt_request;
    // Set by unload before the unload hooks run.
    bool unloading = false;
    // This mod's slot on the mods' bus.
    BusAttachment bus;
    // Events sent while the mod holds no bus slot, until the events pump takes them.
    std::vector<LocalEvent> local_events;
    // Profile scopes, the report period and the sampling switch.
    ProfileState profile;
    // The button prompts: records, the prompts asked for, the bar on the screen.
    PromptState prompts;
    // The speech styles the mod defined and its speech event rate window.
    SpeechSender speech;
};

class ModCell : public BorrowCell<ModContext> {
public:
    using BorrowCell<ModContext>::BorrowCell;

    // Raised with a text prompt request put into the context, so that the tick
    // looks into the context for one only then.
    bool text_prompt_waiting = false;
    // What the framework's input layers last found, for the mod's own pad reading (game
    // thread only): the player used the pad last, and a menu of this runtime is open.
    bool last_input_pad = false;
    bool menu_open = false;
};

struct CallCtx {
    ModCell& context;
    u64 now;
};

} // namespace ormel
