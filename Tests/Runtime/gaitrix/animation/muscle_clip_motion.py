#!/usr/bin/python3
"""Clips with analytic root motion for the muscle clip evaluation tests, and what their evaluation must
give, computed in float64 from the trajectories themselves.

  muscle_clip_motion.py FILE   writes FILE:
    "clip NAME FRAMES RATE CURVES", a line of tab-separated curve names, then FRAMES lines of values;
    "case NAME CLIP KIND LOOP FLAGS OFFSET PREV CUR TINDEX TTIME MIRROR" followed by the expected motion
      (t x y z, q x y z w), target (7) and previous left foot (7) in the clip's motion frames, "nan"
      where a case does not check the value; KIND is "muscle" or "generic"; FLAGS bit 1 bakes the
      orientation, 2 the height, 4 the horizontal position;
    "average CLIP SAMPLES vx vy vz angular".

Clips last one second at 100 frames per second. "walk": the root at height 0.9 walks along +z at 2 units
per second, the feet beside it. "turn": the root turns about +y at a quarter turn per second while it
walks forward along a circle of radius 1 and rises 0.1 per second. "motion": the turn on the motion
curves of a generic clip. Motion frames: position plus (0, -start height, 0) (the original height is
kept), yaw turned by the orientation offset; root motion is the change of frame from the previous to
the current time expressed in the previous frame; a loop that wraps runs to the stop frame and on from
the start frame.
"""
import math
import sys

import numpy as np

RATE = 100
FRAMES = 101
OMEGA = math.pi / 2


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz])


def conj(q):
    return np.array([-q[0], -q[1], -q[2], q[3]])


def rot(q, v):
    p = qmul(qmul(q, np.array([v[0], v[1], v[2], 0.0])), conj(q))
    return p[:3]


def yaw_q(angle):
    return np.array([0.0, math.sin(angle / 2), 0.0, math.cos(angle / 2)])


def walk_root(t):
    return np.array([0.0, 0.9, 2.0 * t]), yaw_q(0.0)


def turn_root(t):
    psi = OMEGA * t
    return np.array([1.0 - math.cos(psi), 0.9 + 0.1 * t, math.sin(psi)]), yaw_q(psi)


LEFT_FOOT_Q = np.array([0.1, 0.2, 0.0, 1.0]) / np.linalg.norm([0.1, 0.2, 0.0, 1.0])
RIGHT_FOOT_Q = np.array([0.0, -0.3, 0.1, 1.0]) / np.linalg.norm([0.0, -0.3, 0.1, 1.0])


def walk_feet(t):
    return (np.array([-0.1, 0.05, 2.0 * t + 0.1]), LEFT_FOOT_Q), (np.array([0.15, 0.07, 2.0 * t - 0.1]), RIGHT_FOOT_Q)


def tq_names(prefix):
    return [prefix + c for c in ("T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w")]


def write_clip(out, name, prefixes, functions):
    names = [n for p in prefixes for n in tq_names(p)]
    out.write("clip %s %d %d %d\n" % (name, FRAMES, RATE, len(names)))
    out.write("\t".join(names) + "\n")
    for i in range(FRAMES):
        t = i / RATE
        row = []
        for f in functions:
            p, q = f(t)
            row += list(p) + list(q)
        out.write(" ".join("%.9g" % v for v in row) + "\n")


def offset_q(degrees):
    h = max(-1.5707954, min(1.5707954, math.radians(degrees) / 2))
    q = np.array([0.0, math.tan(h), 0.0, 1.0])
    return q / np.linalg.norm(q)


class Frames:
    """The motion frames of one clip under one set of flags."""

    def __init__(self, root, flags, offset):
        self.root = root
        self.flags = flags
        self.q_off = offset_q(offset)
        start_p, self.start_y = root(0.0)
        # The original height is kept: every frame drops by the start height.
        self.t_off = np.array([0.0, -start_p[1], 0.0])
        self.start = self.frame(0.0)

    def frame(self, t):
        p, y = self.root(t)
        p = p + self.t_off
        y = qmul(self.q_off, self.start_y if self.flags & 1 else y)
        if self.flags & 2 and hasattr(self, "start"):
            p[1] = self.start[0][1]
        if self.flags & 4 and hasattr(self, "start"):
            p[0], p[2] = self.start[0][0], self.start[0][2]
        return p, y


def relative(a, b):
    return rot(conj(a[1]), b[0] - a[0]), qmul(conj(a[1]), b[1])


def then(m1, m2):
    return m1[0] + rot(m1[1], m2[0]), qmul(m1[1], m2[1])


def motion(frames, prev, cur, loop):
    fp, fr = frames.frame(prev), frames.frame(cur)
    if loop and abs(cur - prev) > 0.5:
        start, stop = frames.start, frames.frame(1.0)
        if prev > cur:
            t, q = then(relative(fp, stop), relative(start, fr))
        else:
            t, q = then(relative(fp, start), relative(stop, fr))
    elif prev == cur:
        t, q = np.zeros(3), np.array([0.0, 0.0, 0.0, 1.0])
    else:
        t, q = relative(fp, fr)
    if q[3] < 0:
        q = -q
    t = t.copy()
    if frames.flags & 2:
        t[1] = 0.0
    if frames.flags & 4:
        t[0] = t[2] = 0.0
    if frames.flags & 1:
        q = np.array([0.0, 0.0, 0.0, 1.0])
    return list(t) + list(q)


