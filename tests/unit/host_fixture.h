// A test fixture that puts the library into a fresh stand-in host: the link
// block filled, the runtime cells and the log as at load.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel/entry_points.h"
#include "standin/host/native_host.h"
#include "vellmark/controls/controls.h"

// The messages of the log lines the host's debug output received, without the
// "ormel: [  time] " prefix and the CR LF.
inline std::vector<std::string> log_messages(const standin::NativeHost& host) { return host.log_messages(); }

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override { install({}); }
    void TearDown() override {
        reset_cells();
        ormel::testing_only::reset_log();
        host_.reset();
    }

    // Replaces the host with one made from `options`, filled, and clean cells.
    void install(standin::HostOptions options, bool fill = true) {
        reset_cells();
        ormel::testing_only::reset_log();
        host_.reset();
        host_ = std::make_unique<standin::NativeHost>(std::move(options));
        clear_link();
        if (fill)
            host_->fill();
    }

    // The runtime's cells, and the mod's latch thread as never started: each test starts the
    // mod as a fresh process would.
    static void reset_cells() {
        ormel::testing_only::reset_runtime_cells();
        ormel::testing_only::reset_pad_latch();
    }

    static void clear_link() {
        auto& b = ORMEL_LINK;
        char magic[8];
        std::memcpy(magic, b.magic, 8);
        ormel::u32 version = b.version;
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        std::memcpy(b.magic, magic, 8);
        b.version = version;
    }

    standin::NativeHost& host() { return *host_; }

    std::unique_ptr<standin::NativeHost> host_;
};
