#!/usr/bin/env python3
"""Cross-checks the settings reader against Python's tomllib.

For every document inside the subset the reader supports (sections, key = value,
comments, basic and literal strings, bare booleans, integers and floats), the
entries the reader gives must be exactly what tomllib reads: the same keys (with
the reader's key rules applied to tomllib's tables) and the same values (strings
byte for byte, booleans and integers through the reader's value readers, floats
as the float nearest to the number written).

The float reader is also checked on its own against exact rational arithmetic:
random decimal texts, and the points halfway between neighbouring floats with
texts just above and just below them.

Everything is deterministic: a fixed corpus plus seeded generators.
Usage: crosscheck.py PATH_TO_ormel_config_dump
"""

import math
import random
import re
import subprocess
import sys
from fractions import Fraction

try:
    import tomllib
except ImportError:  # Python before 3.11
    print("tomllib is not available; skipping")
    sys.exit(77)

SEED = 0x0E5EED

# ---------------------------------------------------------------------------
# The fixed corpus: realistic settings files and the subset's corners.

CORPUS = [
    "",
    "# nothing but a comment\n\n   \n",
    """# framework settings
[ormel]
enabled = true
language = "de_DE.UTF-8"
log = 'verbose'
profile_every = 600

[keys]
menu = "F10"
pad_menu = "LB + RB"
phone = 'Ctrl+P'

[speech]
enabled = false
scale = 1.25
""",
    """menu = "F10"
speech.enabled = true
ormel.language = 'pt_PT'
[Keys]
Menu = 'Ctrl+M'
""",
    "[mod]\r\nmax_backup = 4\r\nmission_time_pct = 100\r\nhang_out = \"yes\"\r\n",
    "[mod.vellmark]\nkeys_version = 2\n[mod.vellmark.crew]\nsize = 0x1F\n",
    "[mod]\na.b = 1\nc.d.e = 'x'\n[mod.z]\nq = 2\n",
    "\t[ keys ]   # the bindings\n\tmenu\t=\t\"F1\"\t# open the menu\n",
    'a = "quote \\" backslash \\\\ newline \\n tab \\t end"\n',
    "a = 'C:\\Games\\OpenWorld\\mods\\'\nb = '\\n stays two characters'\n",
    'a = "hash # inside" # and a comment\nb = \'equals = inside\'\n',
    'a = ""\nb = \'\'\nc = "  padded  "\n',
    'name = "Espa\u00f1ol \u65e5\u672c\u8a9e \U0001F3AE"\n',
    "big = 9_223_372_036_854_775_807\nhex = 0xDEAD_beef\nplus = +7\nneg = -3\nzero = 0\n",
    "f1 = 0.5\nf2 = -1e-3\nf3 = 6.02E+23\nf4 = 3.4028235e38\nf5 = 3.5e38\nf6 = 1e-50\nf7 = inf\nf8 = -inf\nf9 = nan\n",
    "t = true\nf = false\n",
    "[a]\n[b]\nx = 1\n[a.c]\ny = 2\n",
    "k = \"last line without a newline\"",
    "-dash = 1\n_under = 2\n123 = 3\n",
    r'a = "\\\\server\\share"' + "\n",  # a UNC path: a leading backslash that is kept
]

# ---------------------------------------------------------------------------
# Seeded documents.

KEYS = ["menu", "Menu", "max_backup", "a", "b-2", "x_y", "123", "-dash", "enabled", "hang_out", "Z"]
SECTIONS = ["ormel", "keys", "Keys", "mod", "speech", "mod.vellmark", "mod.a", "a.b.c", "x-1", "s_2"]
WS = ["", " ", "\t", "  ", " \t "]
COMMENTS = ["", "", "", "# note", "#", "# a = b [x] 'q' \"r\"", "#\u00e9\u65e5"]
STRING_CHARS = (
    list("abcXYZ019 ,.;:+-*/#=[]{}()!?<>|~`$%^&_@") + ["'", "\t"]
    + ["\u00e9", "\u00df", "\u00a0", "\u2003", "\u65e5", "\u672c", "\U0001F600", "\u200b"]
)
BASIC_ESCAPES = {'"': '\\"', "\\": "\\\\", "\n": "\\n", "\t": "\\t"}


