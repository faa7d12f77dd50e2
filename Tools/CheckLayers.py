#!/usr/bin/python3
"""Checks the library layers against the layer map the build writes (<build>/NerinLayers.json).

Every library owns its folders (each folder's own files, not its subfolders); a program (test, tool,
benchmark) owns its listed source files. For every `#include "..."` and `#include <...>` in a library's
.h/.hpp/.c/.cpp/.inc/.y files and in a program's sources, the included file is mapped to the library
owning its folder; an angle-bracket include names a path from the root only, so one outside the tree
(<vector>) maps to no library. A .inc file in a folder no library owns is read as part of each library or
program that includes it. An include of a library that is neither the includer's own nor reachable
through its declared dependencies fails, and so does any cycle among the declared dependencies. A folder
inside another library's folder belongs to a library built directly on that one (declares it as a
dependency): a library below or beside another gets a folder of its own. Link-only implementation edges
(the platform layer below the core) are not dependencies: they do not count for reachability or cycles.

A library that names libraries it is not built on ("not_on") reaches none of them through its declared
dependencies: the fault names the chain that does.

A library includes something of every library it declares (DEPS or PUBLIC_DEPS): a dependency declared
only to sit inside another library's folder, or to order the module table, fails. Only the dependencies
the build adds for the link (every module library, for the libraries that link them all: "linked" in the
map) need no include; targets outside the map (system libraries, imported targets) are not checked.

A folder that holds no library of its own holds the libraries of one floor at most, a library's floor
being the length of its longest chain of declared dependencies: a folder of libraries stacked on each
other is one area, with the lowest library in its top folder. The tree's top folders and the area roots
the map names (a platform's folder, whose subfolders are that platform's areas) hold any libraries.

Usage: CheckLayers.py <layer map> [--root <source root>]
Exit status 0 when the layers hold, 1 with one line per fault otherwise, 2 for an unusable map.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".inc", ".y")


def load_map(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    entries = data.get("entries")
    if not isinstance(entries, dict):
        raise ValueError("no \"entries\" object")
    for name, entry in entries.items():
        for key in ("dirs", "files", "deps", "linked", "not_on"):
            if not isinstance(entry.get(key, []), list):
                raise ValueError("entry %s: \"%s\" is not a list" % (name, key))
    if not isinstance(data.get("area_roots", []), list):
        raise ValueError("\"area_roots\" is not a list")
    return data


def folder_owners(entries):
    """Folder -> owning library; a folder claimed twice is a fault."""
    owners, faults = {}, []
    for name, entry in sorted(entries.items()):
        for d in entry.get("dirs", []):
            d = os.path.normpath(d)
            if d in owners and owners[d] != name:
                faults.append("folder %s belongs to both %s and %s" % (d, owners[d], name))
            owners.setdefault(d, name)
    return owners, faults


def find_cycles(entries):
    """Every cycle of the declared dependency graph, each once, as a list of names."""
    graph = {n: [d for d in e.get("deps", []) if d in entries and d != n] for n, e in entries.items()}
    cycles, state, stack = [], {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for d in sorted(graph[n]):
            if state.get(d) == 1:
                cycles.append(stack[stack.index(d):] + [d])
            elif d not in state:
                visit(d)
        stack.pop()
        state[n] = 2

    for n in sorted(graph):
        if n not in state:
            visit(n)
    return cycles


def nesting_faults(entries, owners):
    """A library's folder inside the folder of a library it does not declare as a dependency."""
    faults = []
    for folder, name in sorted(owners.items()):
        parent = os.path.dirname(folder)
        while parent and parent not in owners:
            parent = os.path.dirname(parent)
        outer = owners.get(parent)
        if outer is not None and outer != name and outer not in entries[name].get("deps", []):
            faults.append("folder %s (%s) sits inside %s (%s), which it is not built on"
                          % (folder, name, parent, outer))
    return faults


def floors(entries):
    """Library -> its floor: 0 without dependencies, else one above its highest dependency (a cycle,
    reported apart, is cut where the walk meets it again)."""
    floor, walking = {}, set()

    def visit(n):
        if n in floor:
            return floor[n]
        if n in walking:
            return 0
        walking.add(n)
        deps = [d for d in entries[n].get("deps", []) if d in entries and d != n]
        floor[n] = 1 + max(visit(d) for d in deps) if deps else 0
        walking.discard(n)
        return floor[n]

    for n in entries:
        visit(n)
    return floor


