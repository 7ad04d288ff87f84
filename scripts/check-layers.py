#!/usr/bin/env python3
"""Checks the include and link layering of the tree against docs/layers.txt.

    scripts/check-layers.py [--root DIR] [--map FILE] [--qt-widgets-headers DIR]

Fails (exit 1) when a file includes a folder its layer may not see, a headless
layer includes a Qt Widgets header, a private header (_p.h) is included from
another folder, a header listed under "only" is included elsewhere, a C++ file
belongs to no layer, or a library links a library above it or (headless) reaches
Qt6::Widgets. Exit 2: the map or the Qt headers could not be read.
"""

import argparse
import fnmatch
import glob
import os
import re
import subprocess
import sys

KINDS = ("headless", "widgets", "program")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LIBRARY_RE = re.compile(r"lp_add_library\s*\(([^)]*)\)", re.S)
LINK_RE = re.compile(r"target_link_libraries\s*\(\s*(lp_\w+)\s+([^)]*)\)", re.S)
LINK_KEYWORDS = {"LIBS", "PRIVATE", "PUBLIC", "INTERFACE"}
SOURCE_SUFFIXES = (".cpp", ".h")


class MapError(Exception):
    pass


class LayerMap:
    def __init__(self, path):
        self.layers = {}  # folder -> (kind, [lower folders])
        self.free = []
        self.only = []  # (header, [file globs])
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].split()
                if not line:
                    continue
                where = f"{path}:{number}"
                if line[0] == "free":
                    if len(line) != 2:
                        raise MapError(f"{where}: free takes one folder")
                    self.free.append(line[1].rstrip("/"))
                elif line[0] == "only":
                    if len(line) < 3:
                        raise MapError(f"{where}: only takes a header and the files that may include it")
                    self.only.append((line[1], line[2:]))
                else:
                    if len(line) < 2 or line[1] not in KINDS:
                        raise MapError(f"{where}: expected FOLDER {'|'.join(KINDS)} [FOLDER...]")
                    folder = line[0].rstrip("/")
                    if folder in self.layers:
                        raise MapError(f"{where}: {folder} is listed twice")
                    self.layers[folder] = (line[1], [l.rstrip("/") for l in line[2:]])
        for folder, (_, lower) in self.layers.items():
            for l in lower:
                if l not in self.layers:
                    raise MapError(f"{path}: {folder} builds on {l}, which is not a layer")
        self.visible = {folder: self._closure(folder, []) for folder in self.layers}

    def _closure(self, folder, stack):
        if folder in stack:
            raise MapError("the layers build on each other in a circle: " + " -> ".join(stack + [folder]))
        seen = set()
        for l in self.layers[folder][1]:
            seen.add(l)
            seen |= self._closure(l, stack + [folder])
        return seen

    def is_free(self, path):
        return any(path == f or path.startswith(f + "/") for f in self.free)

    def layer_of(self, path):
        best = None
        for folder in self.layers:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        return best

    def kind(self, layer):
        return self.layers[layer][0]

    def may_include(self, layer, other):
        return layer == other or other in self.visible[layer]


def widgets_headers(explicit):
    candidates = [explicit] if explicit else []
    if not explicit:
        for tool in ("qtpaths6", "qtpaths", "qmake6"):
            try:
                args = [tool, "--query", "QT_INSTALL_HEADERS"] if tool != "qmake6" else [tool, "-query", "QT_INSTALL_HEADERS"]
                out = subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()
                if out:
                    candidates.append(os.path.join(out, "QtWidgets"))
            except (OSError, subprocess.CalledProcessError):
                pass
        candidates += glob.glob("/usr/include/*/qt6/QtWidgets") + glob.glob("/usr/include/qt6/QtWidgets")
    for d in candidates:
        if os.path.isdir(d):
            return {name for name in os.listdir(d)}
    raise MapError("no Qt Widgets headers found (install qt6-base-dev or pass --qt-widgets-headers)")


def source_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-co", "--exclude-standard"],
                             capture_output=True, text=True, check=True).stdout.split("\n")
        files = [f for f in out if f.endswith(SOURCE_SUFFIXES)]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            for n in names:
                if n.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(top, n), root))
    return sorted(f for f in files if os.path.isfile(os.path.join(root, f)))


