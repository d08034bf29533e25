// Stand-ins of kernelbase.dll, kernel32.dll and user32.dll for native builds: PE
// images in memory whose export tables lead to POSIX-backed functions with the
// Windows calling convention, registered in the native loaded-module list so the
// library finds them exactly as it finds the real ones.
//
// kernel32's Sleep and MapViewOfFile forward to kernelbase, as on Windows some do.
// The keyboard, the windows and their owners are scripted; named file mappings are
// real files in mapping_dir(), so another process can map the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standin/system_modules/pe_image.h"

namespace standin {

struct WindowsOptions {
    bool kernelbase_loaded = true;
    // False: user32.dll comes in only through LoadLibraryW, as in a fresh process.
    bool user32_loaded = true;
};

class WindowsModules {
public:
    explicit WindowsModules(WindowsOptions options = {});
    ~WindowsModules();
    WindowsModules(const WindowsModules&) = delete;
    WindowsModules& operator=(const WindowsModules&) = delete;

    // The installed stand-in (one at a time), or null.
    static WindowsModules* current();

    // Image bases; null for a module that is not loaded.
    void* kernelbase() const;
    void* kernel32() const;
    void* user32() const;

    // What LoadLibraryW does here: a stand-in module by base name (".dll" optional,
    // any case), loaded on first request; null for any other name.
    void* load_library(std::u16string_view name);

    // Another stand-in module that LoadLibraryW loads by its base name (any case):
    // it joins the loaded-module list on its first load. The image must stay alive
    // until it is withdrawn, which also takes it out of the list.
    void offer_library(std::u16string_view base_name, void* base, std::uint32_t size_of_image);
    void withdraw_library(std::u16string_view base_name);
    // Names LoadLibraryW was asked for, in order, whatever the answer.
    std::vector<std::string> load_requests() const;

    // Scripted input and windows.
    void set_key_down(int vk, bool down);
    void set_foreground_window(void* window);
    void set_window_owner(void* window, std::uint32_t thread_id, std::uint32_t process_id);
    std::int64_t window_long(void* window, int index) const;

    // VirtualProtect fails while this is on.
    void fail_virtual_protect(bool on);

    // Calls seen.
    std::uint64_t async_key_state_calls() const;
    std::uint64_t sleep_calls() const;
    std::uint32_t last_sleep_ms() const;
    std::uint64_t flush_instruction_cache_calls() const;
    std::uint64_t virtual_protect_calls() const;

    // Named mappings are files here; another process that maps the file shares them.
    const std::string& mapping_dir() const;
    std::string mapping_file(std::u16string_view name) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace standin
