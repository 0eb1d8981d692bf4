#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a higher layer and no line of
tools/layers_allow.txt allows it, when it includes a header of app/ at all (nothing
below app/ may, whatever the list says), when it spells any include with '..' or an
absolute path, or when a line of the allowlist is not one exact (file, header) pair of
src/ with its reason, or allows nothing. The plug-in base library (plugins/, whose
include/ is on the core's include path) sits below every layer and includes nothing of
src/. An include is read as the compiler finds it: quoted, from the file's folder and
then from the include path (src/, plugins/include/); in angle brackets, from the include
path; after a leading byte-order mark is skipped, line splices are joined and comments
dropped, with %: for #; the header found is placed by its real path, so that no symbolic
link hides it. What the check cannot place fails too: a symbolic link under src/ or
plugins/, a file outside the layer folders (but main.cpp and the documents at the top of
src/), a file of a layer folder that is not .cpp or .h, an include whose header is not
spelled out in quotes or angle brackets, and a header of the project outside src/ and
plugins/include/. A source that holds a carriage return or a NUL byte fails as well (the
compiler ends a line at a lone carriage return and takes a NUL for a blank); it is still
read as the compiler reads it. With --depfiles BUILD, the dependency files the compiler
wrote in the build tree BUILD (*.o.d not older than any file they list) are read too:
the check fails when the compiler read, for a source of src/ or plugins/, a header of
the project that the includes the check reads from that source do not reach, or a header
through /proc or /dev (a path that names another file in each process); and it fails
when none of them is of a source it reads, or when every one that is was passed by as
older than what it lists. With --list, prints every upward include and whether it is
allowed."""
import argparse
import bisect
import os
import pathlib
import re
import sys

# Lowest first; folders of one layer may include each other.
LAYERS = [
    ["platform"],
    ["records", "frame"],
    ["grid", "models"],
    ["boundary", "interface", "flow", "structure"],
    ["solver"],
    ["state", "listing", "talo"],
    ["graphics", "plot", "bridge"],
    ["cycle"],
    ["app"],
]
TOP = "app"
SRC = "src"
RANK = {folder: n for n, folders in enumerate(LAYERS) for folder in folders}
SOURCES = (".cpp", ".h")
# The plug-in base library and our plug-in objects, below every layer; their headers'
# folder follows src/ on the core's include path (CMakeLists.txt: the core's own
# directories, then those of muramodels_*; the JNI headers between lie outside the project).
PLUGINS = "plugins"
PLUGIN_HEADERS = "plugins/include"
PLUGIN_RANK = -1
BOM = b"\xef\xbb\xbf"
# Files at the top of src/: the program's main, above every layer, and the documents.
MAIN = "main.cpp"
DOCUMENT = ".md"
INCLUDES = ("include", "include_next", "import")
DIRECTIVE = re.compile(r"\s*(?:#|%:)\s*(\w+)(.*)", re.S)
PLAIN = re.compile(r'"([^"\n]+)"|<([^>\n]+)>')
# A backslash, blanks the compiler drops before a line end (form feeds and vertical tabs
# too), and the line end.
SPLICE = re.compile(r"\\[ \t\f\v]*\n")
# Bytes a source never holds: the compiler ends a line at a lone carriage return and takes
# a NUL for a blank.
FORBIDDEN = ((b"\r", "a carriage return; a source ends its lines with a line feed alone"),
             (b"\0", "a NUL byte, which no source holds"))
DEPFILE = ".o.d"
# The tokens that matter to finding directives: a line end, a comment, a raw string, an
# identifier (so that no prefix or name is taken for a literal), a number (whose digit
# separators are no quotes), a string or character literal, and anything else.
TOKEN = re.compile(r"""
    (?P<newline>\n)
  | (?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\(.*?(?:\)(?P=delim)"|\Z))
  | (?P<identifier>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[eEpP][+-]|'\w|[\w.])*)
  | (?P<literal>"(?:[^"\\\n]|\\.)*"?|'(?:[^'\\\n]|\\.)*'?)
  | (?P<other>[^\nA-Za-z_\d"'/.]+|.)
""", re.S | re.X)
GLOB = re.compile(r"[*?\[]")


def place(root, real):
    """Where a header at the real path lies: (SRC, path under src/), (PLUGIN_HEADERS, path
    under plugins/include/), (None, path under the project) or None outside the project."""
    for kind in (SRC, PLUGIN_HEADERS):
        base = pathlib.Path(os.path.realpath(root / kind))
        if base in real.parents:
            return kind, real.relative_to(base).as_posix()
    base = pathlib.Path(os.path.realpath(root))
    return (None, real.relative_to(base).as_posix()) if base in real.parents else None


def project_header(root, folder, spelled, quoted):
    """The place (see place) of the header an include names, or None for a header from
    elsewhere (the system, a library). Quoted, it is looked for in the including file's
    folder and then on the include path; in angle brackets, on the include path; the first
    found, as the system resolves its path, is placed by its real path. A header that
    exists nowhere counts as the project's when its path under src/ starts with a layer
    folder."""
    src = root / SRC
    bases = ([folder] if quoted else []) + [src, root / PLUGIN_HEADERS]
    for base in bases:
        path = os.path.join(base, spelled)
        if os.path.isfile(path):
            return place(root, pathlib.Path(os.path.realpath(path)))
    rel = None
    for base in ([folder] if quoted else []) + [src]:
        full = pathlib.Path(os.path.normpath(base / spelled))
        if src not in full.parents:
            continue
        rel = full.relative_to(src).as_posix()
    return (SRC, rel) if rel and rel.split("/")[0] in RANK else None


def logical_lines(text):
    """The lines of a file as the compiler reads its directives: line splices joined,
    each comment one blank, literals whole. (physical line of the first token of each,
    text)."""
    pieces = SPLICE.split(text)
    s = "".join(pieces)
    splices, at = [], 0  # where in s each splice was
    for piece in pieces[:-1]:
        at += len(piece)
        splices.append(at)
    out, cur, line, newlines = [], [], None, 0
    for m in TOKEN.finditer(s):
        kind, token = m.lastgroup, m.group()
        if kind == "newline":
            out.append((line or 1 + newlines + bisect.bisect_right(splices, m.start()), "".join(cur)))
            cur, line = [], None
        elif kind == "comment":
            cur.append(" ")
        else:
            if line is None and token.strip():
                line = 1 + newlines + bisect.bisect_right(splices, m.start())
            cur.append(token)
        newlines += token.count("\n")
    if cur:
        out.append((line or 1 + newlines + len(splices), "".join(cur)))
    return out


def symlink(rel, top=SRC):
    """The complaint about a symbolic link at top/rel."""
    return f"{top}/{rel}: a symbolic link; {top}/ holds none, so that every header has one path"


def sources(src):
    """The source files under src/ (paths under src/) with the rank of each, and a
    complaint about every other entry the check cannot place."""
    found, bad = [], []
    for dirpath, dirnames, filenames in os.walk(src):
        folder = pathlib.Path(dirpath)
        top = folder == src
        for name in sorted(dirnames):
            path = folder / name
            rel = path.relative_to(src).as_posix()
            if path.is_symlink():
                bad.append(symlink(rel))
            elif top and name not in RANK:
                bad.append(f"src/{rel}/: a folder of no layer; give it a layer in "
                           f"tools/layer_check.py and src/README.md")
        dirnames[:] = [d for d in sorted(dirnames)
                       if not (folder / d).is_symlink() and (not top or d in RANK)]
        for name in sorted(filenames):
            path = folder / name
            rel = path.relative_to(src).as_posix()
            if path.is_symlink():
                bad.append(symlink(rel))
            elif not path.is_file():
                bad.append(f"src/{rel}: not a regular file")
            elif top and name == MAIN:
                found.append((rel, len(LAYERS)))
            elif top and path.suffix == DOCUMENT:
                continue
            elif top:
                bad.append(f"src/{rel}: outside the layer folders; a source goes into "
                           f"the folder of its layer")
            elif path.suffix not in SOURCES:
                bad.append(f"src/{rel}: neither .cpp nor .h, which are all the check reads")
            else:
                found.append((rel, RANK[rel.split("/")[0]]))
    return found, bad


def plugin_sources(root):
    """The .cpp and .h files under plugins/ (paths under the project), and a complaint
    about every symbolic link there."""
    found, bad = [], []
    for dirpath, dirnames, filenames in os.walk(root / PLUGINS):
        folder = pathlib.Path(dirpath)
        for name in sorted(dirnames + filenames):
            path = folder / name
            rel = path.relative_to(root / PLUGINS).as_posix()
            if path.is_symlink():
                bad.append(symlink(rel, PLUGINS))
            elif path.is_file() and path.suffix in SOURCES:
                found.append(path.relative_to(root).as_posix())
        dirnames[:] = [d for d in sorted(dirnames) if not (folder / d).is_symlink()]
    return found, bad


def per_process(path):
    """Whether an absolute path passes through /proc or /dev, whose links name another file
    in each process (/proc/self/cwd is the folder the process runs in), read component by
    component as the system does ('..' at the root stays there)."""
    parts = []
    for part in path.split("/"):
        if part == "..":
            parts = parts[:-1]
        elif part not in ("", "."):
            parts.append(part)
            if parts in (["proc"], ["dev"]):
                return True
    return False


def climb(spelled):
    """How a spelled header leaves its folder ('..', an absolute path), or None."""
    if spelled.startswith("/"):
        return "an absolute path"
    return "'..'" if ".." in spelled.split("/") else None


def includes(root, files):
    """Every include of a header of the project by the files (paths under the project):
    (file, line, place of the header, how it is spelled to leave its folder or None), and
    the includes and bytes the check cannot read."""
    found, bad = [], []
    for rel in files:
        path = root / rel
        text = path.read_bytes()
        if text.startswith(BOM):
            text = text[len(BOM):]
        for byte, why in FORBIDDEN:
            at = text.find(byte)
            if at >= 0:
                line = text.count(b"\n", 0, at) + 1
                bad.append(f"{rel}:{line}: {why}")
        # Read on as the compiler reads it.
        text = text.replace(b"\r\n", b"\n").replace(b"\r", b"\n").replace(b"\0", b" ")
        for n, line in logical_lines(text.decode("utf-8", errors="replace")):
            d = DIRECTIVE.match(line)
            if not d or d.group(1) not in INCLUDES:
                continue
            if d.group(1) != "include":
                bad.append(f"{rel}:{n}: #{d.group(1)}; spell it #include")
                continue
            m = PLAIN.fullmatch(d.group(2).strip())
            if not m:
                bad.append(f"{rel}:{n}: an include the check cannot read; name the "
                           f"header in quotes or angle brackets")
                continue
            spelled = m.group(1) or m.group(2)
            header = project_header(root, path.parent, spelled, m.group(1) is not None)
            how = climb(spelled)
            if header:
                found.append((rel, n, header, how))
            elif how:
                # Where it leads may hang on the folder the compiler runs in.
                bad.append(f"{rel}:{n}: includes {spelled} through {how}; no include of "
                           f"{SRC}/ or {PLUGINS}/ leaves its folder so")
    return found, bad


def depfile_rule(text):
    """The target of the first make rule of a dependency file and its prerequisites, the
    source first (blanks escaped by a backslash, dollars doubled); (None, []) for no rule."""
    rule = re.split(r"(?<!\\)\n", text.replace("\\\n", " "), maxsplit=1)[0]
    words = [w.replace("\\ ", " ").replace("$$", "$")
             for w in re.split(r"(?<!\\)\s+", rule.strip()) if w]
    if not words or not words[0].endswith(":"):
        return None, []
    return words[0][:-1], words[1:]


def compiler_folder(build, dep, target):
    """The folder the compiler ran in, against which the names of its dependency file dep
    are read: Make runs it where the target's path, relative, leads to dep less its .d;
    else the build tree."""
    if not target or os.path.isabs(target):
        return build
    tail = os.sep + os.path.normpath(target) + ".d"
    return dep[:-len(tail)] if dep.endswith(tail) else build


def compiled(root, build, checked):
    """From the dependency files under the build tree, for each checked file (paths under
    the project) the compiler read as the source of an object: [(dependency file, the
    headers of src/ and plugins/ it read, the names it read through /proc or /dev)]; how
    many dependency files are of a checked file, and how many of those it read. A
    dependency file older than a file it lists, or listing one that is gone, belongs to an
    object to be built again and is passed by; a name through /proc or /dev counts as
    neither, as the check cannot say what the compiler found there."""
    real, mtime = {}, {}

    def project_path(name):
        if name not in real:
            path = os.path.realpath(name)
            try:
                mtime[name] = os.stat(path).st_mtime
            except OSError:
                mtime[name] = None
            rel = os.path.relpath(path, root)
            real[name] = rel if rel.split(os.sep)[0] in (SRC, PLUGINS) else None
        return real[name]

    out, count = {}, 0
    for dirpath, _, filenames in os.walk(build):
        for name in filenames:
            if not name.endswith(DEPFILE):
                continue
            dep = os.path.join(dirpath, name)
            with open(dep, encoding="utf-8", errors="replace") as f:
                target, listed = depfile_rule(f.read())
            folder = compiler_folder(build, dep, target)
            listed = [os.path.join(folder, h) for h in listed]
            if not listed or project_path(listed[0]) not in checked:
                continue
            count += 1
            odd = [h for h in listed[1:] if per_process(h)]
            listed = [h for h in listed if h not in odd]
            headers = {project_path(h) for h in listed[1:]} - {None}
            age = os.stat(dep).st_mtime
            if any(mtime[h] is None or mtime[h] > age for h in listed):
                continue
            out.setdefault(project_path(listed[0]), []).append(
                (os.path.relpath(dep, build), headers, odd))
    return out, count, sum(len(objects) for objects in out.values())


def unread_by_the_check(root, build, edges):
    """The complaints about headers the compiler read for a source whose includes, as the
    check reads them, do not reach them."""
    bad = []
    objects_of, count, read = compiled(root, build, set(edges))
    if not count:
        return [f"{build}: no dependency file (*{DEPFILE}) of a source of {SRC}/ or "
                f"{PLUGINS}/; build the tree first, with a generator that keeps them "
                f"(Make does, Ninja does not)"]
    if not read:
        return [f"{build}: every dependency file (*{DEPFILE}) of a source of {SRC}/ or "
                f"{PLUGINS}/ ({count}) is older than a file it lists, or lists one that is "
                f"gone; build the tree again first"]
    for source, objects in sorted(objects_of.items()):
        reached, todo = set(), [source]
        while todo:
            for header in edges.get(todo.pop(), ()):
                if header not in reached:
                    reached.add(header)
                    todo.append(header)
        for dep, headers, odd in objects:
            for header in sorted(headers - reached - {source}):
                bad.append(f"{source}: the compiler read {header} ({dep}), and the check "
                           f"reads no include that reaches it")
            for name in odd:
                bad.append(f"{source}: the compiler read {name} ({dep}), which names "
                           f"another file in each process; the check cannot place it")
    return bad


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
    parser = argparse.ArgumentParser(description="The includes of src/ run from higher "
                                     "layers to lower ones only.")
    parser.add_argument("--list", action="store_true", help="print every upward include")
    parser.add_argument("--depfiles", metavar="BUILD", help="the build tree whose "
                        "dependency files the compiler wrote")
    args = parser.parse_args(argv)
    if args.depfiles and not os.path.isdir(args.depfiles):
        parser.error(f"{args.depfiles}: no build tree")
    root = pathlib.Path(__file__).resolve().parent.parent
    src, allow = root / SRC, root / "tools" / "layers_allow.txt"
    rules, bad = allowlist(src, allow)
    files, unplaced = sources(src)
    plugin_files, plugin_links = plugin_sources(root)
    unplaced += plugin_links
    rank = {f"{SRC}/{rel}": r for rel, r in files}
    rank.update((rel, PLUGIN_RANK) for rel in plugin_files)
    found, unread = includes(root, list(rank))
    if args.depfiles:
        edges = {name: set() for name in rank}
        for name, _, (kind, header), _ in found:
            edges[name].add(header if kind is None else f"{kind}/{header}")
        unread += unread_by_the_check(root, os.path.abspath(args.depfiles), edges)
    used = set()
    wrong = []
    listing = args.list
    for name, n, (kind, header), how in found:
        rel = name[len(SRC) + 1:] if name.startswith(f"{SRC}/") else None
        if kind is None:
            wrong.append(f"{name}:{n}: includes {header}, a file of the project outside "
                         f"{SRC}/ and {PLUGIN_HEADERS}/")
            continue
        if how:
            wrong.append(f"{name}:{n}: reaches "
                         f"{header if kind == SRC else f'{kind}/{header}'} through {how}; "
                         f"spell a header by its path under {kind}/")
        if kind != SRC or RANK.get(header.split("/")[0], -1) <= rank[name]:
            continue
        line = rules.get((rel, header)) if rel else None
        if line:
            used.add(line)
        elif header.split("/")[0] == TOP:
            wrong.append(f"{name}:{n}: includes {header}: nothing below {TOP}/ may include it")
        elif rel is None:
            wrong.append(f"{name}:{n}: includes {header}: the plug-in library includes "
                         f"nothing of {SRC}/")
        else:
            wrong.append(f"{name}:{n}: includes {header} of a higher layer")
        if listing:
            print(f"{rel or name}:{n} {header}" + (f"  (allowed, line {line})" if line else ""))
    for (file, header), n in rules.items():
        if n not in used:
            bad.append(f"{allow.name}:{n}: '{file} {header}' allows no include any more; remove it")
    for msg in unplaced + unread + wrong + bad:
        print(msg)
    return 1 if unplaced or unread or wrong or bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
