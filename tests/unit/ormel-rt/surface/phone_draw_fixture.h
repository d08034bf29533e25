// The stand-in game with its render thread, Windows in place (the detours go in with
// the 8-byte patch), and a surface region the cells name as active: mapped with an
// inaccessible page on each side, so a read outside the mapping faults. Frames are
// published as the host publishes them.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "ormel-rt/game_build/phone_draw.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/surface/draw.h"
#include "ormel-rt/surface/draw_hooks.h"
#include "standin/game/game.h"
#include "tests/unit/ormel/game/fixture.h"

class PhoneDrawFixture : public GameFixture {
protected:
    static constexpr ormel::u64 kGuard = 4096;

    void SetUp() override {
        GameFixture::SetUp();
        reset_cells();
        game_ = std::make_unique<standin::Game>();
        mapping_ = static_cast<ormel::u8*>(mmap(nullptr, ormel::surface::kRegionSize + 2 * kGuard,
                                                PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(mapping_, MAP_FAILED);
        mprotect(mapping_, kGuard, PROT_NONE);
        mprotect(mapping_ + kGuard + ormel::surface::kRegionSize, kGuard, PROT_NONE);
        ASSERT_TRUE(ormel::surface::init_region(region_bytes(), ormel::surface::kRegionSize));
        auto& c = ormel::surface_cells();
        c.region = region_bytes();
        c.mapped_size = ormel::surface::kRegionSize;
        c.active = true;
        c.draw = true;
    }
    void TearDown() override {
        if (game_) {
            EXPECT_EQ(game_->foreign_render_calls(), 0u);
            game_.reset(); // the render thread ends here
        }
        reset_cells();
        munmap(mapping_, ormel::surface::kRegionSize + 2 * kGuard);
        GameFixture::TearDown();
    }

    static void reset_cells() {
        ormel::testing_only::reset_surface_cells();
        ormel::testing_only::reset_drawing_state();
    }

    ormel::u8* region_bytes() { return mapping_ + kGuard; }
    ormel::surface::SurfaceRegion& region() { return *reinterpret_cast<ormel::surface::SurfaceRegion*>(region_bytes()); }
    standin::Game& game() { return *game_; }

    // B, G, R, A of the host's pixel (x, y) in the frames these tests publish.
    static ormel::u32 host_pixel(ormel::u32 x, ormel::u32 y) { return (x & 0xFF) | (y & 0xFF) << 8 | 0x40u << 16; }

    // Writes frame k as the host does (pixels, then its descriptor) and publishes it.
    void publish(ormel::u32 k, ormel::u32 width, ormel::u32 height, ormel::u64 sequence) {
        namespace s = ormel::surface;
        auto* pixels = reinterpret_cast<ormel::u32*>(region_bytes() + s::kFrameOffset + k * s::kFrameBytes);
        for (ormel::u32 y = 0; y < std::min(height, s::kFrameSide); ++y)
            for (ormel::u32 x = 0; x < std::min(width, s::kFrameSide); ++x)
                pixels[y * s::kFrameSide + x] = host_pixel(x, y);
        describe(k, width, height, sequence);
        region().published = k | s::kFrameReady;
    }
    void describe(ormel::u32 k, ormel::u32 width, ormel::u32 height, ormel::u64 sequence) {
        region().frames[k].content_width = width;
        region().frames[k].content_height = height;
        region().frames[k].sequence = sequence;
    }

    // The phone target's pixel as R, G, B, A in one word.
    ormel::u32 phone_pixel(const std::vector<ormel::u8>& pixels, ormel::u32 x, ormel::u32 y) const {
        ormel::u32 v;
        std::memcpy(&v, &pixels[(std::size_t{y} * 512 + x) * 4], 4);
        return v;
    }
    // What a phone pixel shows of a host pixel: red and blue swapped, alpha 255.
    static ormel::u32 shown(ormel::u32 bgra) {
        return (bgra >> 16 & 0xFF) | (bgra & 0xFF00) | (bgra & 0xFF) << 16 | 0xFF000000u;
    }

    ormel::u64 entry(ormel::u64 offset) const {
        ormel::u64 v;
        std::memcpy(&v, reinterpret_cast<const void*>(game_->base() + offset), 8);
        return v;
    }
    std::size_t log_count(std::string_view line) const {
        auto lines = log_messages(*host_);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<standin::Game> game_;
    ormel::u8* mapping_ = nullptr;
};
