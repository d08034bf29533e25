// Outfits: the game's outfit ids and their items, the descriptors that can be put
// on a ped, and new peds' default outfits waiting to stream in.
#pragma once

#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel-rt/text/format.h"
#include "ormel/game/entities/entity.h"

namespace ormel {

struct ModContext;

// One outfit item as the game keeps it.
struct Item {
    u32 hash = 0;
    u32 variant = 0;

    bool operator==(const Item&) const = default;
    void fmt_debug(TextSink& sink) const;
};

// What the game gives for an outfit and takes to put it on a ped.
struct OutfitDescriptor {
    u64 word = 0;
    u32 tail = 0;

    bool operator==(const OutfitDescriptor&) const = default;
};

// A freshly created ped's default outfit, applied once the game has it ready.
struct PendingOutfit {
    OutfitDescriptor descriptor;
    u64 ped = 0; // object address
    u64 queued_at = 0;
    u32 pool_handle = 0;
};

// Outfit ids are game resources: whoever holds one gives it back with release_outfit.
// Refused "no free outfit" when the game's id has all low 16 bits set.
Result<u32> new_outfit();
void release_outfit(u32 id);
// Refused when the game has no such item or it does not fit.
Status outfit_add_item(u32 id, const Item& item);
OutfitDescriptor outfit_descriptor(u32 id);
bool outfit_ready(const OutfitDescriptor& descriptor);
// False without asking the game to apply it while the outfit is not ready.
Result<bool> apply_outfit(const Ped& ped, const OutfitDescriptor& descriptor);

// Asks the game to stream an outfit's items in; false when it refused.
bool request_outfit_stream(u32 id);

// A new outfit filled from the ped's clothes; the id is given back on every failure.
Result<u32> capture_ped_outfit(const Ped& ped);
// At most 255 items, copied under the game's lock; empty when the outfit has none.
std::vector<Item> outfit_items(u32 id);

// One pass over the pending outfits: gone peds dropped, ready outfits applied,
// the rest kept for 15000 ms after they were queued.
void drain_pending_outfits(ModContext& context, u64 now);

} // namespace ormel
