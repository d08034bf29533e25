#!/usr/bin/env python3
"""The library's own instructions in a callgrind profile of a benchmark.

Everything collected (run callgrind with --toggle-collect on the library function the
benchmark measures), less what the stand-ins did for the library: the inclusive cost of
every call from other code into a stand-in function (named in namespace standin, or
defined under standin/). What is left is the library's code and the C++ and C runtime
work it does itself.

Usage: callgrind_library.py CALLGRIND_OUT [RUNS]   (RUNS divides the figures)
"""
import re
import sys


def is_standin(function, source):
    return 'standin' in function or '/standin/' in source


def main(path, runs):
    names = {}  # (kind, compressed id) -> name

    def name(kind, text):
        m = re.match(r'\((\d+)\)(?:\s+(.*))?$', text)
        if not m:
            return text
        key = (kind, m.group(1))
        if m.group(2) is not None:
            names[key] = m.group(2)
        return names.get(key, '')

    collected = 0
    standin = 0
    file = function_file = fn = fn_file = ''
    callee = callee_file = None
    call_cost_next = False
    with open(path, errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            if call_cost_next:
                call_cost_next = False
                cost = int(line.split()[-1])
                if is_standin(callee, callee_file if callee_file is not None else file) and \
                        not is_standin(fn, fn_file):
                    standin += cost
                callee_file = None
            elif line.startswith('summary:'):
                collected = int(line.split()[1])
            elif line.startswith('fl='):
                file = function_file = name('fl', line[3:])
            elif line.startswith(('fi=', 'fe=')):
                file = name('fl', line[3:])  # inlined code, within the same function
            elif line.startswith('fn='):
                fn = name('fn', line[3:])
                fn_file = file = function_file
            elif line.startswith(('cfi=', 'cfl=')):
                callee_file = name('fl', line[4:])
            elif line.startswith('cfn='):
                callee = name('fn', line[4:])
            elif line.startswith('calls='):
                call_cost_next = True
    print(f'collected {collected / runs:,.0f}, stand-ins {standin / runs:,.0f}, '
          f'library {(collected - standin) / runs:,.0f}' + (' a run' if runs > 1 else ''))


if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 1)
