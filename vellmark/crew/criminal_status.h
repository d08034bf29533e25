// The boss's criminal status follows the organisation's alignment: the tier of an
// alignment, the feedback while the game's profile already shows it, and writing the
// profile values until the game reads the wanted tier back. The game's profile is
// reached through CriminalProfile, so a test can play it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"
#include "ormel/context.h"

namespace ormel {

// 1 Psycho, 2 Violent, 3 Hardened, 4 Professional.
u8 criminal_tier_for_alignment(i32 alignment);
std::string_view criminal_tier_name(u8 tier);
// "1/4 - Psycho" and so on.
std::string_view criminal_tier_label(u8 tier);
// The raw profile value the game reads back for a tier: 2, 4, 5 or 7.
i32 criminal_tier_raw(u8 tier);

// The game's criminal profile values.
class CriminalProfile {
public:
    // The tier the game shows now, read through the profile values in their order.
    virtual Result<u8> tier() = 0;
    virtual Result<i32> read(u32 id) = 0;
    virtual Status write(u32 id, float value) = 0;
    // The game's preparation of a value before it is matched (its result is not used).
    virtual Status prepare(u32 id) = 0;
    // The value before the change, as the game's command answers it.
    virtual Result<u64> value_before(u32 id) = 0;

protected:
    ~CriminalProfile() = default;
};

// When the "stays" feedback was last shown; process-wide, never saved. Kept apart from its
// time, so feedback at clock 0 still counts.
struct CriminalFeedbackMemo {
    std::optional<u64> last_ms;
};

inline constexpr u64 kCriminalFeedbackGapMs = 60000;

struct CriminalSync {
    std::vector<std::string> log; // lines for the log, in order
    std::string notification;     // empty: nothing to show
    std::optional<Error> error;   // the write ended on this error
};

// `change` has already been added to `alignment`; it picks the feedback and whether
// there is any. A failed write puts back every value it changed and ends with the error.
CriminalSync sync_criminal_profile(CriminalProfile& profile, CriminalFeedbackMemo& memo, u64 now, i32 alignment,
                                   i32 change);

// The game's own profile, through its script commands.
class GameCriminalProfile final : public CriminalProfile {
public:
    explicit GameCriminalProfile(ModCell& context) : context_(context) {}
    Result<u8> tier() override;
    Result<i32> read(u32 id) override;
    Status write(u32 id, float value) override;
    Status prepare(u32 id) override;
    Result<u64> value_before(u32 id) override;

private:
    ModCell& context_;
};

// Brings the game's profile in line with the state's alignment after a change of
// `change`: its lines go to the log and its notification to the screen.
void sync_criminal_status(ModCell& context, u64 now, i32 alignment, i32 change);

// The feedback throttle of this process; a test may reset it.
CriminalFeedbackMemo& criminal_feedback_memo();

} // namespace ormel
