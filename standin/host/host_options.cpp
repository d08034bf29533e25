/*
 * Builds the hosts' options from command-line words, in one pass that stops at the first error.
 */
#include "standin/host/host_options.h"

namespace standin {

std::filesystem::path utf8_path(std::string_view text) {
    // char8_t text is read as UTF-8 on either system; plain char would be taken in the active code
    // page on Windows.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

HostCommandLine parse_host_command_line(const std::vector<std::string>& args) {
    HostCommandLine out;
    for (std::size_t i = 0; i < args.size() && out.error.empty(); ++i) {
        const std::string& a = args[i];
        // A value is the next word whatever it looks like, and ++i below keeps it from being read
        // again as a scenario.
        bool has_value = i + 1 < args.size();
        if (a == "--dll" || a == "--game") {
            if (!has_value) {
                out.error = a + " needs a path";
                break;
            }
            (a == "--dll" ? out.options.dll_path : out.options.game_dir) = utf8_path(args[++i]);
        } else if (a == "--real-clock") {
            out.options.virtual_clock = false;
        } else if (a == "--echo") {
            out.options.echo_debug = true;
        } else if (a.starts_with("--")) {
            out.error = "unknown option " + a;
        } else if (!out.scenario.empty()) {
            out.error = "one scenario at a time (" + out.scenario + ", " + a + ")";
        } else {
            out.scenario = a;
        }
    }
    return out;
}

} // namespace standin
