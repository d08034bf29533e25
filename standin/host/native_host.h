// The stand-in host for native builds: fills the link block with POSIX-backed
// functions (Microsoft x64 convention, as the real host's are) and lets tests
// steer them: a virtual clock, failure injection, captured debug output and a
// temporary game folder that Windows paths are mapped into.
#pragma once

#include <csetjmp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/host/link.h"
#include "standin/host/game_folder.h"
#include "standin/host/host_options.h"

namespace standin {

using ormel::i64;
using ormel::u32;
using ormel::u64;

// The Windows path of the game executable in the stand-in, and its folder.
inline constexpr std::u16string_view kGameExePath = u"C:\\Games\\OpenWorld\\Game.exe";
inline constexpr std::u16string_view kGameFolder = u"C:\\Games\\OpenWorld\\";

class NativeHost {
public:
    // Makes the game folder (a fresh temporary one unless the options name one). Only one
    // host is installed at a time.
    explicit NativeHost(HostOptions options = {});
    ~NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;

    static NativeHost* current();

    // Fills `block` (the library's ORMEL_LINK by default) as the family host does; the
    // embedded settings are the game folder's mods/ormel_vellmark.toml unless
    // set_embedded_settings gave a text of its own.
    void fill(ormel::LinkBlock& block);
    void fill() { fill(ORMEL_LINK); }
    void set_continuation(u64 address);
    void set_embedded_settings(std::string text);

    // Clock.
    void advance_ms(u64 ms);
    void advance_us(u64 us);
    void set_frequency(i64 f);
    u64 virtual_micros() const;

    // Allocator: counts and failure injection (the Nth allocation from now fails).
    void fail_allocation_in(int n);
    u64 live_allocations() const;
    u64 allocation_count() const;
    // Files opened through CreateFileW and not closed yet.
    u64 open_files() const;

    // Debug output captured as the library sent it (one entry per call), and the log
    // messages in it.
    std::vector<std::string> debug_lines() const;
    std::vector<std::string> log_messages() const;
    void clear_debug();
    // Called with every debug line as it comes; an empty function stops it.
    void set_debug_sink(std::function<void(const std::string& line)> sink);

    // The game folder on this machine, and its files by relative path.
    std::string game_dir() const { return folder_.root().string(); }
    std::string game_path(std::string_view relative) const { return folder_.path(relative).string(); }
    std::string read_game_file(std::string_view relative) const { return folder_.read(relative); }
    bool game_file_exists(std::string_view relative) const { return folder_.exists(relative); }
    void write_game_file(std::string_view relative, std::string_view bytes) { folder_.write(relative, bytes); }
    // Maps a Windows path of the stand-in game into the game folder; none when it is outside it.
    std::optional<std::string> map_path(std::u16string_view windows_path) const;
    void fail_create_matching(std::string needle); // CreateFileW fails for paths holding needle
    void short_write_next();                       // next WriteFile writes one byte less
    void fail_writes(bool on);
    // The host's create-thread function answers no thread.
    void fail_threads(bool on);
    void set_module_file_name(std::u16string name);

    // Sleep calls seen (sleep advances the virtual clock), and a hook run inside each
    // sleep with the number of calls so far.
    u64 sleep_calls() const;
    void on_sleep(std::function<void(u64 calls)> hook);

    // Runs `body`; when the library reaches the host's stop function inside it,
    // control comes back here and the fatal report (debug text) is returned.
    std::optional<std::string> expect_fatal(const std::function<void()>& body);

    // Thread ids the host hands out: unique in the process, the first thread to ask gets 1000.
    u32 thread_id_of_this_thread();

    struct State;
    State& state() { return *state_; }

private:
    State* state_;
    GameFolder folder_;
    bool remove_folder_; // a temporary folder goes at the end; one the options named stays
};

} // namespace standin
