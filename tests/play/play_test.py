#!/usr/bin/env python3
"""The play command of a stand-in host, run as a player runs it: short sessions of the real
mod from a game folder of his own (the settings file, the store, a test-script file), and
command lines the command must refuse.

    play_test.py [--wine WINE] [--dll PATH] HOST WORK_DIR

HOST is the stand-in host program (the Windows one with --wine, which runs it); --dll is
the DLL it maps, as that program names paths. Each session runs in WORK_DIR/game-NAME.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys

TIME = r"^\[ *\d+\.\d{3}\] "


def run(args, host, work, *play):
    command = ([args.wine] if args.wine else []) + [host, "play", *play]
    if args.dll:
        command += ["--dll", args.dll]
    done = subprocess.run(command, cwd=work, capture_output=True, text=True, errors="replace", timeout=240)
    return done.returncode, done.stdout.splitlines()


def game_folder(work, name, settings, store=None, script=None):
    folder = work / f"game-{name}"
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "mods").mkdir(parents=True)
    (folder / "mods" / "ormel_vellmark.toml").write_text(settings)
    if store is not None:
        (folder / "mods" / "ormel-vellmark").mkdir()
        (folder / "mods" / "ormel-vellmark" / "store.txt").write_text(store)
    if script is not None:
        (folder / "mods" / "ormel_vellmark.quicktest").write_text(script)
    return folder.name


def expect_in_order(name, lines, patterns):
    """Each pattern matches a line after the one the pattern before it matched."""
    failures = []
    at = 0
    for p in patterns:
        found = next((i for i in range(at, len(lines)) if re.search(p, lines[i])), None)
        if found is None:
            failures.append(f"{name}: no line after line {at + 1} matches {p!r}")
        else:
            at = found + 1
    times = [float(re.match(r"^\[ *(\d+\.\d{3})\]", l).group(1)) for l in lines if re.match(TIME, l)]
    if len(times) != len(lines):
        failures.append(f"{name}: lines without their time: {[l for l in lines if not re.match(TIME, l)][:3]}")
    if times != sorted(times):
        failures.append(f"{name}: the times go back")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine")
    parser.add_argument("--dll")
    parser.add_argument("host")
    parser.add_argument("work", type=pathlib.Path)
    args = parser.parse_args()
    work = args.work
    work.mkdir(parents=True, exist_ok=True)
    args.host = str(pathlib.Path(args.host).resolve())
    failures = []

    # The boss recruits with the scan key, opens the Crew menu on the key his settings file
    # binds, moves down with the pad and closes it; the test script raised his Rep first.
    game = game_folder(work, "crew", '[mod]\nquick_test_input = true\n[keys]\nmenu = "F7"\n',
                       store="# Ormel store 1\nostrel.safe\t5000\n", script="rep 250\n")
    code, lines = run(args, args.host, work, "--game", game, "--seconds", "6", "--press", "O@1", "--press",
                      "O@1.5", "--press", "F7@3", "--pad", "DPadDown@3.5", "--press", "Escape@4.5+150")
    failures += [f"crew: exit code {code}"] if code != 0 else []
    failures += expect_in_order("crew", lines, [
        r"\] play: the boss stands at \(100\.0, 200\.0, 10\.0\) with \$1000 in his wallet and \$2000 in the bank",
        r"\] log: Ormel \S+ running ormel-vellmark ",
        r"\] log: action `menu` on F7$",
        r"\] log: vellmark v0\.5\.8 started$",
        r"^\[ *1\.0\d\d\] key O held 100 ms$",
        r"\] subtitle: Scan \(4m\): \[Willing Soldier\] ",
        r"^\[ *1\.0\d\d\] log: vellmark: quicktest rep 250$",  # the script file, read in the tick
        r"^\[ *1\.5\d\d\] key O held 100 ms$",
        r"\] subtitle: Recruited .* - following you$",
        r"\] blip \d+ added: sprite 0x[0-9a-f]{8}, colour 0x[0-9a-f]{8}, \"[^\"]+\" at \(104, 200\)$",
        r"\] key F7 held 100 ms$",
        r"\] menu \| == Rep 250 \| Crew 1/\d+ ==$",
        r"\] menu \|  > Ostrel Safe +\$5,000$",
        r"\] pad DPadDown held 100 ms$",
        r"\] menu \|  > Dispatch Squad Mission ",
        r"\] key Escape held 150 ms$",
        r"\] menu hidden$",
        r"^\[ *6\.000\] end: wallet \$1000, bank \$2000$",
        r"\] end: the world's ped \(model 0x[0-9a-f]+\) at \(.*\), in the boss's group, held to the mod's orders$",
        r"\] log: vellmark v0\.5\.8 unloaded cleanly$",
        r"\] end: ormel_unload\(\) = 0$",
        r"\] end: blip \d+ removed ",
        r"\] end: Ostrel Safe \$5000 \(the store as saved\)$",
        r"\] end: nothing of the mod's is left in the world$",
    ])
    store = (work / game / "mods" / "ormel-vellmark" / "store.txt").read_text()
    if not re.search(r"\nostrel\.rep\t250\n", store) or "|Dante-73|" not in store:
        failures.append("crew: the store does not hold the Rep and the recruit")
    if (work / game / "mods" / "ormel_vellmark.quicktest").exists():
        failures.append("crew: the test script file was not taken")

    # The phone up: the player picks the mod's app with Tab, as the notification says.
    game = game_folder(work, "phone", "")
    code, lines = run(args, args.host, work, "--game", game, "--seconds", "1.5", "--phone-up")
    failures += [f"phone: exit code {code}"] if code != 0 else []
    failures += expect_in_order("phone", lines, [
        r"\] play: .* 1\.5 s of play, the phone up$",
        r"\] key Tab held 100 ms$",
        r"\] notification: Phone: Vellmark v0\.5\.8 \(Tab/Y for Stock\)$",
        r"\] end: nothing of the mod's is left in the world$",
    ])

    # Command lines it refuses, each with its reason and the usage.
    good = ["--game", "game-phone", "--seconds", "5"]
    refused = [
        (["--seconds", "5"], "--game DIR is needed"),
        (["--game", "game-phone"], "--seconds N is needed"),
        (["--game", "no-such-folder", "--seconds", "1"], "no game folder no-such-folder"),
        (["--game", "game-phone", "--seconds", "0"], "--seconds wants a number of seconds above 0"),
        (["--game", "game-phone", "--seconds", "inf"], "--seconds wants a number of seconds above 0"),
        (["--game", "game-phone", "--seconds", "3601"], "at most 3600"),
        (good + ["--press", "F7"], "--press wants NAME@S or NAME@S+MS (got F7)"),
        (good + ["--press", "F77@1"], "--press F77@1: unknown key name F77"),
        (good + ["--press", "F7,F8@1"], "one key at a time"),
        (good + ["--press", "F7@-1"], "--press F7@-1: the time is a number of seconds from 0"),
        (good + ["--press", "F7@nan"], "the time is a number of seconds from 0"),
        (good + ["--press", "F7@1+0"], "the hold is a whole number of milliseconds"),
        (good + ["--press", "F7@1+2.5"], "the hold is a whole number of milliseconds"),
        (good + ["--press", "F7@5"], "--press F7 at 5 s comes after the session's end (5 s)"),
        (good + ["--pad", "LT@1"], "--pad LT@1: unknown button"),
        (good + ["--at", "1,2"], "--at wants X,Y,Z"),
        (good + ["--at", "1,2,20000"], "--at wants X,Y,Z"),
        (good + ["--game", "game-phone"], "--game is given twice"),
        (good + ["--bogus"], "unknown option --bogus"),
    ]
    for line, reason in refused:
        code, out = run(args, args.host, work, *line)
        text = "\n".join(out)
        if code != 2 or reason not in text or "usage: ormel_host play --game DIR --seconds N" not in text:
            if reason.startswith("no game folder") and code == 2 and reason in text:
                continue  # refused before the usage is of any help
            failures.append(f"refused {line}: exit code {code}, output {out[:2]}")

    for f in failures:
        print(f)
    print(f"play: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
