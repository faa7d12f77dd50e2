#!/usr/bin/python3
"""Checks the map of the house (docs/map.md) against the layer map the build writes (<build>/NerinLayers.json)
and the tree.

The map's subsystem table (the table whose header starts "| Subsystem |") has one row per library. Its
columns: Subsystem, Folders, Library, Front door, Module, Bindings, Writer area (the folder of the
data-folder writer that writes the subsystem's objects), Tests and Docs; a cell names its paths and names in backticks, "-" or "—" for none. A row
holds when:
- its libraries are libraries of the layer map, each in this row only, and every library of the layer map
  has a row;
- its folders are exactly the folders the layer map gives its libraries;
- every path it names exists (a path with "*" matches at least one file);
- every engine module record its libraries declare is defined ("const EngineModule kFoo") in one of the
  files of its Module cell;
- each binding file it names (`Graphics`: Runtime/ExportGenerated/Graphics.cpp) exists, and every binding
  manifest (Runtime/ExportGenerated/*.bindings) is named by some row;
- its docs pages exist and carry a "Code:" line.

The slot table (header "| Slot |") has one row per service interface: the interface, then the header
that declares it. Every interface declared with NERIN_SERVICE_ACCESSORS in Runtime/, PlatformDependent/
and External/ has a row, each row's interface is declared so in the header it names.

Outside the tables too, every path the map and docs/one-frame.md name in backticks exists, and so does
every path on the "Code:" line of any page under docs/.

Usage: CheckMap.py <layer map> [--root <source root>]
Exit status 0 when the map holds, 1 with one line per fault otherwise, 2 for an unusable map.
"""
import glob
import json
import os
import re
import sys

MAP_PAGE = "docs/map.md"
PATH_PAGES = (MAP_PAGE, "docs/one-frame.md")
TICKED = re.compile(r"`([^`]+)`")
PATH = re.compile(r"^(Runtime|PlatformDependent|External|Managed|Tools|Tests|docs|cmake|SampleGame)/[^\s]*$")
MODULE_DEFINITION = re.compile(r"^\s*(?:extern\s+)?const\s+EngineModule\s+(k\w+)\s*=", re.M)
SLOT_DECLARATION = re.compile(r"^\s*NERIN_SERVICE_ACCESSORS\((\w+)\)", re.M)
SLOT_ROOTS = ("Runtime", "PlatformDependent", "External")
NONE = ("-", "—", "")
SUBSYSTEM_COLUMNS = ("subsystem", "folders", "library", "front door", "module", "bindings", "writer area", "tests", "docs")
BINDINGS_FOLDER = "Runtime/ExportGenerated"


