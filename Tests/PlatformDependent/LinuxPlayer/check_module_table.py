#!/usr/bin/env python3
"""Checks a program's generated engine-module table against the build's layer map.

usage: check_module_table.py <NerinLayers.json> <program> <ModuleTables/<program>.cpp>

The table must hold the module records of every library the program reaches through its declared
dependencies and link implementations, each once, modules of one library in the order the library names
them; a library's modules after those of every library it reaches and of the libraries it is declared to
follow ("module_after"); and among libraries free to go next, the first by name (over all the libraries
with modules, so that every program's table agrees). Reads the map and the table's text only,
independently of the build's own computation.
"""

import json
import re
import sys


def reach(graph, start):
    seen, stack = set(), [start]
    while stack:
        for d in graph.get(stack.pop(), []):
            if d not in seen:
                seen.add(d)
                stack.append(d)
    seen.discard(start)
    return seen


def expected_order(entries, graph):
    with_modules = sorted(n for n, e in entries.items() if e.get("modules"))
    needs = {n: (reach(graph, n) | set(entries[n].get("module_after", []))) & set(with_modules)
             for n in with_modules}
    order, left = [], list(with_modules)
    while left:
        ready = [n for n in left if needs[n] <= set(order)]
        if not ready:
            raise SystemExit("libraries with modules depend on each other in a cycle: %s" % ", ".join(left))
        order.append(ready[0])
        left.remove(ready[0])
    return order, needs


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(argv[1]) as f:
        data = json.load(f)
    entries = data["entries"]
    program = argv[2]
    with open(argv[3]) as f:
        table = re.findall(r"^\s*&(k\w+),\s*$", f.read(), re.M)

    graph = {n: list(e.get("deps", [])) for n, e in entries.items()}
    for library, implementation in data.get("link_implementations", []):
        graph.setdefault(library, []).append(implementation)
    if program not in entries:
        print("%s is not in the layer map" % program)
        return 1
    linked = reach(graph, program)
    order, needs = expected_order(entries, graph)
    owner = {}
    for n in order:
        for m in entries[n]["modules"]:
            owner[m] = n

    faults = []
    expected = [m for n in order if n in linked for m in entries[n]["modules"]]
    for m in sorted(set(expected) - set(table)):
        faults.append("missing: %s (%s)" % (m, owner[m]))
    for m in sorted(set(table) - set(expected)):
        faults.append("not a module of a library %s links: %s" % (program, m))
    for m in sorted({m for m in table if table.count(m) > 1}):
        faults.append("listed %d times: %s" % (table.count(m), m))
    position = {m: i for i, m in enumerate(table)}
    for m in table:
        for n in needs.get(owner.get(m), ()):
            for before in entries[n]["modules"]:
                if before in position and position[before] > position[m]:
                    faults.append("%s (%s) comes before %s of %s, which it depends on" % (m, owner[m], before, n))
    if not faults and table != expected:
        faults.append("order %s, expected %s" % (" ".join(table), " ".join(expected)))
    for fault in faults:
        print("%s: %s" % (program, fault))
    if not faults:
        print("%s: %d modules of %d libraries, in dependency order" % (program, len(table), len({owner[m] for m in table})))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
