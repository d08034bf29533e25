// Crew looks: a soldier keeps the clothes he joined in. His look is read from his ped
// once it is seen with the boss, and a crew ped spawned for him later in other clothes
// is dressed back in it by a chain of two timed tasks (the outfit streams in, then the
// ped shows it). The game outfit a chain holds goes back to the game exactly once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/engine/engine_types.h"
#include "ormel/context.h"
#include "ormel/game/entities/entity.h"
#include "ormel/game/spawning/outfits.h"
#include "ormel/schedule.h"
#include "vellmark/state/soldier.h"

namespace ormel {

struct ModState;

inline constexpr u64 kDressStepMs = 10000;  // each task's wait for the game
inline constexpr u64 kDressRetryMs = 12000; // between two dressings of one ped
inline constexpr u8 kDressTries = 3;

// A game outfit id held by whoever owns this; given back when it goes, unless it was
// given back (or handed on) before.
class HeldOutfit {
public:
    HeldOutfit() = default;
    explicit HeldOutfit(u32 id) : id_(id) {}
    HeldOutfit(HeldOutfit&& other) noexcept : id_(other.id_) { other.id_.reset(); }
    HeldOutfit& operator=(HeldOutfit&& other) noexcept {
        if (this != &other) {
            release();
            id_ = other.id_;
            other.id_.reset();
        }
        return *this;
    }
    HeldOutfit(const HeldOutfit&) = delete;
    HeldOutfit& operator=(const HeldOutfit&) = delete;
    ~HeldOutfit() { release(); }

    std::optional<u32> id() const { return id_; }
    void release();

private:
    std::optional<u32> id_;
};

// Waits for the prepared outfit to stream in, puts it on the ped and hands on to the
// apply task; gives the outfit back when the chain ends here.
struct OutfitStreamTask {
    std::optional<std::string> name; // taken once, when the chain ends or moves on
    HeldOutfit outfit;
    std::vector<LookPair> look;
    Handle ped;
    u64 deadline = 0;
    u64 period = 1;

    TimerAnswer operator()(const CallCtx& ctx, u64 now);
};

// Watches the ped until it shows the look, then gives the outfit back.
struct OutfitApplyTask {
    std::vector<LookPair> look; // sorted
    Handle ped;
    std::optional<std::string> name;
    HeldOutfit outfit;
    u64 deadline = 0;
    u64 period = 1;

    TimerAnswer operator()(const CallCtx& ctx, u64 now);
};

// The crew peds with the boss (followers, then the led job's squad): each unsettled one
// gets its look recorded, is seen wearing it, or is dressed in it (three tries at most,
// 12 s apart). Saves the state once when a look was recorded.
void keep_crew_looks(const CallCtx& ctx, ModState& state);

} // namespace ormel
