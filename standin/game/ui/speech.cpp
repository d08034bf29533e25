// The stand-in game's side of speech drawing: the frame record whose value stands
// still while paused, cutscenes as the three objects and the list show them, the game
// lock the list is read under, the take-down of a game subtitle and the stop of a
// movie player. What the speech movie is sent is kept with its scene (movies.cpp).
#include "standin/game/ui/speech.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;
namespace sp = layout::speech;

// The lock is known by the address of its data slot. Take and release compare their argument with
// it and use it as the key in outstanding.
uint64_t lock_address(const Game::State& s) { return data_address(s, sp::Data::GameLock); }

// Reads the heap address that init_speech stored, so init_speech must have run before the list is
// used.
sp::CutsceneList& list_of(Game::State& s) { return *reinterpret_cast<sp::CutsceneList*>(s.speech.list); }

ORMEL_MSABI void frame_record(uint8_t* record) {
    auto& s = game_state();
    s.enter("frame_record", {});
    if (!record)
        wrong("frame_record: no record");
    // With a fault set, the caller's record keeps whatever it held before the call.
    if (s.fault("frame_record") != Fault::None)
        return;
    // The record starts zeroed and is copied whole, so the caller's old bytes are overwritten
    // beyond the frame field too.
    sp::FrameRecord r{};
    r.frame = s.speech.frame_value;
    std::memcpy(record, &r, sizeof r);
}

// The list shows its groups only while the lock is held, as the game fills it then.
ORMEL_MSABI void take_game_lock(uint64_t lock) {
    auto& s = game_state();
    s.enter("take_game_lock", {lock});
    if (lock != lock_address(s))
        wrong("take_game_lock: not the game lock object");
    // The lock nests, and the first take alone shows the groups. Two takes move the depth 0, 1, 2;
    // the matching releases move it 2, 1, 0 and hide the groups again at the last one.
    if (s.speech.lock_depth++ == 0) {
        list_of(s).groups = s.speech.groups;
        s.outstanding[lock] = "game lock";
    }
}

ORMEL_MSABI void release_game_lock(uint64_t lock) {
    auto& s = game_state();
    s.enter("release_game_lock", {lock});
    if (lock != lock_address(s))
        wrong("release_game_lock: not the game lock object");
    // Checked before the decrement, because the depth is unsigned and would wrap from 0 to a huge
    // count.
    if (s.speech.lock_depth == 0)
        wrong("release_game_lock: the lock is not held");
    if (--s.speech.lock_depth == 0) {
        list_of(s).groups = 0;
        s.outstanding.erase(lock);
    }
}

ORMEL_MSABI void take_down_subtitle(uint64_t subtitles, uint32_t id, uint64_t zero) {
    auto& s = game_state();
    s.enter("take_down_subtitle", {subtitles, id, zero});
    if (subtitles != s.text.subtitles || zero != 0)
        wrong("take_down_subtitle: unexpected arguments");
    // Ids are kept in call order, and an id taken down twice appears twice.
    s.speech.subtitles_taken_down.push_back(id);
}

ORMEL_MSABI void stop_player(uint64_t player) {
    auto& s = game_state();
    s.enter("stop_player", {player});
    auto it = s.outstanding.find(player);
    // The entry is looked up but not erased, so a stopped player still counts as outstanding.
    if (it == s.outstanding.end() || it->second != "movie player")
        wrong("stop_player: not a movie player the game made");
}

// Goes through the saved array address and not through the list, so it works while the lock is
// free and the list shows no groups. The index must be below kCutsceneGroupLimit.
sp::CutsceneGroup& group(Game::State& s, uint32_t index) {
    return reinterpret_cast<sp::CutsceneGroup*>(s.speech.groups)[index];
}

} // namespace

