#!/usr/bin/env python3
"""tools/layer_check.py on a small tree of its own: an exact allowlist passes; a pattern,
a folder, a header of app/, a doubled or idle line, a line without a reason and an include
nobody listed are each refused, however the include is spelled ('..', angle brackets)."""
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


def run(allow, extra=None):
    """Exit status and output of the tool in a tree of FILES (plus extra) and the allowlist."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in {**FILES, **(extra or {})}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        (root / "tools").mkdir()
        shutil.copy(TOOL, root / "tools" / "layer_check.py")
        (root / "tools" / "layers_allow.txt").write_text("# comment\n" + allow)
        r = subprocess.run([sys.executable, str(root / "tools" / "layer_check.py")],
                           capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr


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


if __name__ == "__main__":
    unittest.main()
