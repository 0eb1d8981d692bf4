#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a higher layer and no line of
tools/layers_allow.txt allows it, or when a line of the allowlist allows nothing or gives
no reason. With --list, prints every upward include and whether it is allowed."""
import fnmatch
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
ALLOW = ROOT / "tools" / "layers_allow.txt"

# Lowest first; folders of one layer may include each other.
LAYERS = [
    ["records", "frame", "platform"],
    ["grid", "models", "solver"],
    ["boundary", "interface", "flow", "structure"],
    ["state", "listing", "talo"],
    ["graphics", "plot", "bridge"],
    ["app"],
]
RANK = {folder: n for n, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"')


def upward_includes():
    found = []
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(SRC).as_posix()
        folder = rel.split("/")[0]
        if folder not in RANK:
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) in RANK and RANK[m.group(1)] > RANK[folder]:
                found.append((rel, n, m.group(1) + "/" + m.group(2)))
    return found


def allowlist():
    rules, bad = [], []
    for n, line in enumerate(ALLOW.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 2)
        if len(parts) < 3 or not parts[2].strip():
            bad.append(f"{ALLOW.name}:{n}: an entry needs a file, a header and a reason")
            continue
        rules.append((n, parts[0], parts[1], parts[2]))
    return rules, bad


def main():
    rules, bad = allowlist()
    used = set()
    wrong = []
    listing = "--list" in sys.argv[1:]
    for rel, n, header in upward_includes():
        rule = next((r for r in rules if fnmatch.fnmatch(rel, r[1]) and fnmatch.fnmatch(header, r[2])), None)
        if rule:
            used.add(rule[0])
        else:
            wrong.append(f"src/{rel}:{n}: includes {header} of a higher layer")
        if listing:
            print(f"{rel}:{n} {header}" + (f"  (allowed, line {rule[0]})" if rule else ""))
    for n, f, h, _ in rules:
        if n not in used:
            bad.append(f"{ALLOW.name}:{n}: '{f} {h}' allows no include any more; remove it")
    for msg in wrong + bad:
        print(msg)
    return 1 if wrong or bad else 0


if __name__ == "__main__":
    sys.exit(main())
