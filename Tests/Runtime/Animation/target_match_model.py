#!/usr/bin/env python3
"""A model of the animator's target-matching correction of one root-motion step, written from its
description alone (numpy, double precision).

Each input line holds, space separated: the root before the step (position x y z, rotation x y z w,
scale x y z), the step (translation x y z, rotation x y z w, scale x y z), the human scale, the body
part's transform at the end of the window in root space (position x y z, rotation x y z w), the match
position x y z and rotation x y z w, the position weights x y z and the rotation weight. Each output line
is the corrected step: translation x y z and rotation x y z w.
"""
import sys

import numpy as np


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by,
                     aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw,
                     aw * bw - ax * bx - ay * by - az * bz])


def conj(q):
    return np.array([-q[0], -q[1], -q[2], q[3]])


def rotate(q, v):
    return qmul(qmul(q, np.array([v[0], v[1], v[2], 0.0])), conj(q))[:3]


def unit(q):
    return q / np.linalg.norm(q)


def correct(v):
    root_t, root_q, root_s = v[0:3], v[3:7], v[7:10]
    step_t, step_q, step_s = v[10:13], v[13:17], v[17:20]
    scale = v[20]
    target_t, target_q = v[21:24], v[24:28]
    match_p, match_q = v[28:31], v[31:35]
    weights, rotation_weight = v[35:38], v[38]

    q = unit(qmul(root_q, step_q))
    p = root_t + rotate(root_q, step_t * scale * root_s)
    c = (rotate(conj(q), match_p - p) - target_t) / scale
    c = c * weights * step_s
    new_t = step_t + rotate(step_q, c)

    z = qmul(unit(qmul(conj(q), match_q)), conj(target_q))
    if z[3] < 0:
        z = -z
    identity = np.array([0.0, 0.0, 0.0, 1.0])
    blend = unit(identity + (z - identity) * rotation_weight)
    new_q = unit(qmul(step_q, blend))
    return np.concatenate([new_t, new_q])


for line in sys.stdin:
    if line.strip():
        out = correct(np.array([float(w) for w in line.split()]))
        print(" ".join("%.9g" % x for x in out))
