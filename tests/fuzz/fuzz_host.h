// One stand-in host for the whole fuzzing process, filled as the family host fills
// the link block, with the game's file imports in place; made on the first input.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ormel-rt/host/link.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/native_host.h"

namespace fuzz {

// The game folder lives in memory when it can: on a disk, every replace of a file
// by a rename waits for the disk, a hundred times slower than the reader itself.
inline std::filesystem::path game_folder() {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/ormel-fuzz-XXXXXX"
                                                                    : "/tmp/ormel-fuzz-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        abort();
    static std::string folder = made;
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

inline standin::NativeHost& host() {
    static standin::NativeHost* host = [] {
        standin::HostOptions options;
        options.game_dir = game_folder();
        auto* h = new standin::NativeHost(options);
        h->fill();
        ormel::set_link_pointer();
        standin::GameImports::install();
        standin::link_game_image(ORMEL_LINK);
        return h;
    }();
    return *host;
}

} // namespace fuzz
