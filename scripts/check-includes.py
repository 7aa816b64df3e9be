#!/usr/bin/env python3
"""Checks every C and C++ file of the tree against the include graph of cmake/include-graph.txt.

An include is resolved as the compiler does (next to the including file first, then from the
source root, then in the folders whose headers go by bare name) and must reach a header of the
including file's own folder or of a folder its entry lists. Angle includes of Qt headers must
belong to a Qt module the entry allows (<QWidget> and <QtWidgets/QWidget> are both Widgets).

    scripts/check-includes.py [--root DIR] [--rules FILE] [--qt-include DIR]

Prints one line per fault ("file:line: ...") and exits 1 when there is any; warnings (an exception
no longer needed) do not change the status.
"""

import argparse
import fnmatch
import glob
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".c", ".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Entry:
    def __init__(self, folder, allowed, qt_modules, line):
        self.folder = folder  # "reader/engine", or "tools/*" for one entry per sub-folder
        self.allowed = allowed  # folder names or patterns
        self.qt_modules = qt_modules  # None: any module; a set otherwise
        self.line = line


class Rules:
    def __init__(self):
        self.entries = []
        self.flat = []
        self.exceptions = {}  # file -> (set of Qt modules, rules line)

    def folder_of(self, path):
        """The folder a file of the tree belongs to (the longest entry holding it), or None."""
        best = None
        for entry in self.entries:
            if entry.folder.endswith("/*"):
                base = entry.folder[:-2]
                if not path.startswith(base + "/"):
                    continue
                rest = path[len(base) + 1 :]
                if "/" not in rest:
                    continue
                name = base + "/" + rest.split("/", 1)[0]
            else:
                if not path.startswith(entry.folder + "/"):
                    continue
                name = entry.folder
            if best is None or len(name) > len(best[0]):
                best = (name, entry)
        return best


def read_rules(path):
    rules = Rules()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            text = raw.split("#", 1)[0].strip()
            if not text:
                continue
            if text.startswith("flat:"):
                rules.flat.extend(text[len("flat:") :].split())
                continue
            if text.startswith("except "):
                head, _, modules = text[len("except ") :].partition("qt:")
                rules.exceptions[head.strip()] = (set(modules.split()), number)
                continue
            folder, sep, rest = text.partition(":")
            if not sep:
                raise SystemExit(f"{path}:{number}: expected '<folder>: <folders...> [qt: <modules...>]'")
            allowed, has_qt, modules = rest.partition("qt:")
            qt_modules = set(modules.split()) if has_qt else None
            rules.entries.append(Entry(folder.strip().rstrip("/"), allowed.split(), qt_modules, number))
    return rules


def list_sources(root):
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True,
            capture_output=True,
        ).stdout.decode()
        files = [f for f in out.split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            for name in names:
                files.append(os.path.relpath(os.path.join(top, name), root))
    return sorted(f for f in files if f.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, f)))


def find_qt_include(given):
    candidates = [given, os.environ.get("LUMEN_QT_INCLUDE")]
    for tool in (["qtpaths6", "--query", "QT_INSTALL_HEADERS"], ["qmake6", "-query", "QT_INSTALL_HEADERS"]):
        try:
            candidates.append(subprocess.run(tool, check=True, capture_output=True, text=True).stdout.strip())
        except (OSError, subprocess.CalledProcessError):
            pass
    candidates += sorted(glob.glob("/usr/include/*/qt6")) + ["/usr/include/qt6"]
    for c in candidates:
        if c and os.path.isdir(os.path.join(c, "QtCore")):
            return c
    return None


def qt_module_map(qt_include):
    """Header name -> Qt module ("QWidget" -> "Widgets"), from the installed Qt headers."""
    modules = {}
    for folder in sorted(os.listdir(qt_include)):
        path = os.path.join(qt_include, folder)
        if not folder.startswith("Qt") or not os.path.isdir(path):
            continue
        for name in os.listdir(path):
            modules.setdefault(name, folder[2:])
    return modules


def allowed_by(entry_name, entry, target):
    if target == entry_name:
        return True
    return any(fnmatch.fnmatchcase(target, pattern) for pattern in entry.allowed)