def load_layer_map(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    entries = data.get("entries")
    if not isinstance(entries, dict):
        raise ValueError("no \"entries\" object")
    for name, entry in entries.items():
        if not isinstance(entry.get("dirs", []), list) or not isinstance(entry.get("modules", []), list):
            raise ValueError("entry %s: \"dirs\" or \"modules\" is not a list" % name)
    return data


def read_text(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def cells(line):
    parts = [c.strip() for c in line.strip().split("|")]
    return parts[1:-1] if len(parts) >= 2 else []


def tables(lines):
    """Every table of the page: (header cells in lower case, [(line number, cells)...])."""
    found, i = [], 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("|") and i + 1 < len(lines) and re.match(r"^\s*\|[\s:|-]+\|\s*$", lines[i + 1]):
            header = [c.lower() for c in cells(line)]
            rows, i = [], i + 2
            while i < len(lines) and lines[i].lstrip().startswith("|"):
                rows.append((i + 1, cells(lines[i])))
                i += 1
            found.append((header, rows))
        else:
            i += 1
    return found


def ticked(cell):
    return [t.strip() for t in TICKED.findall(cell)]


def path_exists(root, path):
    if "*" in path:
        return bool(glob.glob(os.path.join(root, path)))
    return os.path.exists(os.path.join(root, path.rstrip("/")))


def check_paths(root, page, lines, faults, every=False):
    """Every path named in backticks exists; with every, each backticked name is taken for a path."""
    for number, line in enumerate(lines, 1):
        for token in ticked(line):
            if (every or PATH.match(token)) and "<" not in token and not path_exists(root, token):
                faults.append("%s:%d: `%s` does not exist" % (page, number, token))


def declared_slots(root):
    """Interface -> the header declaring its accessors."""
    slots = {}
    for top in SLOT_ROOTS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                for interface in SLOT_DECLARATION.findall(read_text(root, path)):
                    slots.setdefault(interface, path)
    return slots


def check_subsystems(root, entries, header, rows, faults):
    missing = [c for c in SUBSYSTEM_COLUMNS if c not in header]
    if missing:
        raise ValueError("%s: the subsystem table has no column %s" % (MAP_PAGE, ", ".join(missing)))
    column = {name: header.index(name) for name in header}
    libraries = {n for n, e in entries.items() if e.get("kind") == "library"}
    row_of = {}
    named_bindings = set()
    pages = {}
    for number, row in rows:
        where = "%s:%d" % (MAP_PAGE, number)
        if len(row) != len(header):
            faults.append("%s: the row has %d cells, the table %d columns" % (where, len(row), len(header)))
            continue

        def tokens(name):
            return ticked(row[column[name]]) if name in column else []

        row_libraries = tokens("library")
        if not row_libraries:
            faults.append("%s: the row names no library" % where)
        known = []
        for lib in row_libraries:
            if lib not in libraries:
                faults.append("%s: %s is not a library of the layer map" % (where, lib))
            elif lib in row_of:
                faults.append("%s: %s has a row already (line %d)" % (where, lib, row_of[lib]))
            else:
                row_of[lib] = number
                known.append(lib)
        for name in ("folders", "front door", "module", "writer area", "tests", "docs"):
            for token in tokens(name):
                if not path_exists(root, token):
                    faults.append("%s: %s `%s` does not exist" % (where, name, token))
        owned = {os.path.normpath(d) for lib in known for d in entries[lib].get("dirs", [])}
        listed = {os.path.normpath(t.rstrip("/")) for t in tokens("folders")}
        for d in sorted(owned - listed):
            faults.append("%s: the folders miss %s, a folder of %s" % (where, d, ", ".join(known)))
        for d in sorted(listed - owned):
            faults.append("%s: %s is not a folder of %s" % (where, d, ", ".join(known) or "the row's libraries"))
        defined = set()
        for token in tokens("module"):
            if os.path.isfile(os.path.join(root, token)):
                defined |= set(MODULE_DEFINITION.findall(read_text(root, token)))
        for lib in known:
            for module in entries[lib].get("modules", []):
                if module not in defined:
                    faults.append("%s: module %s of %s is defined in none of the row's module files"
                                  % (where, module, lib))
        for token in tokens("bindings"):
            named_bindings.add(token)
            if not os.path.isfile(os.path.join(root, BINDINGS_FOLDER, token + ".cpp")):
                faults.append("%s: binding file %s/%s.cpp does not exist" % (where, BINDINGS_FOLDER, token))
        for token in tokens("docs"):
            pages.setdefault(token, where)
    for page, where in pages.items():
        if os.path.isfile(os.path.join(root, page)) and not re.search(r"^Code:", read_text(root, page), re.M):
            faults.append("%s: the docs page %s has no \"Code:\" line" % (where, page))
    for lib in sorted(libraries - set(row_of)):
        faults.append("%s: library %s (%s) has no row" % (MAP_PAGE, lib, ", ".join(entries[lib].get("dirs", []))))
    manifests = sorted(glob.glob(os.path.join(root, BINDINGS_FOLDER, "*.bindings")))
    for manifest in manifests:
        stem = os.path.basename(manifest)[:-len(".bindings")]
        if stem not in named_bindings:
            faults.append("%s: binding file %s (%s.bindings) is named by no row" % (MAP_PAGE, stem, stem))


def check_slots(root, header, rows, faults):
    slots = declared_slots(root)
    seen = set()
    for number, row in rows:
        where = "%s:%d" % (MAP_PAGE, number)
        names = ticked(row[0]) if row else []
        if len(names) != 1:
            faults.append("%s: a slot row names one interface in its first cell" % where)
            continue
        interface = names[0]
        seen.add(interface)
        declaring = [t for t in (ticked(row[1]) if len(row) > 1 else []) if PATH.match(t)]
        if interface not in slots:
            faults.append("%s: %s is declared with NERIN_SERVICE_ACCESSORS nowhere" % (where, interface))
        elif slots[interface] not in declaring:
            faults.append("%s: %s is declared in %s, which the row does not name" % (where, interface, slots[interface]))
    for interface in sorted(set(slots) - seen):
        faults.append("%s: slot %s (%s) has no row" % (MAP_PAGE, interface, slots[interface]))


def check(data, root):
    faults = []
    entries = data["entries"]
    if not os.path.isfile(os.path.join(root, MAP_PAGE)):
        raise ValueError("%s does not exist" % MAP_PAGE)
    lines = read_text(root, MAP_PAGE).splitlines()
    subsystems = slots = None
    for header, rows in tables(lines):
        if header and header[0] == "subsystem":
            subsystems = (header, rows)
        elif header and header[0] == "slot":
            slots = (header, rows)
    if subsystems is None:
        raise ValueError("%s has no subsystem table (| Subsystem | ... |)" % MAP_PAGE)
    if slots is None:
        raise ValueError("%s has no slot table (| Slot | ... |)" % MAP_PAGE)
    check_subsystems(root, entries, *subsystems, faults)
    check_slots(root, *slots, faults)
    for page in PATH_PAGES:
        if os.path.isfile(os.path.join(root, page)):
            check_paths(root, page, read_text(root, page).splitlines(), faults)
    for path in sorted(glob.glob(os.path.join(root, "docs", "*.md"))):
        page = os.path.relpath(path, root)
        lines = read_text(root, page).splitlines()
        for start, line in enumerate(lines):
            if not line.startswith("Code:"):
                continue
            # The paragraph the line opens.
            end = start
            while end < len(lines) and lines[end].strip():
                end += 1
            check_paths(root, page, [""] * start + lines[start:end], faults, every=True)
    return sorted(set(faults), key=faults.index)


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
        data = load_layer_map(args[0])
        root = root or data.get("root") or os.getcwd()
        faults = check(data, root)
    except (OSError, ValueError) as e:
        sys.stderr.write("CheckMap: %s\n" % e)
        return 2
    for f in faults:
        print(f)
    if faults:
        print("CheckMap: %d fault(s) in the map" % len(faults))
        return 1
    libraries = sum(1 for e in data["entries"].values() if e.get("kind") == "library")
    print("CheckMap: %d libraries, the map holds" % libraries)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