def unwraps(value):
    """Values the reader unwraps once more (stored quoted twice); outside the subset."""
    return value[:1] in ('"', "'") or (value[:1] == "\\" and '\\"' in value)


def gen_basic(rng):
    while True:
        chars = [rng.choice(STRING_CHARS + ['"', "\\", "\n"]) for _ in range(rng.randint(0, 12))]
        value = "".join(chars)
        if not unwraps(value):
            break
    text = "".join(BASIC_ESCAPES.get(c, c) if c in '"\\\n' or rng.random() < 0.5 else c for c in value)
    return '"' + text + '"'


def gen_literal(rng):
    while True:
        value = "".join(rng.choice(STRING_CHARS + ['"', "\\"]) for _ in range(rng.randint(0, 12)))
        value = value.replace("'", "")
        if not unwraps(value):
            return "'" + value + "'"


def gen_digits(rng, n, first_nonzero=True):
    s = rng.choice("123456789") if first_nonzero else rng.choice("0123456789")
    return s + "".join(rng.choice("0123456789") for _ in range(n - 1))


def gen_int(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return rng.choice(["0", "+0", "-0", "1", "+7", "-3", "9223372036854775807", "-9223372036854775808"])
    if kind == 1:
        digits = gen_digits(rng, rng.randint(1, 18))
        if len(digits) > 3 and rng.random() < 0.5:  # TOML wants `_` between digits
            cut = rng.randint(1, len(digits) - 1)
            digits = digits[:cut] + "_" + digits[cut:]
        return rng.choice(["", "+", "-"]) + digits
    hexdigits = "".join(rng.choice("0123456789abcdefABCDEF") for _ in range(rng.randint(1, 15)))
    if len(hexdigits) > 2 and rng.random() < 0.5:
        cut = rng.randint(1, len(hexdigits) - 1)
        hexdigits = hexdigits[:cut] + "_" + hexdigits[cut:]
    return "0x" + hexdigits


def gen_float(rng):
    if rng.random() < 0.1:
        return rng.choice(["inf", "+inf", "-inf", "nan", "+nan", "0.0", "-0.0", "3.4028235e38", "3.4028236e38", "1e-46"])
    whole = "0" if rng.random() < 0.3 else gen_digits(rng, rng.randint(1, 10))
    text = rng.choice(["", "+", "-"]) + whole
    if rng.random() < 0.7:
        text += "." + gen_digits(rng, rng.randint(1, 12), first_nonzero=False)
    if "." not in text or rng.random() < 0.5:
        text += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 45))
    return text


