/*
 * Runs a scenario's writing step over and over in forked child processes, each with a fault armed
 * at a chosen file call, and judges what is left on disk. Two fault-free runs come first and give
 * the old and new file contents plus the number of file calls, which sets how far the loops go.
 * Children share no memory with the parent, so results come back only as exit codes, stderr text
 * and files in the run's folder. Within a child the order matters: install the host, prepare,
 * reset the fault counter, arm, step.
 */
#include "tests/faults/fault_sweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ormel-rt/text/format.h"
#include "ormel-rt/host/link.h"
#include "standin/game/image/game_imports.h"

namespace faults {

namespace fs = std::filesystem;

namespace {

// Set in the child between the step and after_step, so the parent's copy stays empty and no run
// sees the hit of an earlier one.
std::string g_hit; // the function the armed fault hit in this child

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as absent, which differs from an empty file: that gives
    // an empty string.
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every name gets an entry, even for an absent file, so the at() lookups in the checks cannot
// throw for names in the scenario's list.
Files read_files(const fs::path& dir, const std::vector<std::string>& names) {
    Files out;
    for (const std::string& n : names)
        out[n] = read_file(dir / n);
    return out;
}

std::string shown(const std::optional<std::string>& text) {
    if (!text)
        return "absent";
    return ormel::format("{:?}", text->size() > 120 ? text->substr(0, 120) + "..." : *text);
}

// The phrases finish a sentence begun by the caller, as in "file call 3 and every later one fail".
const char* fault_name(Fault f) {
    switch (f) {
    case Fault::Fail: return "fails";
    case Fault::FailFromThen: return "and every later one fail";
    case Fault::WritesFailFromThen: return "and every later write fail (a full disk)";
    case Fault::End: return "ends the process";
    case Fault::None: break;
    }
    return "runs";
}

// Runs `body` in a child process; answers its exit code, or 128 + the signal that ended it.
int in_child(const std::function<int()>& body) {
    // Output still buffered here would be copied into the child and printed twice, once by each
    // process.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the parent, and it
        // does not flush stdio either, hence the flush just before.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child killed by SIGSEGV (11) gives 139, which cannot be mistaken for verdict's 0 or 1.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// A child's verdict: 0 held up, 1 a broken property (printed by the child).
int verdict(const std::optional<std::string>& problem, const std::string& what) {
    if (!problem)
        return 0;
    std::fprintf(stderr, "sweep: %s: %s\n", what.c_str(), problem->c_str());
    return 1;
}

// Each file is judged on its own, so one file may be old while another is new. An absent file
// passes if it was absent before or after the step.
std::optional<std::string> old_or_new(const Files& old_files, const Files& new_files, const std::vector<Files>& partial,
                                      const Files& now) {
    for (const auto& [name, content] : now) {
        if (content == old_files.at(name) || content == new_files.at(name))
            continue;
        if (std::any_of(partial.begin(), partial.end(), [&](const Files& p) { return content == p.at(name); }))
            continue;
        return ormel::format("{} holds {}, neither its old {} nor its new {}", name, shown(content),
                             shown(old_files.at(name)), shown(new_files.at(name)));
    }
    return std::nullopt;
}

} // namespace

const std::string& hit_function() { return g_hit; }

std::unique_ptr<standin::NativeHost> install_host(const std::string& game_dir) {
    standin::HostOptions options;
    options.game_dir = game_dir;
    auto host = std::make_unique<standin::NativeHost>(options);
    host->fill();
    ormel::set_link_pointer();
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    return host;
}

SweepResult sweep(const Scenario& s) {
    SweepResult result;
    const fs::path root = fs::temp_directory_path() / ormel::format("ormel-sweep-{}-{}", getpid(), s.name);
    fs::remove_all(root);
    fs::create_directories(root);
    // An existing folder is not emptied, so each name must be used once per sweep; the run names
    // therefore carry the call numbers and the fault.
    auto fresh_dir = [&](const std::string& name) {
        fs::path d = root / name;
        fs::create_directories(d);
        return d;
    };

    // The files before the step, and after a fault-free step with its count of file calls.
    const fs::path before = fresh_dir("before");
    // prepare runs again in every later folder and is measured against this snapshot, so it must
    // lay down the same bytes each time.
    in_child([&] {
        auto host = install_host(before.string());
        s.prepare(*host);
        return 0;
    });
    const Files old_files = read_files(before, s.files);
    const fs::path clean = fresh_dir("clean");
    const int clean_code = in_child([&] {
        auto host = install_host(clean.string());
        s.prepare(*host);
        // Without this the file calls of prepare would be counted too, and call 1 would not be the
        // step's first.
        standin::file_faults::reset();
        s.step(*host);
        // The count goes through a file because the child's memory is lost; the file is not in
        // s.files, so no check compares it.
        std::ofstream(clean / "sweep-calls") << standin::file_faults::calls();
        return 0;
    });
    result.runs += 2;
    if (clean_code != 0) {
        result.findings.push_back(ormel::format("{}: the fault-free step ended with {}", s.name, clean_code));
        return result;
    }
    const Files new_files = read_files(clean, s.files);
    std::ifstream(clean / "sweep-calls") >> result.file_calls;
    std::vector<Files> partial_files;
    for (std::size_t i = 0; i < s.partial.size(); ++i) {
        const fs::path partial = fresh_dir(ormel::format("partial-{}", i));
        in_child([&] {
            auto host = install_host(partial.string());
            s.prepare(*host);
            s.partial[i](*host);
            return 0;
        });
        ++result.runs;
        partial_files.push_back(read_files(partial, s.files));
    }

    // One run of the step with the given faults armed, its files checked, then a fresh start.
    struct Armed {
        std::uint64_t at;
        Fault fault;
    };
    auto run = [&](const std::string& what, const std::string& dir_name, const std::vector<Armed>& armed) {
        const fs::path dir = fresh_dir(dir_name);
        const int code = in_child([&] {
            auto host = install_host(dir.string());
            s.prepare(*host);
            standin::file_faults::reset();
            standin::file_faults::arm(armed[0].at, armed[0].fault);
            if (armed.size() > 1)
                standin::file_faults::arm_second(armed[1].at, armed[1].fault);
            s.step(*host);
            const char* hit = standin::file_faults::hit();
            g_hit = hit ? hit : "";
            // The hit is copied out first, then the faults are cleared so that file calls made by
            // after_step run undisturbed.
            standin::file_faults::reset();
            if (!s.after_step)
                return 0;
            // For a pair, after_step is told only the first fault. A child ended by Fault::End
            // never gets here, so only its files are judged.
            return verdict(s.after_step(*host, armed[0].fault, old_files, new_files, read_files(dir, s.files)), what);
        });
        ++result.runs;
        // Pairs use End only as the second fault, so looking at the last one is enough. If the
        // call was never reached the child returns 0, which passes as well.
        const bool ended = armed.back().fault == Fault::End && code == standin::file_faults::kEndedExitCode;
        if (code != 0 && !ended) {
            // Code 1 is a verdict whose details the child already printed; another code, such as
            // 139, is named in the finding.
            result.findings.push_back(code == 1 ? what : ormel::format("{}: the step ended with {}", what, code));
            return;
        }
        const Files now = read_files(dir, s.files);
        std::optional<std::string> files_problem = s.check_files ? s.check_files(old_files, new_files, now)
                                                                 : old_or_new(old_files, new_files, partial_files, now);
        if (files_problem) {
            std::fprintf(stderr, "sweep: %s: %s\n", what.c_str(), files_problem->c_str());
            result.findings.push_back(what + ": " + *files_problem);
            return;
        }
        // One failing call never keeps the temporary from being deleted (two may: the second
        // can be the delete).
        if (armed.size() == 1 && armed[0].fault == Fault::Fail)
            for (const std::string& name : s.files)
                if (fs::exists(dir / (name + ".tmp")))
                    result.findings.push_back(what + ": " + name + ".tmp was left behind");
        if (!s.next_start)
            return;
        // Uses the same folder without prepare, and no fault is armed because the parent it forks
        // from never arms one.
        const int next = in_child([&] {
            auto host = install_host(dir.string());
            return verdict(s.next_start(*host, old_files, new_files), what + ", then a fresh start");
        });
        ++result.runs;
        if (next != 0)
            result.findings.push_back(what + ", then a fresh start");
    };

    // With 6 file calls this makes 24 faulted runs, and up to 24 fresh starts on top.
    for (std::uint64_t n = 1; n <= result.file_calls; ++n)
        for (Fault fault : {Fault::Fail, Fault::FailFromThen, Fault::WritesFailFromThen, Fault::End})
            run(ormel::format("{}: file call {} {}", s.name, n, fault_name(fault)),
                ormel::format("run-{}-{}", n, static_cast<int>(fault)), {{n, fault}});

    // Pairs: call n fails once, and a later call of that run fails too, or from there on
    // every write fails (a full disk), or the process ends there. The later calls are
    // counted in a run with the first fault alone (its path differs from the clean one).
    for (std::uint64_t n = 1; n <= result.file_calls; ++n) {
        const fs::path counted = fresh_dir(ormel::format("count-{}", n));
        in_child([&] {
            auto host = install_host(counted.string());
            s.prepare(*host);
            standin::file_faults::reset();
            standin::file_faults::arm(n, Fault::Fail);
            s.step(*host);
            std::ofstream(counted / "sweep-calls") << standin::file_faults::calls();
            return 0;
        });
        ++result.runs;
        std::uint64_t calls = 0;
        std::ifstream(counted / "sweep-calls") >> calls;
        // With calls at 6 and n at 4, m takes 5 and 6: two pairs, three runs each. When n is the
        // last call there is no pair.
        for (std::uint64_t m = n + 1; m <= calls; ++m) {
            ++result.pairs;
            for (Fault second : {Fault::Fail, Fault::WritesFailFromThen, Fault::End})
                run(ormel::format("{}: file call {} fails and call {} {}", s.name, n, m, fault_name(second)),
                    ormel::format("pair-{}-{}-{}", n, m, static_cast<int>(second)), {{n, Fault::Fail}, {m, second}});
        }
    }
    // The folders go even when there are findings, so the finding texts and stderr are what
    // remains to diagnose from.
    fs::remove_all(root);
    return result;
}

} // namespace faults
