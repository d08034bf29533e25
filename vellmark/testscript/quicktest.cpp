/*
 * Takes the command file from the game folder, deletes it, then decodes it and runs its non-empty
 * lines in order. Each of those is logged, split into words and matched to a table row; an unknown
 * or failing line is logged and the next one still runs. One ScriptRun is shared by the lines, so
 * a command that sets end_run ends the loop.
 */
#include "vellmark/testscript/quicktest.h"

#include <vector>

#include "ormel-rt/host/files.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/text.h"
#include "ormel-rt/text/utf8.h"
#include "vellmark/testscript/commands.h"

namespace ormel {

namespace {

// Words are split on runs of Unicode white space.
void split_words(std::string_view line, std::vector<std::string_view>& words) {
    words.clear();
    usize i = 0;
    while (i < line.size()) {
        usize n = 1;
        if (is_white_space(decode_at(line, i, &n))) {
            i += n;
            continue;
        }
        const usize start = i;
        while (i < line.size() && !is_white_space(decode_at(line, i, &n)))
            i += n;
        words.push_back(line.substr(start, i - start));
    }
}

// text must hold at least one word, since words[0] is read unchecked; the caller skips lines that
// trimming leaves empty. The words are views into text and line.rest points into the vector, so a
// handler's line is good only until the next split.
void run_line(ScriptRun& run, std::string_view text, std::vector<std::string_view>& words) {
    log_fmt("vellmark: quicktest {}", text);
    split_words(text, words);
    ScriptLine line{text, words[0], std::nullopt, std::nullopt, {}};
    if (words.size() > 1)
        line.a1 = words[1];
    if (words.size() > 2)
        line.a2 = words[2];
    if (words.size() > 3)
        line.rest = std::span<const std::string_view>(words).subspan(3);
    const CommandRow* row = find_command(line);
    if (row == nullptr) {
        log_line("vellmark: quicktest: unknown line");
        return;
    }
    Status done = row->run(run, line);
    if (done.is_error())
        log_fmt("vellmark: quicktest {}: {:?}", text, done.error());
}

} // namespace

void run_quicktest_text(const CallCtx& ctx, const SharedModState& state, std::string_view text) {
    ScriptRun run{ctx, state};
    std::vector<std::string_view> words;
    while (!text.empty() && !run.end_run) {
        // Without a closing newline find gives npos: substr then takes the whole remainder, and
        // the empty view ends the loop.
        const usize end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == text.npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trim_white_space(line);
        if (!line.empty())
            run_line(run, line, words);
    }
}

void run_quicktest_script(const CallCtx& ctx, const SharedModState& state) {
    const std::u16string folder = game_directory();
    if (folder.empty())
        return;
    const std::u16string path = wide_path(folder, kQuicktestFile);
    std::optional<std::string> bytes = read_file_capped(path, kQuicktestFileCap);
    if (!bytes)
        return;
    // Gone before any command runs, so a command that fails the run cannot make the
    // same file run again next second.
    (void)delete_file(path);
    // The decoded text lives until this call returns, as the views into it need.
    run_quicktest_text(ctx, state, utf8_lossy(*bytes));
}

} // namespace ormel