def gen_value(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return gen_basic(rng)
    if kind == 1:
        return gen_literal(rng)
    if kind == 2:
        return rng.choice(["true", "false"])
    if kind == 3:
        return gen_int(rng)
    if kind == 4:
        return gen_float(rng)
    return gen_basic(rng) if rng.random() < 0.5 else gen_literal(rng)


def gen_key(rng):
    parts = [rng.choice(KEYS) for _ in range(1 if rng.random() < 0.75 else rng.randint(2, 3))]
    return ".".join(parts)


def gen_kv(rng):
    comment = rng.choice(COMMENTS)
    tail = (rng.choice(WS[1:]) + comment) if comment else rng.choice(WS)
    return rng.choice(["", " ", "\t"]) + gen_key(rng) + rng.choice(WS) + "=" + rng.choice(WS) + gen_value(rng) + tail


def gen_doc(rng):
    lines = []

    def filler():
        if rng.random() < 0.2:
            lines.append(rng.choice(["", "   ", "\t", "# comment", "  # [not a section]", "#key = value"]))

    for _ in range(rng.randint(0, 3)):
        filler()
        lines.append(gen_kv(rng))
    for _ in range(rng.randint(0, 4)):
        filler()
        comment = rng.choice(COMMENTS)
        lines.append(rng.choice(["", " "]) + "[" + rng.choice(WS) + rng.choice(SECTIONS) + rng.choice(WS) + "]"
                     + ((" " + comment) if comment else ""))
        for _ in range(rng.randint(0, 4)):
            filler()
            lines.append(gen_kv(rng))
    eol = "\r\n" if rng.random() < 0.3 else "\n"
    return eol.join(lines) + (eol if rng.random() < 0.8 else "")


# ---------------------------------------------------------------------------
# What the reader should give for a TOML document.


class OutsideSubset(Exception):
    pass


def expected_entries(text):
    """tomllib's reading as {full key: value}, with the reader's key rules applied."""
    data = tomllib.loads(text)
    out = {}

    def walk(table, path):
        for key, value in table.items():
            here = path + [key]
            if isinstance(value, dict):
                walk(value, here)
                continue
            if not isinstance(value, (str, bool, int, float)):
                raise OutsideSubset(f"{type(value).__name__} value")
            full = ".".join(here) if len(here) > 1 else "ormel." + key
            full = full.lower()
            if full in out:  # the reader folds case and puts loose keys in [ormel]
                raise OutsideSubset(f"two keys read as {full}")
            if isinstance(value, str) and unwraps(value):
                raise OutsideSubset("a value that reads as quoted twice")
            out[full] = value

    walk(data, [])
    return out


# ---------------------------------------------------------------------------
# Exact float rounding.


def float_bits_value(bits):
    exp, frac = bits >> 23, bits & 0x7FFFFF
    if exp == 0:
        return Fraction(frac, 2**149)
    return Fraction(0x800000 + frac) * Fraction(2) ** (exp - 150)


def round_to_float(x, negative=False):
    """Bits of the float nearest to the rational x (ties to even); None when that overflows.
    `negative` gives zero its sign, which a rational can't hold."""
    sign = 0x80000000 if negative or x < 0 else 0
    x = abs(x)
    if x == 0:
        return sign
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    unit = max(e - 23, -149)
    scaled = x / Fraction(2) ** unit
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    if m == 2**24:
        m, unit = 2**23, unit + 1
    if m < 2**23:
        return sign | m
    biased = unit + 150
    if biased >= 255:
        return None
    return sign | (biased << 23) | (m - 2**23)


FLOAT_SYNTAX = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\Z")


def expected_float(text):
    text = text.strip(" \t")
    if not FLOAT_SYNTAX.match(text):
        return None
    negative = text.startswith("-")
    # Far outside the float range the exact rational would only be slow to build.
    approx = abs(float(text))
    if approx > 1e39:
        return None
    if approx == 0:
        return 0x80000000 if negative else 0
    return round_to_float(Fraction(text), negative)


def dyadic_text(x, extra_digits=0, nudge=0):
    """An exact decimal text for a rational with a power-of-two denominator, optionally
    nudged by `nudge` units of the `extra_digits`-th digit after the exact ones."""
    k = x.denominator.bit_length() - 1
    assert x.denominator == 2**k
    digits = x.numerator * 5**k * 10**extra_digits + nudge
    return f"{digits}e-{k + extra_digits}"


def gen_float_texts(rng):
    texts = ["0", "-0", ".5", "5.", "007.50", "1e", "e1", ".", "+", "-.5e-3", "1.e2", "0x1p3", "1_0", "1 0",
             "  2.5\t", "infinity", "NaN", "1e-45", "7e-46", "1.17549435e-38", "340282356779733661637539395458142568448",
             "1" + "0" * 60 + "e-60", "0." + "0" * 80 + "1e80", "9" * 200, "1e-999999", "1e+999999"]
    for _ in range(3000):
        whole = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 14)))
        frac = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 30)))
        text = rng.choice(["", "", "+", "-"]) + whole
        if frac or rng.random() < 0.2:
            text += "." + frac
        if rng.random() < 0.6:
            text += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 60))
        texts.append(text)
    # Halfway points between neighbouring floats, and texts just off them.
    for i in range(1500):
        if i % 3 == 0:
            bits = rng.randrange(0, 0x800000)  # subnormals
        elif i % 3 == 1:
            bits = rng.randrange(0x7F000000, 0x7F800000)  # near the top
        else:
            bits = rng.randrange(0, 0x7F800000)
        mid = (float_bits_value(bits) + float_bits_value(bits + 1)) / 2
        sign = "-" if rng.random() < 0.3 else ""
        texts.append(sign + dyadic_text(mid))
        texts.append(sign + dyadic_text(mid, 30, 1))
        if mid > 0:
            texts.append(sign + dyadic_text(mid, 30, -1))
    return texts


