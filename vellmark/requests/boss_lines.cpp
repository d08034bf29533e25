/*
 * Picks a spoken line for a moment of play and passes it to the crew's speech. boss_event_lines
 * maps event, request kind and character to a span over the constant tables; crew_event_line finds
 * out who is being played, draws one entry of that span and hands it to say_crew_line. Character 0
 * uses the Jason tables and 1 the Lucia tables, the same order as in kNames and in the middle
 * index of kYes.
 */
#include "vellmark/requests/boss_lines.h"

#include "ormel/game/entities/handles.h"
#include "ormel/game/entities/player.h"
#include "vellmark/core/draws.h"
#include "vellmark/money/bank.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/talk/crew_speech.h"

namespace ormel {

namespace {

using Lines = std::span<const std::string_view>;

// [kind][character]
constexpr std::string_view kYes[kRequestKinds][2][2] = {
    {{"Bring him by. If he's like you, he's in.", "Fine. He screws up, that's on you."},
     {"Bring him. But he answers to me.", "If he's family, he's in. Don't make me regret it."}},
    {{"Get him out. Tell him to keep his head down.", "Done. Nobody of ours sits in a cell."},
     {"I know what a cell feels like. Get him out.", "Bail's on me. Tell him he owes us."}},
    {{"Your mom gets the surgery. End of story.", "Pay it. Family comes first."},
     {"Your mom comes first. Always.", "Pay it. Tell her I said get well soon."}},
    {{"Give him a proper send-off.", "Sorry for your loss. It's covered."},
     {"Bury him right. Flowers, everything.", "Lo siento. It's handled."}},
    {{"Your sister stays put. I'll handle it.", "Covered. Tell her to breathe."},
     {"Nobody's putting your sister on the street.", "Done. Landlords, I swear."}},
    {{"Get him a real lawyer. Not some kid.", "Paid. Tell your brother to say nothing."},
     {"No public defender. Get him the best.", "Paid. And tell him to keep his mouth shut."}},
    {{"Clear the shop bill. Nobody touches our wheels.", "Paid. Go get your ride back."},
     {"Go grab your keys. Bill's handled.", "Nobody strips our crew's cars. Paid."}},
    {{"Fronted. Just make sure you win.", "You're in. Don't embarrass us out there."},
     {"Go smoke 'em! Buy-in's on me.", "Paid. Bring home the trophy!"}},
    {{"Keep the dock quiet. It's covered.", "Paid. Keep our boats off the ledger."},
     {"Dockmaster's paid. Keep the slip open.", "Covered. Smooth water from here."}},
    {{"Nobody shakes down our people. Covered.", "Shop's safe. Tell your uncle we got him."},
     {"Touch one of ours and we shut 'em down.", "Shop's ours to protect now. Paid."}},
};

// Used for a refusal when the kind is Recruit; kNoJason and kNoLucia answer the other kinds.
constexpr std::string_view kNoRecruitJason[] = {"We're not taking on cousins right now.", "Not now. Tell him to wait."};
constexpr std::string_view kNoRecruitLucia[] = {"We don't need more mouths right now.",
                                                "Not yet. Tell him to be patient."};
// A line can be added to one table alone, because the draw uses the size of the span it gets.
constexpr std::string_view kNoJason[] = {"Not this time.", "Can't do it. Money's tight.", "No. You'll figure it out."};
constexpr std::string_view kNoLucia[] = {"Not now, okay? I can't.", "Sorry. We're stretched thin.",
                                         "No. Maybe next time."};
constexpr std::string_view kAskJason[] = {"So. What's new?", "Talk to me. What've you heard?",
                                          "Anything I should know?"};
constexpr std::string_view kAskLucia[] = {"Okay, spill. What's going on?", "Talk to me. What's the word?",
                                          "Anything I should know about?"};
constexpr std::string_view kBoardJason[] = {"Let's move.", "Drive.", "Go. I'll tell you if I see trouble."};
constexpr std::string_view kBoardLucia[] = {"Vámonos.", "Let's go, let's go.", "Drive. I'll tell you where."};
// The wheel, climb and jump tables answer kTakeWheel, kNoLandingZone and kBailOut.
constexpr std::string_view kWheelJason[] = {"Slide over. I got this.", "I'll drive."};
constexpr std::string_view kWheelLucia[] = {"Move over, I'm driving.", "My turn. Out."};
constexpr std::string_view kClimbJason[] = {"Then get us up high.", "Guess we're jumping."};
constexpr std::string_view kClimbLucia[] = {"Seriously? Okay. Up we go.", "You better have parachutes."};
constexpr std::string_view kJumpJason[] = {"See you on the ground.", "Here goes nothing."};
constexpr std::string_view kJumpLucia[] = {"Don't look down. Don't look down.", "See you down there!"};

// Mixed into the time, to set this draw apart from others that start from the same time with
// another salt.
constexpr u64 kLineSalt = 0xb055;
// Indexed by character, so the order has to match the tables.
constexpr std::string_view kNames[2] = {"Jason", "Lucia"};

} // namespace

// The spans view constants with static storage, so a caller may keep one after the call.
Lines boss_event_lines(u8 event, RequestKind kind, u32 character) {
    // Has to come before the lookups: kYes has two entries per kind, and the other tables would
    // treat any character but 0 as Lucia.
    if (character > 1)
        return {};
    const bool jason = character == 0;
    // A kind past the table falls back to row 0, whose lines accept a recruit, instead of reading
    // out of bounds.
    const u8 k = static_cast<u8>(kind) < kRequestKinds ? static_cast<u8>(kind) : 0;
    switch (event) {
    // Rows follow the numeric values of RequestKind, so a new kind needs its row at the matching
    // position.
    case boss_event::kYes: return kYes[k][character];
    case boss_event::kNo:
        if (k == static_cast<u8>(RequestKind::Recruit))
            return jason ? Lines(kNoRecruitJason) : Lines(kNoRecruitLucia);
        // The explicit Lines gives both branches one type even where two arrays differ in length.
        return jason ? Lines(kNoJason) : Lines(kNoLucia);
    case boss_event::kAskDriver: return jason ? Lines(kAskJason) : Lines(kAskLucia);
    case boss_event::kBoard: return jason ? Lines(kBoardJason) : Lines(kBoardLucia);
    case boss_event::kTakeWheel: return jason ? Lines(kWheelJason) : Lines(kWheelLucia);
    case boss_event::kNoLandingZone: return jason ? Lines(kClimbJason) : Lines(kClimbLucia);
    case boss_event::kBailOut: return jason ? Lines(kJumpJason) : Lines(kJumpLucia);
    default: return {};
    }
}

bool crew_event_line(ModCell& context, u64 now, ModState& state, u8 event, RequestKind kind) {
    const u32 character = player_character_index();
    const Lines lines = boss_event_lines(event, kind, character);
    // Also keeps the modulo below from dividing by zero and the kNames index within 0 and 1.
    if (lines.empty())
        return false;
    const std::optional<Ped> boss = player_ped();
    if (!boss)
        return false;
    const Result<Handle> handle = script_handle(*boss);
    if (handle.is_error())
        return false;
    // With three lines, a mixed value of 7 picks index 1, the second line. Time is the only
    // varying input to the draw.
    const std::string_view line = lines[mix(now ^ kLineSalt) % lines.size()];
    return say_crew_line(context, now, state.talk, state.speech, handle.value(), kNames[character], line, {3, 0});
}

} // namespace ormel
