#!/usr/bin/python3
"""Reference for skeleton pose layers, in float32 with numpy (rotations applied with scipy). Input: one
operation per line, "blend N K w1..wK pose1..poseK", "override N w flags1..flagsN base layer" or
"additive N w flags1..flagsN base layer", a pose being N transforms of 12 numbers (t, q, s, four lanes
each). Output: the resulting pose of each operation on one line."""
import sys

import numpy as np
from scipy.spatial.transform import Rotation

F = np.float32
BOTH = (1 << 24) | (1 << 25)


def hamilton(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by,
                     aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw,
                     aw * bw - ax * bx - ay * by - az * bz], dtype=F)


def normalize(q):
    return (q / np.sqrt(np.dot(q.astype(np.float64), q.astype(np.float64)))).astype(F)


def rotate(q, v):
    r = Rotation.from_quat(q.astype(np.float64)).apply(v[:3].astype(np.float64))
    return np.array([r[0], r[1], r[2], v[3]], dtype=F)


def read_pose(values, n):
    pose = [np.array(values[12 * i:12 * i + 12], dtype=F).reshape(3, 4) for i in range(n)]
    return pose, values[12 * n:]


def blend(n, weights, poses):
    out = [np.array([[0, 0, 0, 0], [0, 0, 0, 0], [1, 1, 1, 1]], dtype=F) for _ in range(n)]
    total = F(0)
    for w, pose in zip(weights, poses):
        total = F(total + w)
        for i in range(n):
            t, q, s = out[i]
            pt, pq, ps = pose[i]
            t = t + pt * w
            q = q + pq * (w if np.dot(q, pq) >= 0 else -w)
            s = np.sign(ps) * np.abs(ps) ** w * np.abs(s)
            out[i] = np.array([t, q, s], dtype=F)
    rest = min(F(1), max(F(0), F(1) - total))
    for i in range(n):
        out[i][1][3] += rest
        out[i][1] = normalize(out[i][1])
    return out


def override(n, w, flags, base, layer):
    for i in range(n):
        if flags[i] & BOTH != BOTH or not w > 0:
            continue
        t, q, s = base[i]
        lt, lq, ls = layer[i]
        if w >= 1:
            base[i] = layer[i].copy()
            continue
        t = t + (lt - t) * w
        target = lq if np.dot(q, lq) >= 0 else -lq
        q = normalize(q + (target - q) * w)
        sign = np.sign(ls) if w > 0.5 else np.sign(s)
        s = sign * np.abs(s) ** (F(1) - w) * np.abs(ls) ** w
        base[i] = np.array([t, q, s], dtype=F)
    return base


def additive(n, w, flags, base, layer):
    for i in range(n):
        if flags[i] & BOTH != BOTH or not w > 0:
            continue
        t, q, s = base[i]
        lt, lq, ls = layer[i]
        t = t + rotate(q, s * (lt * w))
        weakened = normalize(np.array([w * lq[0], w * lq[1], w * lq[2], lq[3]], dtype=F))
        q = normalize(hamilton(q, weakened))
        s = np.sign(ls) * np.abs(ls) ** w * s
        base[i] = np.array([t, q, s], dtype=F)
    return base


def main():
    with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
        for line in f:
            words = line.split()
            op, n = words[0], int(words[1])
            if op == "blend":
                k = int(words[2])
                weights = [F(x) for x in words[3:3 + k]]
                values = [float(x) for x in words[3 + k:]]
                poses = []
                for _ in range(k):
                    pose, values = read_pose(values, n)
                    poses.append(pose)
                result = blend(n, weights, poses)
            else:
                w = F(words[2])
                flags = [int(x) for x in words[3:3 + n]]
                values = [float(x) for x in words[3 + n:]]
                base, values = read_pose(values, n)
                layer, values = read_pose(values, n)
                result = (override if op == "override" else additive)(n, w, flags, base, layer)
            out.write(" ".join("%.9g" % v for x in result for v in x.reshape(12)) + "\n")


main()
