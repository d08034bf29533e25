// The stand-in game's pads and player controls: four pad records, the two routines
// the library checks before it holds all controls back, and the game's import of
// GameInput.
#include "standin/game/input/pads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/game/game_state.h"
#include "standin/system_modules/gameinput.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

pads::PadRecord& record(const Game::State& s, unsigned index) {
    return reinterpret_cast<pads::PadRecord*>(data_address(s, pads::Data::PadRecords))[index];
}

// Reached from the routine's head with the player slot's value and the pad index.
ORMEL_MSABI uint64_t player_controls(uint64_t player, uint32_t pad) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("player_controls", {player, pad}))
        return *answer;
    if (player != data_at<uint64_t>(s, entities::Data::PlayerPed))
        wrong("player_controls: the head did not load the player slot");
    return pad == 0 ? s.pads.controls : 0;
}

ORMEL_MSABI void controls_disable_all_for(uint64_t controls, uint32_t frames, uint32_t mode) {
    auto& s = game_state();
    s.enter("controls_disable_all_for", {controls, frames, mode});
    if (controls != s.pads.controls)
        wrong("controls_disable_all_for: not the player's controls object");
}

// Library code that takes another import of the directory calls one of these.
ORMEL_MSABI int32_t wrong_import() { wrong("the library called an import other than GameInputCreate"); }

template <typename T>
void put(uint64_t address, T value) {
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

} // namespace

std::vector<uint8_t> pad_routine_code(const pads::Routine& r) {
    std::vector<uint8_t> code(r.head, r.head + r.head_size);
    auto bytes = [&](std::initializer_list<uint8_t> b) {
        for (uint8_t x : b)
            code.push_back(x);
    };
    const void* target = r.fn == pads::Fn::PlayerControls ? reinterpret_cast<const void*>(&player_controls)
                                                          : reinterpret_cast<const void*>(&controls_disable_all_for);
    const uint64_t address = reinterpret_cast<uint64_t>(target);
    bytes({0x48, 0xB8}); // mov rax, simulation
    for (int i = 0; i < 8; ++i)
        code.push_back(static_cast<uint8_t>(address >> (8 * i)));
    bytes({0xFF, 0xD0}); // call rax
    if (r.fn == pads::Fn::PlayerControls)
        bytes({0x48, 0x83, 0xC4, 0x28, 0xC3}); // add rsp, 0x28; ret
    else
        bytes({0x48, 0x83, 0xC4, 0x20, 0x5B, 0x5F, 0x5E, 0xC3}); // add rsp, 0x20; pop rbx; pop rdi; pop rsi; ret
    return code;
}

DirectoryEntry write_import_directory(Game::State& s) {
    if (!s.options.import_gameinput)
        return {};
    GameImage::instance().commit(pads::kImportDirectoryRva, pads::kImportDirectoryBytes);
    const uint64_t dir = s.base + pads::kImportDirectoryRva;
    std::memset(reinterpret_cast<void*>(dir), 0, pads::kImportDirectoryBytes);

    // Descriptors first (three and the terminator), then names and tables.
    uint32_t next = pads::kImportDirectoryRva + 4 * 20;
    auto text = [&](const std::string& t) {
        const uint32_t at = next;
        std::memcpy(reinterpret_cast<void*>(s.base + at), t.c_str(), t.size() + 1);
        next += static_cast<uint32_t>((t.size() + 8) & ~7u);
        return at;
    };
    auto table = [&](std::initializer_list<uint64_t> entries) {
        const uint32_t at = next;
        uint32_t i = 0;
        for (uint64_t e : entries)
            put<uint64_t>(s.base + at + 8 * i++, e);
        next += 8 * (i + 1); // and the zero entry
        return at;
    };
    const uint64_t ordinal = uint64_t{1} << 63;
    const uint64_t decoy = reinterpret_cast<uint64_t>(&wrong_import);
    const uint64_t create = reinterpret_cast<uint64_t>(GameInput::create_function());
    const uint32_t by_name = text(std::string("\x05\x00", 2) + "GameInputOther"); // hint, then the name
    struct Descriptor {
        uint32_t lookup, name, addresses;
    };
    const Descriptor descriptors[3] = {
        // Ordinal 1 of libraries that are not GameInput's, by their names' lengths.
        {table({ordinal | 1}), text("xgameinput.dll"), table({decoy})},
        {table({ordinal | 1}), text("gameinput.dll" + std::string(60, 'x')), table({decoy})},
        {table({ordinal | 7, by_name, ordinal | pads::kGameInputCreateOrdinal}), text("GameInput.DLL"),
         table({decoy, decoy, create})},
    };
    for (int i = 0; i < 3; ++i) {
        const uint64_t d = dir + 20 * i;
        put<uint32_t>(d, descriptors[i].lookup);
        put<uint32_t>(d + 12, descriptors[i].name);
        put<uint32_t>(d + 16, descriptors[i].addresses);
    }
    if (next > pads::kImportDirectoryRva + pads::kImportDirectoryBytes)
        wrong("the import directory outgrew its page");
    return {pads::kImportDirectoryRva, 4 * 20};
}

void init_pads(Game::State& s) {
    commit_data(s, pads::kData);
    s.pads.controls = s.heap_alloc(pads::kControlsObjectBytes);
    data_at<uint32_t>(s, pads::Data::DisableAllMode) = 2;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_pad_record(unsigned index, const std::optional<GamePadRecord>& pad) {
    if (index >= pads::kPadRecordCount)
        wrong("set_pad_record: the game has four pad records");
    pads::PadRecord& r = record(*state_, index);
    std::memset(&r, 0, sizeof r);
    if (!pad)
        return;
    r.methods = state_->base + pads::kPadRecordMethodsRva + (pad->other_build ? 0x10 : 0);
    r.connected = pad->connected ? 1 : 0;
    r.buttons = pad->buttons;
    r.stick_x = pad->stick_x;
    r.stick_y = pad->stick_y;
}

std::uint64_t Game::controls_object() const { return state_->pads.controls; }

void Game::set_disable_all_mode(std::uint32_t mode) { data_at<uint32_t>(*state_, pads::Data::DisableAllMode) = mode; }

} // namespace standin
