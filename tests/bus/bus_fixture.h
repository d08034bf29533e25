// A fixture for the bus tests: the stand-in host and game imports in place, the
// game's key state committed (so ticks read a keyboard), and no block at any of the
// four bus addresses before or after each test.
#pragma once

#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "../unit/host_fixture.h"
#include "ormel-rt/bus/block.h"
#include "ormel-rt/game_build/input.h"
#include "ormel-rt/windows/win32.h"
#include "ormel/bus/call.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"

namespace bus_test {

using namespace ormel;

// Unmaps whatever lies at the four bus addresses (and the pages around them).
inline void release_bus_blocks() {
    for (u32 k = 0; k < bus::kCandidates; ++k)
        munmap(reinterpret_cast<void*>(bus::candidate_address(k) - 0x1000), bus::kBlockSize + 0x2000);
    testing_only::forget_bus_block();
}

// Maps a block-sized region at candidate k with `prot`, zero-filled, with
// inaccessible pages right before and after it, so any stray access faults.
inline bus::Block* map_region(u32 k, int prot = PROT_READ | PROT_WRITE, u64 size = bus::kBlockSize) {
    const u64 at = bus::candidate_address(k);
    void* guard = mmap(reinterpret_cast<void*>(at - 0x1000), size + 0x2000, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (guard == MAP_FAILED)
        return nullptr;
    mprotect(reinterpret_cast<void*>(at), size, prot);
    return reinterpret_cast<bus::Block*>(at);
}

// A complete header of this layout.
inline void write_header(bus::Block* b) {
    b->magic = bus::kMagicWord;
    b->version = bus::kVersion;
    b->size = static_cast<u32>(bus::kBlockSize);
    b->event_counter = 1;
    b->ready = 1;
}

// Takes mod slot `i` as another mod would.
inline void occupy_slot(bus::Block* b, u32 i, std::string_view name, u64 last_seen, u32 generation = 1) {
    bus::ModSlot& m = b->mods[i];
    std::memset(m.name, 0, sizeof m.name);
    std::memcpy(m.name, name.data(), name.size());
    m.generation = generation;
    m.last_seen = last_seen;
}

class BusFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        release_bus_blocks();
        link_game();
    }
    void TearDown() override {
        release_bus_blocks();
        testing_only::reset_exported_commands();
        testing_only::reset_win32_cells();
        standin::GameImage::instance().reset();
        HostFixture::TearDown();
    }

    // The game image with its import slots and a zeroed key state.
    void link_game() {
        set_link_pointer();
        testing_only::reset_win32_cells();
        standin::GameImage::instance().reset();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        standin::GameImage::instance().commit(game_build::kKeyStateHalvesOffset, 2 * game_build::kKeyStateHalfBytes);
        standin::GameImage::instance().commit(game_build::kKeyStateFlipIndexOffset, 4);
    }
    // A fresh host from `options`, and the game again.
    void reinstall(standin::HostOptions options) {
        install(std::move(options));
        link_game();
    }

    // The key as the game's own key state shows it.
    static void key(u8 vk, bool down) {
        standin::GameImage::instance().at<u8>(game_build::kKeyStateHalvesOffset)[vk] = down ? 0x80 : 0;
    }

    // The log's messages without their time stamps.
    std::vector<std::string> messages() { return host().log_messages(); }
    bool logged(std::string_view line) { return count_logged(line) > 0; }
    usize count_logged(std::string_view line) {
        usize n = 0;
        for (const std::string& m : messages())
            n += m == line;
        return n;
    }
};

inline std::string field(const char* f, usize n) { return std::string(f, strnlen(f, n)); }

} // namespace bus_test
