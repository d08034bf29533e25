#!/usr/bin/env python3
"""The tests labelled "threads" (the ones the TSan run takes) must be exactly the tests that
start a thread: std::thread, std::jthread, std::async, pthread_create or the host's
create-thread cell inside the test's body, or a frame of the stand-in game's render thread
(render_frame, post_render_frame), which starts that thread. A test that starts one without the label would
never run under TSan.

    threaded_tests.py <source root> <labelled test>...

Tests are the TEST/TEST_F/TEST_P blocks of the GoogleTest programs under tests/ (not the
Wine scenarios, the browser tests or the benchmarks); a block runs to the next one. A thread
started outside any block (a helper at the top of a file, a fixture header) cannot be traced
to its tests and fails the check: start it in the test, or teach this check the helper.
"""
import pathlib
import re
import sys

STARTS = re.compile(r"\bstd::j?thread\b(?!::)|\bstd::async\b|\bpthread_create\b|\bcreate_thread\b|\b(?:post_)?render_frame\(")
TEST = re.compile(r"^(?:TEST|TEST_F|TEST_P)\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
SKIPPED = ("tests/wine", "tests/browser", "tests/bench")


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    labelled = set(sys.argv[2:])
    starting = set()
    stray = []
    for path in sorted((root / "tests").rglob("*")):
        name = path.relative_to(root).as_posix()
        if path.suffix not in (".cpp", ".h") or name.startswith(SKIPPED):
            continue
        text = COMMENT.sub("", path.read_text(encoding="utf-8"))
        tests = list(TEST.finditer(text))
        first = tests[0].start() if tests else len(text)
        if STARTS.search(text, 0, first):
            stray.append(name)
        for i, m in enumerate(tests):
            end = tests[i + 1].start() if i + 1 < len(tests) else len(text)
            if STARTS.search(text, m.end(), end):
                starting.add(f"{m.group(1)}.{m.group(2)}")
    problems = [f"{t} starts a thread but is not labelled \"threads\"" for t in sorted(starting - labelled)]
    problems += [f"{t} is labelled \"threads\" but starts no thread (or no longer exists)"
                 for t in sorted(labelled - starting)]
    problems += [f"{p} starts a thread outside a test" for p in stray]
    for p in problems:
        print(p)
    if not problems:
        print(f"{len(starting)} test(s) start threads, all labelled \"threads\"")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