def area_faults(entries, owners, roots):
    """A folder without a library of its own whose libraries below it lie on several floors; the
    outermost such folder only."""
    below = {}
    for folder, name in owners.items():
        parent = os.path.dirname(folder)
        while parent:
            below.setdefault(parent, set()).add(name)
            parent = os.path.dirname(parent)
    floor = floors(entries)
    faults, refused = [], []
    for folder in sorted(below):
        if folder in owners or "/" not in folder or folder in roots:
            continue
        if any(folder.startswith(r + "/") for r in refused):
            continue
        libraries = sorted(below[folder], key=lambda n: (floor[n], n))
        if len({floor[n] for n in libraries}) > 1:
            refused.append(folder)
            faults.append("folder %s holds no library of its own but libraries of several floors: %s"
                          % (folder, ", ".join("%s (floor %d)" % (n, floor[n]) for n in libraries)))
    return faults


def reachable(entries, name):
    seen, todo = set(), [name]
    while todo:
        n = todo.pop()
        for d in entries.get(n, {}).get("deps", []):
            if d in entries and d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def not_on_faults(entries):
    """A library reaching one it states it is not built on, with the first chain found (breadth first)."""
    faults = []
    for name in sorted(entries):
        barred = set(entries[name].get("not_on", []))
        if not barred:
            continue
        parent, todo = {name: None}, [name]
        while todo:
            n = todo.pop(0)
            for d in entries.get(n, {}).get("deps", []):
                if d in entries and d not in parent:
                    parent[d] = n
                    todo.append(d)
        for b in sorted(barred & set(parent)):
            chain, n = [], b
            while n is not None:
                chain.append(n)
                n = parent[n]
            faults.append("%s reaches %s, which it is not built on: %s" % (name, b, " -> ".join(reversed(chain))))
    return faults


def resolve(root, includer, included, angle):
    """The repository-relative path an include names: beside the includer when a file is there (quoted
    includes only), else from the root (the one include folder); a bare quoted name that is neither
    (generated) counts as beside."""
    if angle:
        return os.path.normpath(included)
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), included))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    if "/" in included:
        return os.path.normpath(included)
    return beside


def scan(root, path):
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    yield number, m.group(1) or m.group(2), m.group(1) is None
    except OSError as e:
        raise ValueError("cannot read %s: %s" % (path, e))


def owned_files(root, entry):
    files = []
    for d in entry.get("dirs", []):
        full = os.path.join(root, d)
        if not os.path.isdir(full):
            raise ValueError("folder %s does not exist" % d)
        files += [os.path.join(d, f) for f in sorted(os.listdir(full))
                  if f.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(full, f))]
    files += [f for f in entry.get("files", []) if f.endswith(SOURCE_SUFFIXES)]
    return files


def check(data, root):
    entries = data["entries"]
    owners, faults = folder_owners(entries)
    faults += nesting_faults(entries, owners)
    faults += area_faults(entries, owners, {os.path.normpath(r) for r in data.get("area_roots", [])})
    faults += not_on_faults(entries)
    for cycle in find_cycles(entries):
        faults.append("dependency cycle: %s" % " -> ".join(cycle))
    for name in sorted(entries):
        entry = entries[name]
        allowed = reachable(entries, name) | {name}
        included_owners = set()
        todo = owned_files(root, entry)
        seen = set(todo)
        while todo:
            path = todo.pop(0)
            for number, included, angle in scan(root, path):
                target = resolve(root, path, included, angle)
                owner = owners.get(os.path.dirname(target))
                included_owners.add(owner)
                if owner is not None and owner not in allowed:
                    faults.append("%s:%d: %s includes %s (%s), which it does not depend on"
                                  % (path, number, name, target, owner))
                # A fragment no library owns (a program's .inc tables) is part of whatever includes it.
                if (owner is None and target.endswith(".inc") and target not in seen
                        and os.path.isfile(os.path.join(root, target))):
                    seen.add(target)
                    todo.append(target)
        if entry.get("kind") == "library":
            linked = set(entry.get("linked", []))
            for d in entry.get("deps", []):
                if d in entries and d != name and d not in linked and d not in included_owners:
                    faults.append("%s declares a dependency on %s, but includes nothing of it" % (name, d))
    return faults


def main(argv):
    args = argv[1:]
    root = None
    if "--root" in args:
        i = args.index("--root")
        root = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        sys.stderr.write(__doc__)
        return 2
    try:
        data = load_map(args[0])
        faults = check(data, root or data.get("root") or os.getcwd())
    except (OSError, ValueError) as e:
        sys.stderr.write("CheckLayers: %s: %s\n" % (args[0], e))
        return 2
    for f in faults:
        print(f)
    if faults:
        print("CheckLayers: %d layer fault(s)" % len(faults))
        return 1
    print("CheckLayers: %d libraries and programs, layers hold" % len(data["entries"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
