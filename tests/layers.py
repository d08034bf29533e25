#!/usr/bin/env python3
"""Each library layer includes only itself and the layers below it:

    surface-protocol < ormel-rt < ormel < vellmark

A lower layer that includes a higher one calls upward: the framework would then know the
mod it carries. No library file includes the stand-ins or the tests, and a quoted include
names its file from the source root (or is a generated NAME.gen.h), so the rule can be
read off the path.

A source folder holds at most 30 files: a crowded folder is split along what it holds.

    layers.py <source root>
"""
import collections
import pathlib
import re
import subprocess
import sys

LAYERS = ["surface-protocol", "ormel-rt", "ormel", "vellmark"]
# Headers the build generates into its own folder (the language files, movies, pages).
GENERATED = re.compile(r"^[a-z_]+\.gen\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUFFIXES = {".h", ".cpp", ".S", ".inc"}
SOURCE_FOLDERS = ["surface-protocol", "ormel-rt", "ormel", "vellmark", "standin", "tests", "tools"]
MOST_FILES = 30


def layer_of(path: str):
    top = path.split("/", 1)[0]
    return LAYERS.index(top) if top in LAYERS else None


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    faults = []
    checked = 0
    for rank, layer in enumerate(LAYERS):
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            checked += 1
            rel = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8")
            for match in INCLUDE.finditer(text):
                name = match.group(1)
                line = text.count("\n", 0, match.start()) + 1
                if GENERATED.match(name):
                    continue
                target = layer_of(name)
                if target is None or not (root / name).is_file():
                    faults.append(f"{rel}:{line}: includes \"{name}\", which is no library file named from the root")
                elif target > rank:
                    faults.append(f"{rel}:{line}: {layer} includes \"{name}\" of the layer above it ({LAYERS[target]})")
    # The files git keeps (or every file, outside a checkout): build trees and installed
    # packages are no source folders.
    try:
        listed = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others", "--exclude-standard"],
                                capture_output=True, text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        listed = [p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()]
    per_folder = collections.Counter(name.rsplit("/", 1)[0] for name in listed if "/" in name
                                     and name.split("/", 1)[0] in SOURCE_FOLDERS and (root / name).is_file())
    for folder, count in sorted(per_folder.items()):
        if count > MOST_FILES:
            faults.append(f"{folder}/: {count} files, more than {MOST_FILES}")
    for fault in faults:
        print(fault)
    print(f"layers: {checked} file(s) checked, {len(faults)} fault(s)")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
