#!/usr/bin/env python3
"""scripts/check-includes.py and scripts/check-source-text.py on small trees of their own: each
case writes a few files, runs the checker and expects the fault lines it names (or none)."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")

RULES = """
flat: frame
platform:         qt: Core
reader/engine:    platform  qt: Core Gui
reader/ui:        reader/engine platform  qt: Core Gui Widgets
player/core:      platform  qt: Core
frame:            qt:
tools/*:          platform reader/* tests/support/*
bench:            reader/* tests/support/*
tests/support/reader: reader/engine
tests/reader/engine:  reader/engine tests/support/reader
except player/core/Dialog.cpp qt: Widgets
"""

# The tree every include case adds its one file to.
BASE = {
    "platform/Config.h": "",
    "reader/engine/State.h": "",
    "reader/ui/Frame.h": "",
    "frame/Decoder.h": "",
    "tools/gen/Gen.h": "",
    "tests/support/reader/LongBook.h": "",
    "tests/reader/engine/navigation/Fixture.h": "",
    "player/core/Dialog.cpp": "#include <QDialog>\n",
}

# (name, file, text, the fault lines expected: substrings, in order)
INCLUDE_CASES = [
    ("engine includes its own header", "reader/engine/A.cpp", '#include "reader/engine/State.h"\n', []),
    ("engine includes the platform", "reader/engine/A.cpp", '#include "platform/Config.h"\n', []),
    ("engine includes the UI", "reader/engine/A.cpp", '#include "reader/ui/Frame.h"\n',
     ['reader/engine/A.cpp:1: "reader/ui/Frame.h" reaches reader/ui, which reader/engine may not']),
    ("engine reaches the UI by a relative path", "reader/engine/A.cpp", '#include "../ui/Frame.h"\n',
     ["reaches reader/ui, which reader/engine may not"]),
    ("a header of the UI not written yet", "reader/engine/A.cpp", '#include "reader/ui/Later.h"\n',
     ["reaches reader/ui"]),
    ("engine uses Qt Gui", "reader/engine/A.cpp", "#include <QImage>\n#include <QtGui/QFont>\n", []),
    ("engine uses a widget", "reader/engine/A.cpp", "#include <QWidget>\n",
     ["reader/engine/A.cpp:1: <QWidget> is Qt Widgets, which reader/engine does not use"]),
    ("engine uses a widget through the module folder", "reader/engine/A.cpp", "#include <QtWidgets/QDialog>\n",
     ["<QtWidgets/QDialog> is Qt Widgets"]),
    ("player core uses a widget", "player/core/B.cpp", "#include <QDialog>\n", ["<QDialog> is Qt Widgets"]),
    ("the platform includes a caller", "platform/C.cpp", '#include "reader/engine/State.h"\n',
     ["reaches reader/engine, which platform may not"]),
    ("a library includes a tool", "reader/ui/D.cpp", '#include "tools/gen/Gen.h"\n',
     ["reaches tools/gen, which reader/ui may not"]),
    ("a tool includes another tool", "tools/other/main.cpp", '#include "tools/gen/Gen.h"\n',
     ["reaches tools/gen, which tools/other may not"]),
    ("a tool includes a library", "tools/gen/main.cpp", '#include "reader/engine/State.h"\n#include "Gen.h"\n', []),
    ("a bench goes into a test folder", "bench/x_bench.cpp", '#include "../tests/reader/engine/navigation/Fixture.h"\n',
     ["reaches tests/reader/engine, which bench may not"]),
    ("a bench uses the test support", "bench/x_bench.cpp", '#include "tests/support/reader/LongBook.h"\n', []),
    ("a test uses its own folder", "tests/reader/engine/T.cpp", '#include "navigation/Fixture.h"\n', []),
    ("a bare-name header of a flat library", "reader/ui/E.cpp", '#include "Decoder.h"\n',
     ['"Decoder.h" reaches frame, which reader/ui may not']),
    ("generated and system headers", "reader/engine/A.cpp", '#include "A.moc"\n#include <vector>\n', []),
    ("a folder missing from the graph", "player/ui/W.cpp", "", ["player/ui/W.cpp: its folder is not in the include graph"]),
]

# The names the text check looks for, put together at run time so that this file does not hold
# them: the documents' short name, the stem of their numbered file names, the one plain file name's
# stem, and the word their section numbers follow.
WORD = "sp" + "ec"
STEM = "pi" + "ece"
PLAIN_STEM = "over" + "view"
SECTION = "Pa" + "rt"

# (name, file, text, the fault lines expected)
TEXT_CASES = [
    ("a user-visible text", "a/Dialog.cpp", 'auto* b = tr("Not ' + WORD + 'ified");\n', []),
    ("the documents' long name in a text", "a/Dialog.cpp", 'auto* b = tr("No ' + WORD + 'ification");\n',
     ["a/Dialog.cpp:1: refers to the design"]),
    ("a comment", "a/Dialog.cpp", "int x; // as the " + WORD + " says\n", ["a/Dialog.cpp:1: refers to the design"]),
    ("a block comment after a text", "a/Dialog.cpp", 'f("a"); /* ' + SECTION + " 1.118" + " */\n", ["a/Dialog.cpp:1:"]),
    ("a section number in lower case", "a/notes.md", "as " + SECTION.lower() + " 12.04 has it\n", ["a/notes.md:1:"]),
    ("another word before a number", "a/notes.md", "version 1.118 of " + SECTION + " 1\n", []),
    ("a capital long name", "a/notes.md", WORD.capitalize() + "ifications\n", ["a/notes.md:1:"]),
    ("the word in capitals", "a/notes.md", "IN" + WORD.upper() + "T " + WORD.upper() + "\n", []),
    ("a numbered file named in a comment", "a/Engine.cpp", "// see " + STEM + "-02.md\n", ["a/Engine.cpp:1:"]),
    ("a numbered file named in a text", "a/Engine.cpp", 'f("' + STEM + '-03");\n', []),
    ("the plain file named", "a/notes.md", "read " + PLAIN_STEM + ".md first\n", ["a/notes.md:1:"]),
    ("the plain file's stem as a word", "a/notes.md", "an " + PLAIN_STEM + " of the tree\n", []),
    ("another numbered name", "a/notes.md", "frame-01 and time" + STEM + "-01\n", ["a/notes.md:1:"]),
    ("a quote inside a comment", "a/Dialog.cpp", '// "quoted" ' + WORD + "\n", ["a/Dialog.cpp:1:"]),
    ("an escaped quote in a text", "a/Dialog.cpp", 'f("a \\" b"); // ' + WORD + "\n", ["a/Dialog.cpp:1:"]),
    ("a raw string", "a/Dialog.cpp", 'auto s = R"x(the ' + WORD + ')x";\n', []),
    ("digit separators", "a/Dialog.cpp", "int n = 1'000'000; // " + WORD + "\n", ["a/Dialog.cpp:1:"]),
    ("a name", "a/Dialog.cpp", "int " + WORD + "Count = 0;\nint " + WORD + " = 1;\n", ["a/Dialog.cpp:2:"]),
    ("a script's own text", "a/run.sh", 'echo "the ' + WORD + '"\n', ["a/run.sh:1:"]),
    ("a file name", "a/" + STEM + "-01.txt", "", ["refers to the design documents"]),
    ("a file name in capitals", "a/" + STEM.upper() + "-01.TXT", "", ["refers to the design documents"]),
    ("the plain file name", "doc/" + PLAIN_STEM + ".md", "", ["refers to the design documents"]),
    ("a file name holding the short name", "a/" + WORD + "ial_files.sh", "", ["refers to the design documents"]),
    ("a to-do pointing at an issue", "a/Engine.cpp", "// " + "TODO(" + "issue 12): later\n",
     ["a/Engine.cpp:1: a to-do pointing at an issue"]),
    ("a to-do in a text document", "a/notes.md", "TODO(" + "issue 12)\n", []),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run(args):
    done = subprocess.run([sys.executable] + args, capture_output=True, text=True)
    return done.returncode, [line for line in done.stdout.splitlines() if "warning" not in line
                             and not line.startswith("check-")]


