// The Windows stand-in host: maps ormel_vellmark.dll the way the family host does
// (sections, base relocations, no imports, no entry point), fills its link block
// with kernel32's functions and drives its exports in named scenarios.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/host/link.h"
#include "standin/host/game_folder.h"
#include "standin/host/host_options.h"

namespace winhost {

struct MappedDll {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::string error;
    // Finds an export by walking the image's export table.
    void* find_export(const char* name) const;
};

// Reads and maps a DLL; fails (with `error`) when it has imports.
MappedDll map_dll(const std::wstring& path);

using standin::HostOptions;

class Host {
public:
    explicit Host(HostOptions options);

    bool load(); // maps the DLL and fills its link block
    // Frees the mapped image, as a host does after unloading the DLL; load() maps a fresh copy.
    void release();
    const MappedDll& dll() const { return dll_; }
    ormel::LinkBlock* link() const { return link_; }
    template <typename Fn>
    Fn entry(const char* name) const {
        return reinterpret_cast<Fn>(dll_.find_export(name));
    }

    // Exports, called as the family host does.
    void early_init();
    int queue_action(const std::string& name);
    int unload();
    // One call of the game's cheat-input handler through the detour.
    std::uint64_t game_input(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d, double x0 = 0,
                             double x1 = 0, double x2 = 0, double x3 = 0);

    void advance_ms(std::uint64_t ms);
    // Debug output captured as the library sent it (one entry per call), and the log
    // messages in it.
    std::vector<std::string> debug_lines() const;
    std::vector<std::string> log_messages() const;
    // A debug line holding `text`; a log message that is `message`.
    bool debug_has(std::string_view text) const;
    bool logged(std::string_view message) const;
    void clear_debug();
    // Called with every debug line as it comes; an empty function stops it.
    void set_debug_sink(std::function<void(const std::string& line)> sink);

    // The game folder (with a backslash at its end), and its files by relative path.
    std::wstring game_dir() const { return game_dir_; }
    std::string read_game_file(std::string_view relative) const { return folder_.read(relative); }
    bool game_file_exists(std::string_view relative) const { return folder_.exists(relative); }
    void write_game_file(std::string_view relative, std::string_view bytes) const { folder_.write(relative, bytes); }

    // Holds the busy flag from another thread for `ms` (drives the unload retry).
    HostOptions& options() { return options_; }

private:
    HostOptions options_;
    standin::GameFolder folder_;
    std::wstring game_dir_;
    MappedDll dll_;
    ormel::LinkBlock* link_ = nullptr;
};

Host* current_host();

// The sizes of the blocks taken from the host's allocator cells and not given back
// yet, and the number of files opened through its CreateFileW cell and not closed.
std::vector<std::uint64_t> heap_blocks_held();
std::size_t files_held();
// Threads the library started through the host that have not ended yet.
std::size_t library_threads_running();

// Fills a link block as the family host does, with this host's functions; the embedded
// settings are the game folder's mods\ormel_vellmark.toml unless the options give a text.
void fill_block(ormel::LinkBlock& block, const HostOptions& options);

// In the library test program (the library's sources built into the host itself):
// fills the program's own ORMEL_LINK so library functions can be called directly.
void link_in_process(Host& host);

// Scenarios: each returns normally; CHECK records failures.
using ScenarioFn = void (*)(Host&);
struct ScenarioRegistrar {
    ScenarioRegistrar(const char* name, ScenarioFn fn);
};
int check_failures();
void check_failed(const char* file, int line, const std::string& what);

} // namespace winhost

#define WIN_SCENARIO(name)                                                                                              \
    static void win_scenario_##name(::winhost::Host&);                                                                  \
    static ::winhost::ScenarioRegistrar win_scenario_reg_##name(#name, win_scenario_##name);                            \
    static void win_scenario_##name([[maybe_unused]] ::winhost::Host& host)

#define WCHECK(cond)                                                                                                    \
    do {                                                                                                                \
        if (!(cond))                                                                                                    \
            ::winhost::check_failed(__FILE__, __LINE__, #cond);                                                         \
    } while (0)

#define WCHECK_EQ(a, b)                                                                                                 \
    do {                                                                                                                \
        auto _wa = (a);                                                                                                 \
        auto _wb = (b);                                                                                                 \
        if (!(_wa == _wb))                                                                                              \
            ::winhost::check_failed(__FILE__, __LINE__,                                                                 \
                                    std::string(#a " == " #b " (") + std::to_string(_wa) + " vs " +                     \
                                        std::to_string(_wb) + ")");                                                     \
    } while (0)
