#!/usr/bin/env python3
"""Checks the words of the tree: no file refers to the design documents by name, and no code
carries a to-do that points at an issue.

The design documents are looked for in file names (any name holding their short name or one of
their file names), in comments and names of the C and C++ sources, and in every other text file as
a whole. A reference is one of their names as a word, a section number after the word that
numbers their sections, or one of their file names. The string literals of C and C++ sources are
left out, but for the documents' own long name: they are the programs' own texts (labels,
messages), which must be free to say what the user reads, and a label can always say what it
means in other words.

The names are held only as digests, so that this file, like the rest of the tree, never spells
them out; a digest is of the lower-case word.

    scripts/check-source-text.py [--root DIR]

Prints one line per fault ("file:line: ...") and exits 1 when there is any.
"""

import argparse
import functools
import hashlib
import os
import re
import subprocess
import sys


@functools.lru_cache(maxsize=None)
def digest(word):
    return hashlib.sha256(word.lower().encode("utf-8")).hexdigest()[:16]


class Names:
    """Words known by their length and digest."""

    def __init__(self, *entries):
        self.entries = set(entries)
        self.lengths = sorted({length for length, _ in entries})

    def holds(self, word):
        return len(word) in self.lengths and (len(word), digest(word)) in self.entries

    def ends_at(self, text, end):
        """Whether one of the words ends at `end` of the text (whatever comes before it)."""
        return any(n <= end and self.holds(text[end - n : end]) for n in self.lengths)

    def inside(self, text):
        return any(self.ends_at(text, end) for end in range(1, len(text) + 1))


# The documents' short name and its plural.
SHORT_NAME = Names((4, "d4f02eaafd1a9e9d"), (5, "7846086ae9fcf5a5"))
# Their long name and its plural: refused even in the programs' own texts.
LONG_NAME = Names((13, "83ae2f5a38db4ea1"), (14, "ac05a7eb3b0e3ce2"))
# The word their section numbers follow ("<word> 5.108").
SECTION_WORD = Names((4, "37a680133bd09342"))
# Their file names: the stem numbered "<stem>-0N", and the one ending in ".md".
NUMBERED_FILE_STEM = Names((5, "34235a2c502e3919"))
PLAIN_FILE_STEM = Names((8, "bd445c462b7eebbc"))

# A word as a whole (a name such as "fooCount" or "foo_bar" is not the word "foo"); one written
# in lower case or with a capital first letter only.
WORD = re.compile(r"(?<![A-Za-z0-9_])[A-Za-z]+(?![A-Za-z0-9_])")
SECTION_NUMBER = re.compile(r"\b([A-Za-z]+) [0-9]+\.[0-9]{2,3}\b")
FILE_NUMBER = re.compile(r"-0[0-9]")
MARKDOWN = re.compile(r"\.md\b")


def words_of(line, names):
    return any(names.holds(m.group()) and m.group()[1:].islower() for m in WORD.finditer(line))


def refers_to_documents(line):
    """Whether a line names the design documents (short or long name, a section, a file)."""
    if words_of(line, SHORT_NAME) or words_of(line, LONG_NAME):
        return True
    if any(SECTION_WORD.holds(m.group(1)) for m in SECTION_NUMBER.finditer(line)):
        return True
    if any(NUMBERED_FILE_STEM.ends_at(line, m.start()) for m in FILE_NUMBER.finditer(line)):
        return True
    return any(PLAIN_FILE_STEM.ends_at(line, m.start()) for m in MARKDOWN.finditer(line))


def file_name_refers_to_documents(path):
    """Whether a path holds the documents' short name anywhere, or one of their file names."""
    name = path.lower()
    return SHORT_NAME.inside(name) or refers_to_documents(name)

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
        if file_name_refers_to_documents(path):
            faults.append(f"{path}: the file name refers to the design documents")
        with open(os.path.join(root, path), "rb") as f:
            data = f.read()
        if b"\0" in data:
            continue  # binary
        text = data.decode("utf-8", errors="replace")
        words = without_string_literals(text) if path.endswith(C_SUFFIXES) else text
        for number, (line, whole) in enumerate(zip(words.split("\n"), text.split("\n")), 1):
            if refers_to_documents(line) or words_of(whole, LONG_NAME):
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