def mirror_t(t):
    return np.array([-t[0], t[1], t[2]])


def mirror_q(q):
    return np.array([q[0], -q[1], -q[2], q[3]])


NAN7 = [float("nan")] * 7
CLIPS = {"walk": walk_root, "turn": turn_root, "motion": turn_root}


def case(out, name, clip, kind, loop, flags, offset, prev, cur, tindex=0, ttime=1.0, mirror=0, target=None, foot=None):
    m = motion(Frames(CLIPS[clip], flags, offset), prev, cur, loop)
    if mirror:
        m = list(mirror_t(m[:3])) + list(mirror_q(m[3:]))
    fields = [name, clip, kind, loop, flags, offset, prev, cur, tindex, ttime, mirror]
    values = m + (target or NAN7) + (foot or NAN7)
    out.write("case " + " ".join(str(f) for f in fields) + " " + " ".join("%.9g" % v for v in values) + "\n")


def main():
    with open(sys.argv[1], "w") as out:
        write_clip(out, "walk", ["Root", "LeftFoot", "RightFoot"], [walk_root, lambda t: walk_feet(t)[0], lambda t: walk_feet(t)[1]])
        write_clip(out, "turn", ["Root"], [turn_root])
        write_clip(out, "motion", ["Motion"], [turn_root])

        for clip in ("walk", "turn"):
            for k in range(10):
                case(out, "%s-step-%d" % (clip, k), clip, "muscle", 0, 0, 0.0, k / 10, (k + 1) / 10)
        case(out, "still", "turn", "muscle", 0, 0, 0.0, 0.4, 0.4)
        case(out, "wrap-forward", "turn", "muscle", 1, 0, 0.0, 0.9, 0.1)
        case(out, "wrap-backward", "turn", "muscle", 1, 0, 0.0, 0.1, 0.9)
        case(out, "no-wrap", "turn", "muscle", 1, 0, 0.0, 0.45, 0.9)
        for flags, label in ((1, "orientation"), (2, "height"), (4, "position"), (7, "all")):
            case(out, "baked-" + label, "turn", "muscle", 1, flags, 0.0, 0.2, 0.5)
        case(out, "offset-90", "walk", "muscle", 0, 0, 90.0, 0.2, 0.5)
        case(out, "offset-360", "walk", "muscle", 0, 0, 360.0, 0.2, 0.5)
        case(out, "offset-90-turn", "turn", "muscle", 0, 0, 90.0, 0.2, 0.5)

        # Target time 1: the stop frame seen from the current frame.
        f = Frames(turn_root, 0, 0.0)
        t, q = relative(f.frame(0.3), f.frame(1.0))
        case(out, "target-stop", "turn", "muscle", 0, 0, 0.0, 0.2, 0.3, 0, 1.0, 0, list(t) + list(q))
        # Two cycles ahead: the target frame at 0.5 advanced twice by the start-to-stop motion.
        f = Frames(walk_root, 0, 0.0)
        step = relative(f.start, f.frame(1.0))
        ahead = f.frame(0.5)
        for _ in range(2):
            ahead = then(ahead, step)
        t, q = relative(f.frame(0.3), ahead)
        case(out, "target-ahead", "walk", "muscle", 1, 0, 0.0, 0.2, 0.3, 0, 2.5, 0, list(t) + list(q))

        # Mirrored: the left foot at the previous time is the mirrored right foot turned half a turn
        # about y; target 2 (the left foot) is served by the right foot's curves.
        f = Frames(walk_root, 0, 0.0)
        prev, cur = 0.2, 0.3
        body_prev = relative(f.frame(prev), walk_root(prev))
        right = then(body_prev, walk_feet(prev)[1])
        foot = list(mirror_t(right[0])) + list(qmul(mirror_q(right[1]), np.array([0.0, 1.0, 0.0, 0.0])))
        target_frame = relative(f.frame(cur), f.frame(1.0))
        body_stop = relative(f.frame(1.0), walk_root(1.0))
        served = walk_feet(1.0)[1]
        mirrored_goal = (mirror_t(served[0]), qmul(mirror_q(served[1]), np.array([0.0, 1.0, 0.0, 0.0])))
        composed = then(then((mirror_t(target_frame[0]), mirror_q(target_frame[1])), (mirror_t(body_stop[0]), mirror_q(body_stop[1]))), mirrored_goal)
        case(out, "mirror", "walk", "muscle", 0, 0, 0.0, prev, cur, 2, 1.0, 1, list(composed[0]) + list(composed[1]), foot)
        case(out, "mirror-turn", "turn", "muscle", 0, 0, 0.0, 0.2, 0.5, 0, 1.0, 1)

        case(out, "generic", "motion", "generic", 0, 0, 0.0, 0.2, 0.5)
        case(out, "generic-wrap", "motion", "generic", 1, 0, 0.0, 0.9, 0.1)
        case(out, "generic-offset", "motion", "generic", 0, 0, 90.0, 0.2, 0.5)

        out.write("average walk 1 0 0 2 0\n")
        out.write("average turn 10 nan nan nan %.9g\n" % OMEGA)


main()
