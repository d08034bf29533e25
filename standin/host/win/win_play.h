// The play command of the Windows stand-in host (`ormel_host play ...`, see play_options.h).
#pragma once

#include <string>
#include <vector>

namespace winhost {

// `args` are the arguments after "play"; answers the exit code.
int run_play_command(const std::vector<std::string>& args);

} // namespace winhost
