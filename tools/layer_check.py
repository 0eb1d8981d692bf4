#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a higher layer and no line of
tools/layers_allow.txt allows it, when it includes a header of app/ at all (nothing
below app/ may, whatever the list says), when it spells a header of src/ with '..', or
when a line of the allowlist is not one exact (file, header) pair of src/ with its
reason, or allows nothing. An include is read as the compiler finds it: quoted, from the
file's folder and then from src/; in angle brackets, from src/. With --list, prints
every upward include and whether it is allowed."""
import os
import pathlib
import re
import sys

# Lowest first; folders of one layer may include each other.
LAYERS = [
    ["records", "frame", "platform"],
    ["grid", "models"],
    ["boundary", "interface", "flow", "structure"],
    ["solver"],
    ["state", "listing", "talo"],
    ["graphics", "plot", "bridge"],
    ["cycle"],
    ["app"],
]
TOP = "app"
RANK = {folder: n for n, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
GLOB = re.compile(r"[*?\[]")


def project_header(src, folder, spelled, quoted):
    """The path under src/ of the header an include names, or None for a header from
    elsewhere (the system, a library). Quoted, it is looked for in the including file's
    folder and then in src/; in angle brackets, in src/. A header that exists nowhere
    counts as the project's when its path under src/ starts with a layer folder."""
    rel = None
    for base in ([folder] if quoted else []) + [src]:
        full = pathlib.Path(os.path.normpath(base / spelled))
        if src not in full.parents:
            continue
        rel = full.relative_to(src).as_posix()
        if full.is_file():
            return rel
    return rel if rel and rel.split("/")[0] in RANK else None


def includes(src):
    """Every include of a header of src/ by a file of a layer folder:
    (file, line, header under src/, whether it is spelled with '..')."""
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(src).as_posix()
        folder = rel.split("/")[0]
        if folder not in RANK:
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            spelled = m.group(1) or m.group(2)
            header = project_header(src, path.parent, spelled, m.group(1) is not None)
            if header:
                found.append((rel, n, header, ".." in spelled.split("/")))
    return found


def allowlist(src, allow):
    """The pairs {(file, header): line} and the complaints about the other lines."""
    rules, bad = {}, []
    for n, line in enumerate(allow.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{allow.name}:{n}"
        parts = line.split(None, 2)
        if len(parts) < 3 or not parts[2].strip():
            bad.append(f"{where}: an entry needs a file, a header and a reason")
            continue
        file, header = parts[0], parts[1]
        if GLOB.search(file) or GLOB.search(header):
            bad.append(f"{where}: '{file} {header}' is a pattern; name one file and one header")
        elif not (src / file).is_file() or not (src / header).is_file():
            bad.append(f"{where}: '{file} {header}' names no file of src/ (one file and one header, no folder)")
        elif header.split("/")[0] == TOP:
            bad.append(f"{where}: '{file} {header}': nothing below {TOP}/ may include a header of {TOP}/")
        elif (file, header) in rules:
            bad.append(f"{where}: '{file} {header}' is listed twice (line {rules[(file, header)]})")
        else:
            rules[(file, header)] = n
    return rules, bad


def main(argv):
    root = pathlib.Path(__file__).resolve().parent.parent
    src, allow = root / "src", root / "tools" / "layers_allow.txt"
    rules, bad = allowlist(src, allow)
    used = set()
    wrong = []
    listing = "--list" in argv
    for rel, n, header, climbs in includes(src):
        if climbs:
            wrong.append(f"src/{rel}:{n}: reaches {header} through '..'; "
                         f"spell a header by its path under src/")
        if RANK.get(header.split("/")[0], -1) <= RANK[rel.split("/")[0]]:
            continue
        line = rules.get((rel, header))
        if line:
            used.add(line)
        elif header.split("/")[0] == TOP:
            wrong.append(f"src/{rel}:{n}: includes {header}: nothing below {TOP}/ may include it")
        else:
            wrong.append(f"src/{rel}:{n}: includes {header} of a higher layer")
        if listing:
            print(f"{rel}:{n} {header}" + (f"  (allowed, line {line})" if line else ""))
    for (file, header), n in rules.items():
        if n not in used:
            bad.append(f"{allow.name}:{n}: '{file} {header}' allows no include any more; remove it")
    for msg in wrong + bad:
        print(msg)
    return 1 if wrong or bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