# ---------------------------------------------------------------------------
# Running the reader.


def run_dump(dump, records):
    payload = bytearray()
    for kind, text in records:
        body = text.encode("utf-8")
        payload += f"{kind} {len(body)}\n".encode() + body
    proc = subprocess.run([dump], input=bytes(payload), capture_output=True, check=True)
    lines = proc.stdout.decode().splitlines()
    results = []
    pos = 0
    unhex = lambda f: "" if f == "-" else bytes.fromhex(f).decode("utf-8")
    for kind, _ in records:
        head = lines[pos].split()
        pos += 1
        if kind == "F":
            results.append(None if head[1] == "-" else int(head[1], 16))
            continue
        entries, errors = [], []
        for _ in range(int(head[1])):
            _, key, value, b, i, f = lines[pos].split()
            pos += 1
            entries.append({
                "key": unhex(key),
                "value": unhex(value),
                "bool": {"t": True, "f": False, "-": None}[b],
                "int": None if i == "-" else int(i),
                "float": None if f == "-" else int(f, 16),
            })
        for _ in range(int(head[2])):
            _, line, message = lines[pos].split()
            pos += 1
            errors.append(f"line {line}: {unhex(message)}")
        results.append((entries, errors))
    assert pos == len(lines), "unread output"
    return results


def compare_doc(text, want, got):
    """Problems with the reader's entries for a document tomllib read as `want`."""
    entries, errors = got
    problems = [f"reader error: {e}" for e in errors]
    seen = {}
    for e in entries:
        if e["key"] in seen:
            problems.append(f"key {e['key']} read twice")
        seen[e["key"]] = e
    if set(seen) != set(want):
        problems.append(f"keys differ: reader {sorted(seen)}, tomllib {sorted(want)}")
    for key, value in want.items():
        e = seen.get(key)
        if e is None:
            continue
        if isinstance(value, str):
            ok = e["value"] == value
        elif isinstance(value, bool):
            ok = e["value"] == ("true" if value else "false") and e["bool"] is value
        elif isinstance(value, int):
            # The integer reader is unsigned: any minus sign is refused, even on -0.
            unsigned = 0 <= value < 2**64 and not e["value"].startswith("-")
            ok = e["int"] == (value if unsigned else None)
        else:
            if math.isfinite(value):
                # The text the reader kept must be the number tomllib read, and the
                # float reader must give the float nearest to it.
                exact = Fraction(e["value"])
                ok = float(exact) == value and e["float"] == round_to_float(exact, e["value"].startswith("-"))
            else:
                ok = e["float"] is None
        if not ok:
            problems.append(f"{key}: tomllib {value!r}, reader {e}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    dump = sys.argv[1]
    rng = random.Random(SEED)

    docs = []
    for text in CORPUS:
        docs.append((text, expected_entries(text)))  # the corpus must be inside the subset
    invalid_toml = outside = 0
    while len(docs) < len(CORPUS) + 600:
        text = gen_doc(rng)
        try:
            docs.append((text, expected_entries(text)))
        except tomllib.TOMLDecodeError:
            invalid_toml += 1  # a key or table defined twice, for instance
        except OutsideSubset:
            outside += 1

    float_texts = gen_float_texts(rng)
    records = [("D", text) for text, _ in docs] + [("F", t) for t in float_texts]
    results = run_dump(dump, records)

    failures = []
    for (text, want), got in zip(docs, results[: len(docs)]):
        for p in compare_doc(text, want, got):
            failures.append(f"document {text!r}:\n    {p}")
    for text, got in zip(float_texts, results[len(docs):]):
        want = expected_float(text)
        if got != want:
            show = lambda b: "invalid" if b is None else f"{b:08x}"
            failures.append(f"float {text!r}: expected {show(want)}, reader {show(got)}")

    entry_count = sum(len(w) for _, w in docs)
    print(f"{len(docs)} documents ({entry_count} entries; {invalid_toml} generated texts were not TOML, "
          f"{outside} outside the subset), {len(float_texts)} float texts")
    for f in failures[:25]:
        print("FAIL", f)
    if failures:
        print(f"{len(failures)} mismatches")
        return 1
    print("all match")
    return 0


if __name__ == "__main__":
    sys.exit(main())