def check(root, rules, qt_modules):
    faults = []
    warnings = []
    used_exceptions = set()
    for path in list_sources(root):
        owner = rules.folder_of(path)
        if owner is None:
            faults.append(f"{path}: its folder is not in the include graph (cmake/include-graph.txt)")
            continue
        owner_name, entry = owner
        extra_qt, _ = rules.exceptions.get(path, (set(), 0))
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError as e:
            faults.append(f"{path}: cannot read: {e}")
            continue
        here = os.path.dirname(path)
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, spelled = m.groups()
            if kind == "<":
                module = qt_module_of(spelled, qt_modules)
                if module is None or entry.qt_modules is None or module in entry.qt_modules:
                    continue
                if module in extra_qt:
                    used_exceptions.add(path)
                    continue
                faults.append(f"{path}:{number}: <{spelled}> is Qt {module}, which {owner_name} does not use")
                continue
            target = resolve(root, here, spelled, rules)
            if target is None:
                continue  # generated (a .moc file) or not ours
            target_owner = rules.folder_of(target)
            if target_owner is None:
                faults.append(f'{path}:{number}: "{spelled}" reaches {target}, outside the include graph')
            elif not allowed_by(owner_name, entry, target_owner[0]):
                faults.append(f'{path}:{number}: "{spelled}" reaches {target_owner[0]}, which {owner_name} may not include')
    for path, (_, number) in rules.exceptions.items():
        if path not in used_exceptions:
            warnings.append(f"include-graph.txt:{number}: the exception for {path} is no longer needed; drop it")
    return faults, warnings


def qt_module_of(spelled, qt_modules):
    first, _, rest = spelled.partition("/")
    if rest and first.startswith("Qt") and first != "Qt":
        return first[2:]
    if not rest and spelled.startswith("Q") and qt_modules is not None:
        return qt_modules.get(spelled)
    return None


def resolve(root, here, spelled, rules):
    """The tree path an include reaches, or None when it reaches nothing of the tree."""
    beside = os.path.normpath(os.path.join(here, spelled))
    if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
        return beside
    rooted = os.path.normpath(spelled)
    if not rooted.startswith("..") and os.path.isfile(os.path.join(root, rooted)):
        return rooted
    if "/" not in spelled:
        for folder in rules.flat:
            if os.path.isfile(os.path.join(root, folder, spelled)):
                return folder + "/" + spelled
    # A header that does not exist (yet) still names its folder when spelled from the root.
    if not rooted.startswith("..") and "/" in rooted and rules.folder_of(rooted) is not None:
        return rooted
    return None


def loops(rules):
    """The loops of the graph itself: a folder that may include, through the folders it lists, a
    folder that lists it. Each is returned once, as the path that closes it."""
    names = [e.folder for e in rules.entries if not e.folder.endswith("/*")]
    edges = {}
    for entry in rules.entries:
        if entry.folder.endswith("/*"):
            continue
        edges[entry.folder] = sorted(
            n for n in names if n != entry.folder and allowed_by(entry.folder, entry, n)
        )
    found, state = [], {}

    def visit(node, path):
        state[node] = "open"
        for nxt in edges.get(node, []):
            if state.get(nxt) == "open":
                found.append(path[path.index(nxt) :] + [nxt])
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = "done"

    for name in names:
        if name not in state:
            visit(name, [name])
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--rules")
    parser.add_argument("--qt-include")
    args = parser.parse_args()
    rules = read_rules(args.rules or os.path.join(args.root, "cmake", "include-graph.txt"))
    qt_include = find_qt_include(args.qt_include)
    if qt_include is None:
        print("check-includes: Qt 6 headers not found (give --qt-include DIR)", file=sys.stderr)
        return 2
    faults, warnings = check(args.root, rules, qt_module_map(qt_include))
    faults += ["cmake/include-graph.txt: a loop: " + " -> ".join(loop) for loop in loops(rules)]
    for w in warnings:
        print(f"check-includes: warning: {w}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-includes: {len(faults)} fault(s) against cmake/include-graph.txt")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
