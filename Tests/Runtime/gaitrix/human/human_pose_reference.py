#!/usr/bin/python3
"""Reference for human pose algebra in float32 with numpy, rotations through scipy's Rotation (x, y, z, w
like ours). A pose is 152 numbers: the root and the four goal xforms (t, q, s, four lanes each), the 52
body muscles and the 20 muscles of each hand. Input, one operation per line:
  blend K w1..wK pose1..poseK
  mirror pose
  override w mask pose layer        (mask: 59 characters 0/1, bit 0 first)
  additive w mask pose layer
Output: the resulting pose of each operation on one line."""
import sys

import numpy as np
from scipy.spatial.transform import Rotation

F = np.float32


def parse(values):
    v = np.array(values[:152], dtype=F)
    xforms = [v[12 * i:12 * i + 12].reshape(3, 4).copy() for i in range(5)]
    return {"x": xforms, "dof": v[60:112].copy(), "left": v[112:132].copy(), "right": v[132:152].copy()}, values[152:]


def flat(p):
    return np.concatenate([x.reshape(12) for x in p["x"]] + [p["dof"], p["left"], p["right"]])


def normalize(q):
    return (q / np.sqrt(np.dot(q.astype(np.float64), q.astype(np.float64)))).astype(F)


def hamilton(a, b):
    r = Rotation.from_quat(a.astype(np.float64)) * Rotation.from_quat(b.astype(np.float64))
    q = r.as_quat()
    # scipy returns the canonical sign; keep the Hamilton product's own sign.
    direct = np.array([a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                       a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                       a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                       a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]])
    if np.dot(q, direct) < 0:
        q = -q
    return q.astype(F)


def rotate(q, v):
    r = Rotation.from_quat(q.astype(np.float64)).apply(v[:3].astype(np.float64))
    return np.array([r[0], r[1], r[2], v[3]], dtype=F)


def compose(a, b):
    return np.array([a[0] + rotate(a[1], a[2] * b[0]), normalize(hamilton(a[1], b[1])), a[2] * b[2]], dtype=F)


def weight_xform(x, w):
    q = normalize(np.array([w * x[1][0], w * x[1][1], w * x[1][2], x[1][3]], dtype=F))
    return np.array([x[0] * w, q, np.sign(x[2]) * np.abs(x[2]) ** w], dtype=F)


def blend(weights, poses):
    out = {"x": [np.array([[0, 0, 0, 0], [0, 0, 0, 0], [1, 1, 1, 1]], dtype=F) for _ in range(5)],
           "dof": np.zeros(52, F), "left": np.zeros(20, F), "right": np.zeros(20, F)}
    total = F(0)
    for w, p in zip(weights, poses):
        total = F(total + w)
        for key in ("dof", "left", "right"):
            out[key] = out[key] + w * p[key]
        for i in range(5):
            t, q, s = out["x"][i]
            pt, pq, ps = p["x"][i]
            q = q + pq * (-w if np.dot(q, pq) < 0 else w)
            out["x"][i] = np.array([t + w * pt, q, s * np.sign(ps) * np.abs(ps) ** w], dtype=F)
    rest = min(max(F(1) - total, F(0)), F(1))
    for i in range(5):
        out["x"][i][1][3] += rest
        out["x"][i][1] = normalize(out["x"][i][1])
    return out


def mirror(p):
    # Mirroring across the YZ plane is the reflection diag(-1, 1, 1): a rotation R becomes M R M, whose
    # quaternion keeps x and w and negates y and z.
    m = np.diag([-1.0, 1.0, 1.0])

    def mirrored_rotation(q):
        r = Rotation.from_matrix(m @ Rotation.from_quat(q.astype(np.float64)).as_matrix() @ m).as_quat()
        if np.dot(r, [q[0], -q[1], -q[2], q[3]]) < 0:
            r = -r
        return r.astype(F)

    dof = p["dof"].copy()
    for i in (1, 2, 4, 5):
        dof[i] = -dof[i]
    dof[6:18] *= np.array([1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1], dtype=F)
    dof[34:43], dof[43:52] = dof[43:52].copy(), dof[34:43].copy()
    dof[18:26], dof[26:34] = dof[26:34].copy(), dof[18:26].copy()
    x = [v.copy() for v in p["x"]]
    turns = {1: np.array([0, 1, 0, 0], F), 2: np.array([0, 1, 0, 0], F), 3: np.array([0, 0, 1, 0], F), 4: np.array([0, 0, 1, 0], F)}
    other = {1: 2, 2: 1, 3: 4, 4: 3}
    for g in (1, 2, 3, 4):
        src = p["x"][other[g]]
        t = src[0].copy()
        t[0] = -t[0]
        x[g] = np.array([t, normalize(hamilton(mirrored_rotation(src[1]), turns[g])), src[2]], dtype=F)
    root = p["x"][0].copy()
    root[0][0] = -root[0][0]
    root[1] = mirrored_rotation(root[1])
    x[0] = root
    return {"x": x, "dof": dof, "left": p["right"].copy(), "right": p["left"].copy()}


def layer(op, w, mask, pose, lay):
    if not w > 0:
        return pose
    full = w >= 1
    out = {"x": [v.copy() for v in pose["x"]], "dof": pose["dof"].copy(), "left": pose["left"].copy(), "right": pose["right"].copy()}

    def muscle(a, b):
        if op == "additive":
            return a + b * w
        return b if full else a * (F(1) - w) + b * w

    for i in range(52):
        if mask[1 + i]:
            out["dof"][i] = muscle(pose["dof"][i], lay["dof"][i])
    for key, bit in (("left", 57), ("right", 58)):
        if mask[bit]:
            out[key] = muscle(pose[key], lay[key])
    for i, bit in ((0, 0), (1, 53), (2, 54), (3, 55), (4, 56)):
        if not mask[bit]:
            continue
        a, b = pose["x"][i], lay["x"][i]
        if op == "additive":
            out["x"][i] = compose(a, weight_xform(b, w))
        elif full:
            out["x"][i] = b.copy()
        else:
            target = b[1] if np.dot(a[1], b[1]) >= 0 else -b[1]
            sign = np.sign(b[2]) if w > 0.5 else np.sign(a[2])
            out["x"][i] = np.array([a[0] + (b[0] - a[0]) * w, normalize(a[1] + (target - a[1]) * w),
                                    sign * np.abs(a[2]) ** (F(1) - w) * np.abs(b[2]) ** w], dtype=F)
    return out


def main():
    with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
        for line in f:
            words = line.split()
            op = words[0]
            if op == "blend":
                k = int(words[1])
                weights = [F(x) for x in words[2:2 + k]]
                values = [float(x) for x in words[2 + k:]]
                poses = []
                for _ in range(k):
                    p, values = parse(values)
                    poses.append(p)
                result = blend(weights, poses)
            elif op == "mirror":
                result, _ = parse([float(x) for x in words[1:]])
                result = mirror(result)
            else:
                w = F(words[1])
                mask = [c == "1" for c in words[2]]
                values = [float(x) for x in words[3:]]
                pose, values = parse(values)
                lay, values = parse(values)
                result = layer(op, w, mask, pose, lay)
            out.write(" ".join("%.9g" % v for v in flat(result)) + "\n")


main()