void* function_target(sp::Fn fn) {
    using Fn = sp::Fn;
    switch (fn) {
    case Fn::FrameRecord: return reinterpret_cast<void*>(&frame_record);
    case Fn::TakeGameLock: return reinterpret_cast<void*>(&take_game_lock);
    case Fn::ReleaseGameLock: return reinterpret_cast<void*>(&release_game_lock);
    case Fn::TakeDownSubtitle: return reinterpret_cast<void*>(&take_down_subtitle);
    case Fn::StopPlayer: return reinterpret_cast<void*>(&stop_player);
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

void init_speech(Game::State& s) {
    // The slots are committed first because the writes below go into them.
    commit_data(s, sp::kData);
    SpeechGameState& g = s.speech;
    const sp::Data objects[3] = {sp::Data::CutsceneA, sp::Data::CutsceneB, sp::Data::CutsceneC};
    for (int i = 0; i < 3; ++i) {
        g.cutscene_objects[i] = s.heap_alloc(sizeof(sp::CutsceneObject));
        auto& o = *reinterpret_cast<sp::CutsceneObject*>(g.cutscene_objects[i]);
        // The same idle pair that set_cutscene_object writes when running is false.
        o.state = sp::kCutsceneNone;
        o.idle = 1;
        data_at<uint64_t>(s, objects[i]) = g.cutscene_objects[i];
    }
    // Two groups in use, and room for as many as the library reads, every entry free.
    g.list = s.heap_alloc(sizeof(sp::CutsceneList));
    g.groups = s.heap_alloc(sp::kCutsceneGroupLimit * sizeof(sp::CutsceneGroup));
    // 0x80 sets the top bit of each flag byte, which marks the entry free.
    for (uint32_t i = 0; i < sp::kCutsceneGroupLimit; ++i)
        std::memset(group(s, i).flags, 0x80, sizeof group(s, i).flags);
    // The list's groups pointer is not filled here; the first take_game_lock does that.
    list_of(s).groups_count = 2;
    data_at<uint64_t>(s, sp::Data::CutsceneList) = g.list;
}

void step_speech(Game::State& s) {
    if (!s.speech.paused)
        ++s.speech.frame_value;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_paused(bool paused) { state_->speech.paused = paused; }

void Game::set_cutscene_object(unsigned which, bool present, bool running) {
    State& s = *state_;
    const sp::Data objects[3] = {sp::Data::CutsceneA, sp::Data::CutsceneB, sp::Data::CutsceneC};
    if (which >= 3)
        wrong("set_cutscene_object: there are three");
    // Uses the saved address, since the data slot may hold 0 after an earlier call with present
    // false.
    auto& o = *reinterpret_cast<sp::CutsceneObject*>(s.speech.cutscene_objects[which]);
    o.idle = running ? 0 : 1;
    o.state = running ? 1 : sp::kCutsceneNone;
    // Absence clears the pointer alone. The object stays in the heap, and a later call can put the
    // same address back.
    data_at<uint64_t>(s, objects[which]) = present ? s.speech.cutscene_objects[which] : 0;
}

void Game::set_cutscene_entry(bool playing, std::uint32_t kind, std::uint8_t flags) {
    State& s = *state_;
    // Group 1 is the second of the two in use, and a call replaces what the previous one put in
    // its entry 5. Dropping the group count to 1 leaves this group outside the count.
    sp::CutsceneGroup& g = group(s, 1);
    const uint64_t player = s.heap_alloc(sizeof(sp::CutscenePlayer));
    const uint64_t sub = s.heap_alloc(sizeof(sp::CutsceneSub));
    auto& p = *reinterpret_cast<sp::CutscenePlayer*>(player);
    p.sub = sub;
    p.kind = kind;
    reinterpret_cast<sp::CutsceneSub*>(sub)->flags = flags;
    g.entries[5] = {0x77, 0, player};
    // The negative value has its top bit set, like the 0x80 fill of a free entry.
    g.flags[5] = playing ? 1 : -1;
}

void Game::set_cutscene_group_count(std::uint32_t count) { list_of(*state_).groups_count = count; }

std::uint32_t Game::game_lock_depth() const { return state_->speech.lock_depth; }


const std::vector<std::uint32_t>& Game::subtitles_taken_down() const { return state_->speech.subtitles_taken_down; }

} // namespace standin
