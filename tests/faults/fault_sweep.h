// Sweeps of file faults over one writing step: the step is run once to count its file
// calls, then once for every call N with that call failing, with that call and every
// later one failing (a vanished disk), with every write from there on failing while
// files still open (a full disk), and with the process ended right there; then for every
// pair of a failing call N and a later call M of that run, with M failing too, the disk
// full from M on, or the process ended at M. Each run is followed by a fresh start on the
// files as they were left. Every run is a child process on a game folder of its own, so a crash, an exit or a library
// state left behind ends with it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standin/host/file_faults.h"
#include "standin/host/native_host.h"

namespace faults {

using standin::file_faults::Fault;

// File contents by path relative to the game folder; none: the file is absent.
using Files = std::map<std::string, std::optional<std::string>>;

struct Scenario {
    std::string name;
    // The files the step writes; each must hold its old or its new content whole.
    std::vector<std::string> files;
    // Lays down the files as they were before the step (with the host's own writes).
    std::function<void(standin::NativeHost&)> prepare;
    // The writing step, through the library.
    std::function<void(standin::NativeHost&)> step;
    // For a step of several writes: the parts of the step that can happen alone (one write
    // done, or skipped because its read failed); the files they leave count as whole too.
    std::vector<std::function<void(standin::NativeHost&)>> partial;
    // After the step returned under `fault`: what is wrong, or nothing. The files as left
    // are given, and the host holds the debug output (a failure that must be logged is).
    std::function<std::optional<std::string>(standin::NativeHost&, Fault, const Files& old_files, const Files& new_files,
                                             const Files& now)>
        after_step;
    // A fresh start on the files as left: what it read wrong, or nothing.
    std::function<std::optional<std::string>(standin::NativeHost&, const Files& old_files, const Files& new_files)>
        next_start;
    // Checks the files as left instead of "old or new, whole" (the log, rewritten by every start).
    std::function<std::optional<std::string>(const Files& old_files, const Files& new_files, const Files& now)>
        check_files;
};

struct SweepResult {
    std::uint64_t file_calls = 0; // steps covered: the file calls of one fault-free run
    std::uint64_t pairs = 0;      // pairs of file calls swept (a first failing call and a later one)
    std::uint64_t runs = 0;       // child processes, fresh starts included
    std::vector<std::string> findings;
};

SweepResult sweep(const Scenario& scenario);

// In a run's after_step: the file function the armed fault hit ("WriteFile"), empty when none.
const std::string& hit_function();

// The library in a host on `game_dir`, as the family host fills the link block, with the
// game's file imports in place.
std::unique_ptr<standin::NativeHost> install_host(const std::string& game_dir);

} // namespace faults
