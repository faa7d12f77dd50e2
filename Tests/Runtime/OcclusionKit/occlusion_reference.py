#!/usr/bin/python3
"""A model of what can be seen, against which baked cell visibility blocks are checked.

    occlusion_reference.py check <boxes.txt> <block.bin> <samples>

reads the fixture's boxes ("kind x0 y0 z0 x1 y1 z1" lines: object, occluder, gate, volume) and a block,
decoding the block here from its layout (32-bit little-endian words: "NCVB", version, byte count, the
counts, user IDs, areas, visibility words, then the conditionals), not with the kit's reader. For every
cell of the block and every target (the objects, then the cells), it casts `samples` segments from points
of the cell (its corners and random points) to points of the target, with the gates open and with them all
closed. A segment is blocked by an occluder (or a closed gate) when it passes through the box's inside and
does not start inside it (from inside, the box's faces are seen from behind and draw nothing); a target's
own box never blocks it. A target some segment reaches unblocked is seen; the block must then say seen.
Prints "pairs <n> hidden <n> hiddenclosed <n> violations <n> reached <n>" (the pairs the block hides with
the gates open and with them closed, and those some segment reaches with the gates open), then one line
per violation (at most 20).
"""
import struct
import sys

import numpy as np


def read_boxes(path):
    boxes = {"object": [], "occluder": [], "gate": [], "volume": []}
    for line in open(path):
        words = line.split()
        if words:
            boxes[words[0]].append(np.array([float(w) for w in words[1:7]]).reshape(2, 3))
    return boxes


def read_block(path):
    data = open(path, "rb").read()
    words = struct.unpack("<%dI" % (len(data) // 4), data)
    assert data[:4] == b"NCVB" and words[1] == 1 and words[2] == len(data)
    objects, gates, areas, cells, conditionals, terms, refs = words[3:10]
    at = 10 + objects + gates
    grid = []
    for a in range(areas):
        w = words[at:at + 10]
        floats = struct.unpack("<6f", struct.pack("<6I", *w[:6]))
        grid.append((np.array(floats[:3]), np.array(floats[3:6]), w[6:9], w[9]))
        at += 10
    per_cell = (objects + cells + 31) // 32
    bits = np.array(words[at:at + cells * per_cell], dtype=np.uint32).reshape(cells, per_cell)
    at += cells * per_cell
    cell_start = words[at:at + cells + 1]
    at += cells + 1
    targets = words[at:at + conditionals]
    at += conditionals
    term_start = words[at:at + conditionals + 1]
    at += conditionals + 1
    gate_start = words[at:at + terms + 1]
    at += terms + 1
    gate_refs = words[at:at + refs]
    cell_boxes = []
    for minimum, size, n, first in grid:
        for z in range(n[2]):
            for y in range(n[1]):
                for x in range(n[0]):
                    lo = minimum.astype(np.float64) + size.astype(np.float64) * np.array([x, y, z])
                    cell_boxes.append(np.array([lo, lo + size.astype(np.float64)]))
    conds = [dict() for _ in range(cells)]
    for c in range(cells):
        for k in range(cell_start[c], cell_start[c + 1]):
            conds[c][targets[k]] = [list(gate_refs[gate_start[t]:gate_start[t + 1]]) for t in range(term_start[k], term_start[k + 1])]
    return objects, gates, cell_boxes, bits, conds


def seen_in_block(bits, conds, cell, target, closed):
    if (bits[cell][target // 32] >> (target % 32)) & 1:
        return True
    if target not in conds[cell]:
        return False
    return not any(all(g in closed for g in term) for term in conds[cell][target])


def points_in(box, count, rng):
    corners = np.array([[box[(i >> a) & 1][a] for a in range(3)] for i in range(8)])
    inside = box[0] + rng.random((max(count - 8, 0), 3)) * (box[1] - box[0])
    # Points a hair inside the box, so that a corner is not on a neighbour's face.
    shrink = 1e-4 * (box[1] - box[0])
    return np.clip(np.vstack([corners, inside])[:count], box[0] + shrink, box[1] - shrink)


def blocked(starts, ends, solids):
    """For each segment, whether a solid it does not start in has it pass through its inside."""
    result = np.zeros(len(starts), dtype=bool)
    d = ends - starts
    for lo, hi in solids:
        start_inside = np.all((starts > lo) & (starts < hi), axis=1)
        with np.errstate(divide="ignore", invalid="ignore"):
            t0 = (lo - starts) / d
            t1 = (hi - starts) / d
        enter = np.where(d == 0, np.where((starts > lo) & (starts < hi), -np.inf, np.inf), np.minimum(t0, t1))
        leave = np.where(d == 0, np.where((starts > lo) & (starts < hi), np.inf, -np.inf), np.maximum(t0, t1))
        t_in = np.maximum(enter.max(axis=1), 0.0)
        t_out = np.minimum(leave.min(axis=1), 1.0)
        result |= (t_in < t_out - 1e-9) & ~start_inside
    return result


def check(boxes_path, block_path, samples):
    boxes = read_boxes(boxes_path)
    objects, gates, cell_boxes, bits, conds = read_block(block_path)
    assert objects == len(boxes["object"]) and gates == len(boxes["gate"])
    targets = [b for b in boxes["object"]] + cell_boxes
    rng = np.random.default_rng(7)
    pairs = hidden = hidden_closed = reached = 0
    violations = []
    for c, cell in enumerate(cell_boxes):
        starts_all = points_in(cell, samples, rng)
        for t, target in enumerate(targets):
            ends = points_in(target, samples, rng)
            starts = starts_all[rng.integers(0, len(starts_all), len(ends))]
            own = [o for o in boxes["occluder"] if not np.array_equal(o, target)]
            pairs += 1
            open_blocked = blocked(starts, ends, own)
            closed_blocked = open_blocked | blocked(starts, ends, boxes["gate"])
            reached += 0 if open_blocked.all() else 1
            for closed, segments in ((set(), open_blocked), (set(range(gates)), closed_blocked)):
                says = seen_in_block(bits, conds, c, t, closed)
                if not says:
                    if closed:
                        hidden_closed += 1
                    else:
                        hidden += 1
                if not says and not segments.all():
                    i = int(np.argmin(segments))
                    violations.append("cell %d target %d gates %s: %s -> %s is open" % (c, t, "closed" if closed else "open", starts[i], ends[i]))
    print("pairs %d hidden %d hiddenclosed %d violations %d reached %d" % (pairs, hidden, hidden_closed, len(violations), reached))
    for v in violations[:20]:
        print(v)


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown command " + sys.argv[1])
