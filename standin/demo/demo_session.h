// The scripted play session of the demo: the framework with a small demo mod,
// driven frame by frame on a virtual clock in whichever stand-in host links it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace standin {

// The demo mod's own name and version on the bus, in the log and in its store's folder,
// so that nobody takes it for the mod the DLL ships.
inline constexpr std::string_view kDemoModId = "ormel-demo";
inline constexpr std::string_view kDemoModVersion = "0.1.0";

struct DemoHost {
    // Fills the library's link block (with the embedded settings text).
    std::function<void(const std::string& embedded_settings)> fill_link;
    std::function<void(std::uint64_t ms)> advance_ms;
    std::function<void(const std::string& relative, const std::string& bytes)> write_game_file;
    std::function<std::string(const std::string& relative)> read_game_file;
};

// Runs the session; answers 0 when every step behaved.
int run_demo_session(const DemoHost& host);

} // namespace standin
