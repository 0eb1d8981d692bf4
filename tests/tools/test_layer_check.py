#!/usr/bin/env python3
"""tools/layer_check.py on a small tree of its own: an exact allowlist passes; a pattern, a
folder, a header of app/, a doubled or idle line, a line without a reason and an include
nobody listed are each refused, however the include is spelled ('..', angle brackets, a
digraph, a line splice, comments, a byte-order mark, a symbolic link outside src/, an
absolute path). No include leaves its folder by '..' or an absolute path, whatever it
names. The plug-in base library's headers, on the core's include path, include nothing of
src/. What the check cannot place is refused too: a symbolic link, a folder of no layer, a
file of another suffix, an include by a macro, a header of the project outside src/ and
plugins/include/, a carriage return or a NUL byte in a source. Given the build tree, a
header the compiler's dependency files list that the includes the check reads do not reach
is refused, as is one read through /proc, and a tree without a dependency file of a source
the check reads."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "layer_check.py"

FILES = {
    "src/solver/step.cpp": ('#include "solver/step.h"\n#include "plot/plot.h"\n#include "step.h"\n'
                            '#include <vector>\n#include <sys/stat.h>\n#include "fmt/format.h"\n'),
    "src/solver/step.h": "#pragma once\n",
    "src/solver/mass.cpp": '#include "frame/base.h"\n',
    "src/frame/base.h": "#pragma once\n",
    "src/plot/plot.h": "#pragma once\n",
    "src/plot/item.h": "#pragma once\n",
    "src/app/table.h": "#pragma once\n",
}
EXACT = "solver/step.cpp  plot/plot.h  the step draws\n"


def run(allow, extra=None, links=None, depfiles=None, newer=()):
    """Exit status and output of the tool in a tree of FILES (plus extra, where @ROOT@ is the
    tree's path, and symbolic links name -> target) and the allowlist; with depfiles
    (name -> text) written under build/, whose dependency files it is given, and the files
    newer made a minute younger than them. The tree's path in the output reads @ROOT@."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in {**FILES, **(extra or {})}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text.replace("@ROOT@", str(root)), encoding="utf-8")
        for name, target in (links or {}).items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).symlink_to(target)
        (root / "tools").mkdir()
        shutil.copy(TOOL, root / "tools" / "layer_check.py")
        (root / "tools" / "layers_allow.txt").write_text("# comment\n" + allow)
        args = []
        if depfiles is not None:
            args = ["--depfiles", str(root / "build")]
            (root / "build").mkdir()
            for name, text in depfiles.items():
                (root / "build" / name).parent.mkdir(parents=True, exist_ok=True)
                (root / "build" / name).write_text(text.replace("@ROOT@", str(root)))
            for name in newer:
                later = (root / name).stat().st_mtime + 60
                os.utime(root / name, (later, later))
        r = subprocess.run([sys.executable, str(root / "tools" / "layer_check.py"), *args],
                           capture_output=True, text=True)
        return r.returncode, (r.stdout + r.stderr).replace(str(root), "@ROOT@")