def resolve(root, path, spelling, quoted):
    """The tree path an include names, or None for a system or generated header."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(path), spelling))
        if os.path.isfile(os.path.join(root, beside)):
            return beside
    from_root = os.path.normpath(spelling)
    if not from_root.startswith("..") and os.path.isfile(os.path.join(root, from_root)):
        return from_root
    return None


def is_widgets_header(spelling, widgets):
    if spelling == "QtWidgets" or spelling.startswith("QtWidgets/"):
        return True
    return "/" not in spelling and spelling in widgets


def check_includes(root, layers, widgets, problems):
    files = source_files(root)
    for path in files:
        if layers.is_free(path):
            continue
        layer = layers.layer_of(path)
        if layer is None:
            problems.append(f"{path}: belongs to no layer (add its folder to the layer map)")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            quoted, spelling = m.group(1) == '"', m.group(2)
            where = f"{path}:{number}"
            for header, allowed in layers.only:
                if spelling == header and not any(fnmatch.fnmatch(path, g) for g in allowed):
                    problems.append(f"{where}: includes {header}, which only {' '.join(allowed)} may include")
            target = resolve(root, path, spelling, quoted)
            if target is None:
                if layers.kind(layer) == "headless" and is_widgets_header(spelling, widgets):
                    problems.append(f"{where}: headless layer {layer} includes the Qt Widgets header <{spelling}>")
                continue
            if target.endswith("_p.h") and os.path.dirname(target) != os.path.dirname(path):
                problems.append(f"{where}: includes {target}, a private header of another folder")
            if layers.is_free(target):
                problems.append(f"{where}: includes {target} of the tests or benchmarks")
                continue
            other = layers.layer_of(target)
            if other is not None and not layers.may_include(layer, other):
                problems.append(f"{where}: {layer} may not include {target} (layer {other})")
    return len(files)


def cmake_arguments(text):
    text = re.sub(r"#[^\n]*", "", text)
    return text.split()


def check_links(root, layers, problems):
    libraries = {}  # target -> (layer, [linked items])
    for layer in layers.layers:
        cmake = os.path.join(root, layer, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        for m in LIBRARY_RE.finditer(text):
            args = cmake_arguments(m.group(1))
            if not args:
                continue
            libraries[args[0]] = (layer, [a for a in args[1:] if a not in LINK_KEYWORDS])
        for m in LINK_RE.finditer(text):
            if m.group(1) in libraries:
                libraries[m.group(1)][1].extend(a for a in cmake_arguments(m.group(2)) if a not in LINK_KEYWORDS)

    def reaches(target, item, seen):
        if target in seen or target not in libraries:
            return False
        seen.add(target)
        linked = libraries[target][1]
        return item in linked or any(reaches(l, item, seen) for l in linked)

    for target, (layer, linked) in sorted(libraries.items()):
        for item in linked:
            if item in libraries and not layers.may_include(layer, libraries[item][0]):
                problems.append(f"{layer}/CMakeLists.txt: {target} links {item} (layer {libraries[item][0]}), "
                                f"which {layer} may not include")
        if layers.kind(layer) == "headless" and reaches(target, "Qt6::Widgets", set()):
            problems.append(f"{layer}/CMakeLists.txt: headless {target} links Qt6::Widgets (directly or through "
                            "a library it links)")
    return len(libraries)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--map", default=None, help="the layer map (default: ROOT/docs/layers.txt)")
    parser.add_argument("--qt-widgets-headers", default=None, help="folder of the QtWidgets headers")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    try:
        layers = LayerMap(args.map or os.path.join(root, "docs", "layers.txt"))
        widgets = widgets_headers(args.qt_widgets_headers)
    except (OSError, MapError) as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    problems = []
    files = check_includes(root, layers, widgets, problems)
    libraries = check_links(root, layers, problems)
    for p in problems:
        print(p)
    print(f"check-layers: {files} files, {libraries} libraries, {len(problems)} problems", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
