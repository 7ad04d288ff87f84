"""The layer check against small trees: each case plants one kind of fault (or a
lawful include that looks like one) in a clean tree and expects the check to name it.

Run by ctest as layers.check_layers; CHECK_LAYERS names the script under test.
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.environ.get("CHECK_LAYERS") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")

LAYER_MAP = """\
base            headless
base/widgets    widgets   base
core            headless  base
core/ui         widgets   core base/widgets
engine          headless  core
app/main.cpp    program   core/ui engine
free tests
only vendor/api.h  engine/Api*.cpp
"""

CLEAN_TREE = {
    "docs/layers.txt": LAYER_MAP,
    "base/Text.h": "#pragma once\n#include <QString>\n",
    "base/Text.cpp": '#include "base/Text.h"\n#include "Text_p.h"\n',
    "base/Text_p.h": "#pragma once\n",
    "base/widgets/Panel.h": '#pragma once\n#include "base/Text.h"\n#include <QWidget>\n',
    "core/Record.h": '#pragma once\n#include "base/Text.h"\n',
    "core/ui/View.cpp": '#include "core/Record.h"\n#include "base/widgets/Panel.h"\n#include <QLabel>\n',
    "engine/Rules.cpp": '#include "core/Record.h"\n#include "base/Text.h"\n',
    "engine/ApiReader.cpp": '#include <vendor/api.h>\n',
    "app/main.cpp": '#include "core/ui/View.h"\n#include "engine/Rules.h"\n#include <QApplication>\n',
    "core/ui/View.h": "#pragma once\n",
    "engine/Rules.h": "#pragma once\n",
    "tests/test_View.cpp": '#include "core/ui/View.h"\n#include "base/Text_p.h"\n#include <QWidget>\n',
    "tests/Helper.h": "#pragma once\n",
    "base/CMakeLists.txt": "lp_add_library(lp_base LIBS Qt6::Core)\n",
    "base/widgets/CMakeLists.txt": "lp_add_library(lp_base_widgets LIBS lp_base Qt6::Widgets)\n",
    "core/CMakeLists.txt": "lp_add_library(lp_core LIBS lp_base PRIVATE PkgConfig::LIBXML2)\n",
    "core/ui/CMakeLists.txt": "lp_add_library(lp_core_ui\n  LIBS lp_core lp_base_widgets)\n",
    "engine/CMakeLists.txt": "# the engine\nlp_add_library(lp_engine LIBS lp_core)\n",
}


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        qt = os.path.join(root, "qt-widgets")
        os.makedirs(qt)
        for name in ("QWidget", "QLabel", "QApplication"):
            open(os.path.join(qt, name), "w").close()
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--qt-widgets-headers", qt],
                              capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out, err = run_check(CLEAN_TREE)
        self.assertEqual((code, out), (0, ""), err)

    def test_each_fault_is_named(self):
        cases = [
            # (what, file, text, words the report must hold)
            ("a lower layer includes a higher one", "base/Text.cpp",
             '#include "core/Record.h"\n', "base may not include core/Record.h"),
            ("a sibling is not a layer below", "engine/Rules.cpp",
             '#include "core/ui/View.h"\n', "engine may not include core/ui/View.h"),
            ("a relative include climbs into a higher layer", "core/Record.h",
             '#include "../engine/Rules.h"\n', "core may not include engine/Rules.h"),
            ("a headless layer includes a Widgets class header", "core/Record.h",
             "#include <QWidget>\n", "headless layer core includes the Qt Widgets header <QWidget>"),
            ("a headless layer includes a Widgets header by module path", "engine/Rules.cpp",
             "#include <QtWidgets/QLabel>\n", "<QtWidgets/QLabel>"),
            ("a headless layer includes the whole Widgets module", "base/Text.cpp",
             "#include <QtWidgets>\n", "<QtWidgets>"),
            ("a private header of another folder", "core/Record.h",
             '#include "base/Text_p.h"\n', "a private header of another folder"),
            ("production code includes test code", "engine/Rules.cpp",
             '#include "tests/Helper.h"\n', "of the tests or benchmarks"),
            ("a file outside every layer", "stray/Thing.cpp",
             "int x;\n", "stray/Thing.cpp: belongs to no layer"),
            ("a header reserved for other files", "engine/Rules.cpp",
             "#include <vendor/api.h>\n", "only engine/Api*.cpp may include"),
            ("a library links a library above it", "base/CMakeLists.txt",
             "lp_add_library(lp_base LIBS lp_core)\n", "lp_base links lp_core (layer core)"),
            ("a headless library links Widgets", "engine/CMakeLists.txt",
             "lp_add_library(lp_engine LIBS lp_core Qt6::Widgets)\n", "headless lp_engine links Qt6::Widgets"),
            ("a headless library reaches Widgets through another", "core/CMakeLists.txt",
             "lp_add_library(lp_core LIBS lp_base)\ntarget_link_libraries(lp_core PUBLIC lp_base_widgets)\n",
             "lp_core links lp_base_widgets"),
        ]
        for what, path, text, expected in cases:
            with self.subTest(what):
                files = dict(CLEAN_TREE)
                files[path] = text
                code, out, err = run_check(files)
                self.assertEqual(code, 1, out + err)
                self.assertIn(expected, out)

    def test_lawful_includes_that_look_alike_pass(self):
        cases = [
            ("a layer two steps down", "app/main.cpp", '#include "base/Text.h"\n#include "base/widgets/Panel.h"\n'),
            ("a widgets layer includes Widgets", "core/ui/View.cpp", "#include <QWidget>\n#include <QtWidgets/QLabel>\n"),
            ("a headless layer includes Core and Gui", "core/Record.h", "#include <QString>\n#include <QImage>\n"),
            ("a generated or system header", "engine/Rules.cpp", '#include "moc_Rules.cpp"\n#include <vector>\n'),
            ("a commented-out include", "base/Text.cpp", '// #include "core/Record.h"\n'),
            ("tests include anything", "tests/test_View.cpp", '#include "app/main.cpp"\n#include "engine/Rules.h"\n'),
        ]
        for what, path, text in cases:
            with self.subTest(what):
                files = dict(CLEAN_TREE)
                files[path] = text
                code, out, err = run_check(files)
                self.assertEqual((code, out), (0, ""), err)

    def test_a_broken_map_stops_the_check(self):
        cases = [
            ("layers in a circle", LAYER_MAP.replace("base            headless", "base headless engine"), "circle"),
            ("a layer below that is not listed", LAYER_MAP + "extra headless nowhere\n", "nowhere"),
            ("an unknown kind", LAYER_MAP + "extra sideways\n", "expected FOLDER"),
            ("a folder listed twice", LAYER_MAP + "core headless\n", "listed twice"),
        ]
        for what, layer_map, expected in cases:
            with self.subTest(what):
                files = dict(CLEAN_TREE)
                files["docs/layers.txt"] = layer_map
                code, out, err = run_check(files)
                self.assertEqual(code, 2, out + err)
                self.assertIn(expected, err)


if __name__ == "__main__":
    unittest.main()