class IncludeGraph(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, files)
            write_tree(root, {"rules.txt": RULES})
            qt = os.path.join(root, "qt")
            write_tree(qt, {"QtCore/QString": "", "QtGui/QImage": "", "QtGui/QFont": "",
                            "QtWidgets/QWidget": "", "QtWidgets/QDialog": ""})
            return run([os.path.join(SCRIPTS, "check-includes.py"), "--root", root,
                        "--rules", os.path.join(root, "rules.txt"), "--qt-include", qt])

    def test_cases(self):
        for name, path, text, expected in INCLUDE_CASES:
            with self.subTest(name):
                status, faults = self.check({**BASE, path: text})
                self.assertEqual(len(faults), len(expected), faults)
                for fault, part in zip(faults, expected):
                    self.assertIn(part, fault)
                self.assertEqual(status, 1 if expected else 0)

    def test_an_exception_no_longer_needed_is_reported_without_failing(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**BASE, "player/core/Dialog.cpp": "", "rules.txt": RULES})
            write_tree(root, {"qt/QtCore/QString": ""})
            done = subprocess.run([sys.executable, os.path.join(SCRIPTS, "check-includes.py"), "--root", root,
                                   "--rules", os.path.join(root, "rules.txt"), "--qt-include",
                                   os.path.join(root, "qt")], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout)
            self.assertIn("exception for player/core/Dialog.cpp is no longer needed", done.stdout)


    def test_a_loop_in_the_graph_is_a_fault(self):
        cases = [
            ("two folders listing each other", "reader/low: reader/high\nreader/high: reader/low\n",
             ["reader/high -> reader/low -> reader/high"]),
            ("a loop through a pattern", "reader/low: reader/*\nreader/high: reader/low\n",
             ["reader/high -> reader/low -> reader/high"]),
            ("layers listed downwards only", "reader/low: platform\nreader/high: reader/low platform\n", []),
        ]
        for name, extra, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**BASE, "rules.txt": RULES + extra, "qt/QtCore/QString": ""})
                status, faults = run([os.path.join(SCRIPTS, "check-includes.py"), "--root", root,
                                      "--rules", os.path.join(root, "rules.txt"), "--qt-include",
                                      os.path.join(root, "qt")])
                self.assertEqual(len(faults), len(expected), faults)
                for fault, part in zip(faults, expected):
                    self.assertIn("a loop: " + part, fault)
                self.assertEqual(status, 1 if expected else 0)


class SourceText(unittest.TestCase):
    def test_cases(self):
        for name, path, text, expected in TEXT_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {path: text})
                status, faults = run([os.path.join(SCRIPTS, "check-source-text.py"), "--root", root])
                self.assertEqual(len(faults), len(expected), faults)
                for fault, part in zip(faults, expected):
                    self.assertIn(part, fault)
                self.assertEqual(status, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