class LayerCheck(unittest.TestCase):
    def test_exact_pair_passes(self):
        self.assertEqual(run(EXACT), (0, ""))

    def test_refused(self):
        app_include = {"src/solver/mass.cpp": '#include "app/table.h"\n'}
        up_dots = {"src/solver/mass.cpp": '#include "../plot/plot.h"\n'}
        up_angle = {"src/solver/mass.cpp": '#include <plot/item.h>\n'}
        app_dots = {"src/flow/zone.cpp": '#include "flow/../app/table.h"\n'}
        same_dots = {"src/solver/mass.cpp": '#include "../solver/step.h"\n'}
        mass_allowed = EXACT + "solver/mass.cpp  plot/plot.h  listed\n"
        cases = [
            # (allowlist, extra files, what the output must say)
            ("solver/*  plot/plot.h  any solver file\n", None, "is a pattern"),
            ("solver/step.cpp  plot/*  any plot header\n", None, "is a pattern"),
            ("solver/st?p.cpp  plot/plot.h  one letter\n", None, "is a pattern"),
            ("solver/step.cpp  plot/[ip]*.h  a set\n", None, "is a pattern"),
            ("solver  plot/plot.h  a folder\n", None, "names no file of src/"),
            ("solver/step.cpp  plot  a folder\n", None, "names no file of src/"),
            ("solver/step.cpp  plot/none.h  no such header\n", None, "names no file of src/"),
            (EXACT + "solver/mass.cpp  app/table.h  listed all the same\n", app_include,
             "nothing below app/ may include a header of app/"),
            (EXACT, app_include, "src/solver/mass.cpp:1: includes app/table.h: nothing below app/"),
            (EXACT + EXACT, None, "is listed twice"),
            (EXACT + "solver/mass.cpp  plot/item.h  not included\n", None, "allows no include any more"),
            ("solver/step.cpp  plot/plot.h\n", None, "needs a file, a header and a reason"),
            ("", None, "src/solver/step.cpp:2: includes plot/plot.h of a higher layer"),
            (EXACT, up_dots, "src/solver/mass.cpp:1: includes plot/plot.h of a higher layer"),
            (EXACT, up_angle, "src/solver/mass.cpp:1: includes plot/item.h of a higher layer"),
            (EXACT, app_dots, "src/flow/zone.cpp:1: includes app/table.h: nothing below app/"),
            (EXACT, app_dots, "src/flow/zone.cpp:1: reaches app/table.h through '..'"),
            (mass_allowed, up_dots, "src/solver/mass.cpp:1: reaches plot/plot.h through '..'"),
            (EXACT, same_dots, "src/solver/mass.cpp:1: reaches solver/step.h through '..'"),
        ]
        for allow, extra, said in cases:
            with self.subTest(allow=allow, said=said):
                code, out = run(allow, extra)
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)

    def test_read_as_the_compiler_reads(self):
        # The include of app/table.h after a first line, spelled as the compiler still
        # reads it, and the line of its '#'.
        spellings = [('%:include "app/table.h"\n', 2), ('#include \\\n"app/table.h"\n', 2),
                     ('#/**/include "app/table.h"\n', 2), ('/* x */ #include "app/table.h" // y\n', 2),
                     ('/* a\n */ # include <app/table.h>\n', 3), ('#include "app/table.h"\r\n', 2),
                     ('\\\n  #include "app/table.h"\n', 3), ('#\0include "app/table.h"\n', 2),
                     ('#inc\\\r\nlude "app/table.h"\r\n', 2), ('// c\r#include "app/table.h"\r', 3),
                     ('#inc\\\f\nlude "app/table.h"\n', 2), ('#inc\\\v\nlude "app/table.h"\n', 2)]
        for text, line in spellings:
            with self.subTest(text=text):
                code, out = run(EXACT, {"src/solver/mass.cpp": "int x = 1'000;\n" + text})
                self.assertEqual(code, 1, out)
                self.assertIn(f"src/solver/mass.cpp:{line}: includes app/table.h: nothing below app/", out)

    def test_bytes_of_no_source(self):
        # A carriage return or a NUL byte fails wherever it is, even in a file whose
        # includes are all in order.
        cases = [
            ({"src/solver/mass.cpp": '#include "frame/base.h"\r\n'},
             "src/solver/mass.cpp:1: a carriage return"),
            ({"src/solver/mass.cpp": 'int x = 1;\n// c\rint y = 2;\n'},
             "src/solver/mass.cpp:2: a carriage return"),
            ({"src/frame/base.h": '#pragma once\n\nconst char* s = "\0";\n'},
             "src/frame/base.h:3: a NUL byte"),
            ({"plugins/include/con.h": '#pragma once\0\n'}, "plugins/include/con.h:1: a NUL byte"),
        ]
        for extra, said in cases:
            with self.subTest(said=said):
                code, out = run(EXACT, extra)
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)

    def test_compiler_dependencies(self):
        # A header the compiler read for a source, which the includes the check reads do
        # not reach, fails; not when the dependency file is older than what it lists, or
        # lists what is gone, or is not of a source the check reads; a name read through
        # /proc fails, and so does a tree without a dependency file of a source the check
        # reads, or whose every such file is passed by. Relative names are read from the
        # folder the compiler ran in.
        dep = "CMakeFiles/core.dir/src/solver/mass.cpp.o.d"
        mass = ("CMakeFiles/core.dir/src/solver/mass.cpp.o: @ROOT@/src/solver/mass.cpp \\\n"
                " /usr/include/stdc-predef.h @ROOT@/src/solver/../frame/base.h \\\n"
                " @ROOT@/src/frame/more.h @ROOT@/src/app/table.h\n")
        chain = {"src/frame/base.h": '#pragma once\n#include "more.h"\n', "src/frame/more.h": ""}
        test = {"CMakeFiles/tests.dir/tests/t.cpp.o.d":
                "CMakeFiles/tests.dir/tests/t.cpp.o: @ROOT@/tests/t.cpp @ROOT@/src/app/table.h\n"}
        clean = {dep: mass.replace(" @ROOT@/src/app/table.h", "")}
        proc = ("/proc/self/cwd/../src/app/table.h",
                "@ROOT@/src/solver" + "/.." * 40 + "/proc/self/cwd/../src/app/table.h")
        sub = "tests/CMakeFiles/t.dir/src/solver/mass.cpp.o.d"
        relative = {sub: "CMakeFiles/t.dir/src/solver/mass.cpp.o: ../../src/solver/mass.cpp "
                         "../../src/app/table.h\n"}
        none = ("@ROOT@/build: no dependency file (*.o.d) of a source of src/ or plugins/; build "
                "the tree first, with a generator that keeps them (Make does, Ninja does not)\n")

        def stale(n):
            return (f"@ROOT@/build: every dependency file (*.o.d) of a source of src/ or "
                    f"plugins/ ({n}) is older than a file it lists, or lists one that is gone; "
                    f"build the tree again first\n")
        # A fresh dependency file of another source, which lists none of the files made newer.
        clean2 = {"CMakeFiles/core.dir/src/solver/step.cpp.o.d":
                  "CMakeFiles/core.dir/src/solver/step.cpp.o: @ROOT@/src/solver/step.cpp "
                  "@ROOT@/src/solver/step.h @ROOT@/src/plot/plot.h\n"}
        cases = [
            # (extra files, dependency files, files made newer, the whole output)
            (chain, {dep: mass}, (), "src/solver/mass.cpp: the compiler read src/app/table.h "
                                     f"({dep}), and the check reads no include that reaches it\n"),
            ({**chain, "src/solver/mass.cpp": '#include "frame/base.h"\n#include "app/table.h"\n'},
             {dep: mass}, (), "src/solver/mass.cpp:2: includes app/table.h: nothing below app/ may include it\n"),
            (chain, {dep: mass, **clean2}, ("src/frame/more.h",), ""),
            (chain, {dep: mass}, ("src/frame/more.h",), stale(1)),
            (chain, {dep: mass.replace("more.h", "gone.h")}, (), stale(1)),
            (chain, {dep: mass.replace("more.h", "gone.h"), **clean2}, (), ""),
            ({**chain, "tests/t.cpp": ""}, {**test, **clean}, (), ""),
            (chain, {dep: mass.replace("@ROOT@/src/app/table.h", " ".join(proc))}, (),
             "".join(f"src/solver/mass.cpp: the compiler read {name} ({dep}), which names "
                     "another file in each process; the check cannot place it\n" for name in proc)),
            (chain, relative, (), "src/solver/mass.cpp: the compiler read src/app/table.h "
                                  f"({sub}), and the check reads no include that reaches it\n"),
            (chain, {}, (), none),
            ({**chain, "tests/t.cpp": ""}, test, (), none),
        ]
        for extra, depfiles, newer, said in cases:
            with self.subTest(said=said, newer=newer, depfiles=depfiles):
                self.assertEqual(run(EXACT, extra, depfiles=depfiles, newer=newer),
                                 (1 if said else 0, said))

    def test_hidden(self):
        # An upward include behind a byte-order mark, in a header of plugins/include (on the
        # core's include path), through a symbolic link outside src/ or an absolute path.
        fwd = '#pragma once\n#include "app/table.h"\n'
        bom = "\ufeff"
        cases = [
            # (extra files, symbolic links, what the output must say)
            ({"src/solver/mass.cpp": bom + '#include "app/table.h"\n'}, None,
             "src/solver/mass.cpp:1: includes app/table.h: nothing below app/"),
            ({"src/solver/mass.cpp": bom + '#include <plot/item.h>\n'}, None,
             "src/solver/mass.cpp:1: includes plot/item.h of a higher layer"),
            ({"plugins/include/fwd.h": fwd, "src/solver/mass.cpp": '#include <fwd.h>\n'}, None,
             "plugins/include/fwd.h:2: includes app/table.h: nothing below app/"),
            ({"plugins/include/fwd.h": '#include "frame/base.h"\n'}, None,
             "plugins/include/fwd.h:1: includes frame/base.h: the plug-in library includes nothing of src/"),
            ({"plugins/include/fwd.h": bom + '#include "solver/step.h"\n'}, None,
             "plugins/include/fwd.h:1: includes solver/step.h: the plug-in library"),
            ({"src/solver/mass.cpp": '#include <fwd.h>\n'}, {"plugins/include/fwd.h": "../../src/app/table.h"},
             "src/solver/mass.cpp:1: includes app/table.h: nothing below app/"),
            ({"src/solver/mass.cpp": '#include <fwd.h>\n'}, {"plugins/include/fwd.h": "../../src/app/table.h"},
             "plugins/include/fwd.h: a symbolic link"),
            ({"src/frame/alloc.cpp": '#include "../../up/table.h"\n'}, {"up": "src/app"},
             "src/frame/alloc.cpp:1: includes app/table.h: nothing below app/"),
            ({"src/frame/alloc.cpp": '#include "../../up/table.h"\n'}, {"up": "src/app"},
             "src/frame/alloc.cpp:1: reaches app/table.h through '..'"),
            ({"src/solver/mass.cpp": '#include "@ROOT@/up/item.h"\n'}, {"up": "src/plot"},
             "src/solver/mass.cpp:1: includes plot/item.h of a higher layer"),
            ({"src/solver/mass.cpp": '#include "@ROOT@/src/solver/step.h"\n'}, None,
             "src/solver/mass.cpp:1: reaches solver/step.h through an absolute path"),
            ({"src/solver/mass.cpp": '#include "../../tests/fx.h"\n', "tests/fx.h": "#pragma once\n"}, None,
             "src/solver/mass.cpp:1: includes tests/fx.h, a file of the project outside src/ and plugins/include/"),
        ]
        for extra, links, said in cases:
            with self.subTest(said=said, extra=extra):
                code, out = run(EXACT, extra, links)
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)

    def test_leaves_its_folder(self):
        # An include spelled with an absolute path or '..' that names no header the check
        # finds: where it leads may hang on the folder the compiler runs in.
        escape = "../" * 40 + "proc/self/cwd/../src/app/table.h"
        for name in ("src/frame/alloc.cpp", "plugins/include/con.h", "plugins/con.cpp"):
            for spelled, text, how in [
                    ("/proc/self/cwd/../src/app/table.h", '"{}"', "an absolute path"),
                    ("/abs/x.h", "<{}>", "an absolute path"),
                    (escape, '"{}"', "'..'")]:
                with self.subTest(name=name, spelled=spelled):
                    code, out = run(EXACT, {name: "#include " + text.format(spelled) + "\n"})
                    self.assertEqual((code, out), (1, f"{name}:1: includes {spelled} through "
                                                      f"{how}; no include of src/ or plugins/ "
                                                      f"leaves its folder so\n"))

    def test_not_hidden(self):
        # A byte-order mark before an include of one's own layer or below, and the headers
        # of the plug-in library including each other and the system's, included by the core.
        bom = "\ufeff"
        extra = {"src/solver/mass.cpp": bom + '#include "frame/base.h"\n#include <con.h>\n',
                 "src/frame/empty.h": bom,
                 "plugins/include/con.h": bom + "#pragma once\n#include <vector>\n",
                 "plugins/include/base.h": '#pragma once\n#include "con.h"\n',
                 "plugins/con.cpp": '#include "con.h"\n#include "base.h"\n',
                 "plugins/CMakeLists.txt": "# build\n"}
        self.assertEqual(run(EXACT, extra), (0, ""))

    def test_not_read(self):
        # Commented out, in a raw string or a literal: no include; the program's main and
        # the documents at the top of src/ are in their places.
        extra = {"src/solver/mass.cpp": ('// #include "app/table.h"\n/*\n#include "app/table.h"\n*/\n'
                                         'const char* s = R"x(\n#include "app/table.h"\n)x";\n'
                                         'const char* q = "\\\n#include \\"app/table.h\\"";\n'),
                 "src/main.cpp": '#include "app/table.h"\n', "src/README.md": "# notes\n"}
        self.assertEqual(run(EXACT, extra), (0, ""))

    def test_unplaced(self):
        fwd = '#pragma once\n#include "app/table.h"\n'
        cases = [
            # (extra files, symbolic links, what the output must say)
            ({"src/util/fwd.h": fwd, "src/solver/mass.cpp": '#include "util/fwd.h"\n'}, None,
             "src/util/: a folder of no layer"),
            ({"src/fwd.h": fwd, "src/solver/mass.cpp": '#include "fwd.h"\n'}, None,
             "src/fwd.h: outside the layer folders"),
            ({"src/solver/fwd.inc": fwd}, None, "src/solver/fwd.inc: neither .cpp nor .h"),
            ({"src/solver/fwd.hpp": fwd}, None, "src/solver/fwd.hpp: neither .cpp nor .h"),
            ({"src/solver/mass.cpp": '#include "solver/fwd.h"\n'},
             {"src/solver/fwd.h": "../app/table.h"}, "src/solver/fwd.h: a symbolic link"),
            ({"src/solver/mass.cpp": '#include "solver/up/table.h"\n'}, {"src/solver/up": "../app"},
             "src/solver/up: a symbolic link"),
            ({"src/solver/mass.cpp": '#define UP "app/table.h"\n#include UP\n'}, None,
             "src/solver/mass.cpp:2: an include the check cannot read"),
            ({"src/solver/mass.cpp": '#include <app//table.h>\n'}, None,
             "src/solver/mass.cpp:1: an include the check cannot read"),
            ({"src/solver/mass.cpp": '#import "app/table.h"\n'}, None,
             "src/solver/mass.cpp:1: #import; spell it #include"),
            ({"src/solver/mass.cpp": '#include_next <vector>\n'}, None,
             "src/solver/mass.cpp:1: #include_next; spell it #include"),
        ]
        for extra, links, said in cases:
            with self.subTest(said=said):
                code, out = run(EXACT, extra, links)
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)


if __name__ == "__main__":
    unittest.main()
