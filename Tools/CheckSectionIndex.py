#!/usr/bin/python3
"""Checks that every long source file opens with an index of its sections.

A source file (C, C++, C#, Python, shell, cmake, shader, grammar) under Runtime/, PlatformDependent/,
External/, Tools/, Tests/ or Managed/ of more than 1,000 lines opens, within its first 80 lines, with an
index: a comment line "Sections:" and under it one comment line per section, indented by at least two
spaces after the comment marker ("//" or "#"):

    // Sections:
    //   Loading
    //   Drawing

Each section then starts where a comment line names it after four dashes, in the order of the index:

    // ---- Loading

or where a comment line of dashes alone is followed by a comment line that starts with its name (up to
a colon or the end of a sentence):

    // -------------------------------------------------------------------
    // Loading: files are read whole.

A trailing full stop or run of dashes ("// ---- Loading -------") is not part of a name. The check fails on a long file without an index, on an
index entry that no section comment names (or names out of order), and on a section comment the index
does not list. Shorter files need no index, and theirs is not checked.

Usage: CheckSectionIndex.py <source root> [<file>...]
With files named, only those are checked (relative to the root or absolute), by the same rule.
Exit status 0 when every file holds, 1 with one line per fault otherwise.
"""
import os
import re
import sys

FOLDERS = ("Runtime", "PlatformDependent", "External", "Tools", "Tests", "Managed")
SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc", ".inl", ".cs", ".py", ".sh", ".cmake", ".shader", ".y")
LONG_LINES = 1000
INDEX_WITHIN = 80
INDEX_START = re.compile(r"^\s*(//|#)\s*Sections:\s*$")
INDEX_ENTRY = re.compile(r"^\s*(//|#)\s{2,}(\S.*?)\s*$")
SECTION = re.compile(r"^\s*(//|#)\s*----\s+(\S.*?)\s*$")
RULE = re.compile(r"^\s*(//|#)\s*-{10,}\s*$")
RULE_TITLE = re.compile(r"^\s*(//|#)\s*([^\s-].*?)\s*$")


def name_of(text):
    """A section's name: its text without a trailing full stop or a closing run of dashes."""
    text = re.sub(r"\s*-{2,}$", "", text)
    return text[:-1].rstrip() if text.endswith(".") else text


def read_index(lines):
    """(line number of "Sections:", [entries]) or (None, [])."""
    for number, line in enumerate(lines[:INDEX_WITHIN], 1):
        m = INDEX_START.match(line)
        if not m:
            continue
        marker, entries = m.group(1), []
        for entry in lines[number:]:
            e = INDEX_ENTRY.match(entry)
            if not e or e.group(1) != marker:
                break
            entries.append(name_of(e.group(2)))
        return number, entries
    return None, []


def check_file(root, path):
    faults = []
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as e:
        return ["%s: cannot read: %s" % (path, e)]
    if len(lines) <= LONG_LINES:
        return faults
    start, entries = read_index(lines)
    if start is None:
        return ["%s: %d lines, but no index of its sections (a \"Sections:\" comment in its first %d lines)"
                % (path, len(lines), INDEX_WITHIN)]
    if not entries:
        return ["%s:%d: the index lists no section" % (path, start)]
    sections = []
    for number, line in enumerate(lines, 1):
        if number <= start:
            continue
        m = SECTION.match(line)
        if m:
            sections.append((number, name_of(m.group(2))))
        elif RULE.match(line) and number < len(lines):
            title = RULE_TITLE.match(lines[number])
            if title and title.group(1) == RULE.match(line).group(1):
                sections.append((number + 1, name_of(re.split(r":|\. ", title.group(2), 1)[0])))
    names = [n for _, n in sections]
    for number, name in sections:
        if name not in entries:
            faults.append("%s:%d: section \"%s\" is not in the index" % (path, number, name))
    at = 0
    for entry in entries:
        if entry not in names:
            faults.append("%s:%d: the index lists \"%s\", which no section comment starts" % (path, start, entry))
            continue
        found = names.index(entry, at) if entry in names[at:] else None
        if found is None:
            faults.append("%s:%d: \"%s\" comes before the section above it in the index" % (path, start, entry))
        else:
            at = found + 1
    return faults


def source_files(root):
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__" and not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    root = argv[1]
    if not os.path.isdir(root):
        sys.stderr.write("CheckSectionIndex: %s is not a folder\n" % root)
        return 2
    named = [os.path.relpath(p, root) if os.path.isabs(p) else p for p in argv[2:]]
    paths = named or list(source_files(root))
    faults = []
    for path in paths:
        faults += check_file(root, path)
    for f in faults:
        print(f)
    if faults:
        print("CheckSectionIndex: %d fault(s)" % len(faults))
        return 1
    print("CheckSectionIndex: %d files, every long one opens with the index of its sections" % len(paths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
