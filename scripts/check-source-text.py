#!/usr/bin/env python3
"""Checks the words of the tree: no file refers to the design documents by name, and no code
carries a to-do that points at an issue.

The design documents are looked for in file names (any name holding their short name), in comments and
names of the C and C++ sources, and in every other text file as a whole. The string literals of
C and C++ sources are left out, but for the documents' own long name: they are the
programs' own texts (labels, messages), which must be free to say what the user reads, and a
label can always say what it means in other words.

    scripts/check-source-text.py [--root DIR]

Prints one line per fault ("file:line: ...") and exits 1 when there is any.
"""

import argparse
import os
import re
import subprocess
import sys

DESIGN_DOCUMENTS = re.compile(r"\b[Ss]pec(ification)?s?\b|\bPart [0-9]+\.[0-9]{2,3}\b|piece-0[0-9]")
DESIGN_DOCUMENT_FILE_NAMES = re.compile(r"s[p]ec|piece-0[0-9]", re.IGNORECASE)
DESIGN_DOCUMENT_WORD = re.compile(r"\b[Ss]pec[i]fications?\b")
# Written so that this file does not match itself.
ISSUE_TODO = re.compile(r"TODO[(]issue")
C_SUFFIXES = (".c", ".cpp", ".h")
CODE_SUFFIXES = C_SUFFIXES + (".cmake", ".sh", ".py")

# To-dos of this kind allowed to stay (none: a new one fails the check).
ISSUE_TODO_EXCEPTIONS = set()


def without_string_literals(text):
    """C or C++ source with the contents of its string and character literals blanked (newlines
    kept, so that line numbers stay); comments and code are kept as they are."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(text[i:end])
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(text[i:end])
            i = end
        elif c == "R" and text.startswith('R"', i) and raw_string_prefix_ok(text, i):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2 : open_paren] if open_paren >= 0 else ""
            close = text.find(")" + delimiter + '"', open_paren + 1) if open_paren >= 0 else -1
            end = n if close < 0 else close + len(delimiter) + 2
            out.append(blank(text[i:end]))
            i = end
        elif c == '"' or (c == "'" and not digit_separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(blank(text[i:end]))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def blank(literal):
    return "".join("\n" if ch == "\n" else " " for ch in literal)


def identifier_before(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def raw_string_prefix_ok(text, i):
    return identifier_before(text, i) in ("", "u8", "u", "U", "L")


def digit_separator(text, i):
    before = identifier_before(text, i)
    return before not in ("", "u8", "u", "U", "L") and before[0].isdigit()


def tracked_files(root):
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True,
            capture_output=True,
        ).stdout.decode()
        return sorted(f for f in out.split("\0") if f and os.path.isfile(os.path.join(root, f)))
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            files += [os.path.relpath(os.path.join(top, name), root) for name in names]
        return sorted(files)


def check(root):
    faults = []
    warnings = []
    used = set()
    for path in tracked_files(root):
        if DESIGN_DOCUMENT_FILE_NAMES.search(path):
            faults.append(f"{path}: the file name refers to the design documents")
        with open(os.path.join(root, path), "rb") as f:
            data = f.read()
        if b"\0" in data:
            continue  # binary
        text = data.decode("utf-8", errors="replace")
        words = without_string_literals(text) if path.endswith(C_SUFFIXES) else text
        for number, (line, whole) in enumerate(zip(words.split("\n"), text.split("\n")), 1):
            if DESIGN_DOCUMENTS.search(line) or DESIGN_DOCUMENT_WORD.search(whole):
                faults.append(f"{path}:{number}: refers to the design documents; say why in the system's own words")
        is_code = path.endswith(CODE_SUFFIXES) or os.path.basename(path) == "CMakeLists.txt"
        if is_code:
            for number, line in enumerate(text.split("\n"), 1):
                if not ISSUE_TODO.search(line):
                    continue
                if path in ISSUE_TODO_EXCEPTIONS:
                    used.add(path)
                else:
                    faults.append(f"{path}:{number}: a to-do pointing at an issue: do it, or file the issue")
    for path in sorted(ISSUE_TODO_EXCEPTIONS - used):
        warnings.append(f"the to-do exception for {path} is no longer needed; drop it")
    return faults, warnings


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    faults, warnings = check(args.root)
    for warning in warnings:
        print(f"check-source-text: warning: {warning}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-source-text: {len(faults)} fault(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
