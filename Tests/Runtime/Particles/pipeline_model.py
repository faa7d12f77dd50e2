# A model of one particle system's frame update (numpy float32): fixed-length steps of at most 0.03 s,
# the emission accumulator, birth fractions, gravity by Euler steps and integration, for a system in local
# space at rest with constant start values (start rotation 1, the default), emission over time and,
# optionally, the per-step modules:
#   --life T            start lifetime (default long-lived); particles die when their lifetime falls below 0
#                       and the last particle takes the place of a dead one
#   --vel x y z         velocity over lifetime, constant
#   --velcurve x y z    velocity over lifetime, each axis the scalar times the normalised age (keys (0, 0)
#                       and (1, 1))
#   --force x y z       force over lifetime, constant
#   --limit L dampen    limit velocity over lifetime on the length, constant limit
#   --rot r             rotation over lifetime, constant
#   --full              print velocity and rotation too
# Arguments after the options: gravity y, rate, start speed, then the frame times. Output: one line
# "x y z" (with --full "x y z vx vy vz rotation") per particle, in container order.
import sys

import numpy as np

F = np.float32


def parse(argv):
    opts = {}
    counts = {"--life": 1, "--vel": 3, "--velcurve": 3, "--force": 3, "--limit": 2, "--rot": 1, "--full": 0}
    i = 1
    while i < len(argv) and argv[i] in counts:
        n = counts[argv[i]]
        opts[argv[i]] = [F(x) for x in argv[i + 1:i + 1 + n]]
        i += 1 + n
    return opts, argv[i:]


def main():
    opts, rest = parse(sys.argv)
    gy, rate, speed = F(rest[0]), F(rest[1]), F(rest[2])
    frames = [F(x) for x in rest[3:]]
    length = F(5)
    life0 = opts["--life"][0] if "--life" in opts else F(1000)
    g = np.array([0, gy, 0], dtype=F)
    P = {"pos": [], "vel": [], "anim": [], "life": [], "rot": [], "rots": []}
    t, acc, carry, interval = F(0), F(0), F(0), F(0)

    def pre(first, end, dt):
        dt = F(dt)
        dv = (g * dt).astype(F)
        apply_gravity = float(np.dot(dv, dv)) >= 9.99999905e-9
        for i in range(first, end):
            if apply_gravity:
                P["vel"][i] = (P["vel"][i] + dv).astype(F)
            P["anim"][i] = np.zeros(3, dtype=F)
            P["rots"][i] = F(0)
            age = F(F(life0 - P["life"][i]) / life0)
            if "--rot" in opts:
                P["rots"][i] = F(P["rots"][i] + opts["--rot"][0])
            if "--vel" in opts:
                P["anim"][i] = (P["anim"][i] + np.array(opts["--vel"], dtype=F)).astype(F)
            if "--velcurve" in opts:
                P["anim"][i] = (P["anim"][i] + np.array(opts["--velcurve"], dtype=F) * age).astype(F)
            if "--force" in opts:
                P["vel"][i] = (P["vel"][i] + np.array(opts["--force"], dtype=F) * dt).astype(F)
            if "--limit" in opts:
                limit, dampen = opts["--limit"]
                total = (P["vel"][i] + P["anim"][i]).astype(F)
                s = F(np.sqrt(F(np.dot(total, total))))
                limited = F(F(s * F(F(1) - dampen)) + F(limit * dampen)) if limit < s else s
                direction = (total / s).astype(F) if s > F(0.00001) else np.zeros(3, dtype=F)
                P["vel"][i] = (direction * limited - P["anim"][i]).astype(F)

    def kill(i):
        last = len(P["pos"]) - 1
        for k in P:
            P[k][i] = P[k][last]
            P[k].pop()

    def move(i, dt):
        P["pos"][i] = (P["pos"][i] + (P["vel"][i] + P["anim"][i]).astype(F) * F(dt)).astype(F)
        P["rot"][i] = F(P["rot"][i] + F(P["rots"][i] * F(dt)))

    for dt in frames:
        d = F(dt)
        h = F(d / np.ceil(F(d / F(0.03)))) if d > F(0.03) else d
        if h < F(0.00001):
            continue
        acc = F(acc + d)
        while acc >= h:
            prev = t
            t = F(t + h)
            if t > length:
                t = F(t - length)
            pre(0, len(P["pos"]), h)
            i = 0
            while i < len(P["pos"]):
                P["life"][i] = F(P["life"][i] - h)
                if P["life"][i] < F(0):
                    kill(i)
                else:
                    i += 1
            for i in range(len(P["pos"])):
                move(i, h)
            amount = F(rate * F(t - prev)) if t >= prev else F(F(rate * t) + F(rate * F(length - prev)))
            interval = F(F(1) / amount) if amount >= F(0.0001) else F(1)
            carry = F(carry + amount)
            n = int(np.trunc(carry))
            carry = F(carry - F(n))
            j = 0
            for _ in range(n):
                P["pos"].append(np.zeros(3, dtype=F))
                P["vel"].append(np.array([0, 0, speed], dtype=F))
                P["anim"].append(np.zeros(3, dtype=F))
                P["life"].append(life0)
                P["rot"].append(F(1))
                P["rots"].append(F(0))
                f = min(max(F(F(carry + F(j)) * interval), F(0)), F(1))
                s = F(f * h)
                i = len(P["pos"]) - 1
                pre(i, i + 1, s)
                P["life"][i] = F(P["life"][i] - s)
                if P["life"][i] < F(0):
                    kill(i)
                    continue
                move(i, s)
                j += 1
            acc = F(acc - h)
    for i in range(len(P["pos"])):
        p = P["pos"][i]
        if "--full" in opts:
            v = P["vel"][i]
            print("%.9g %.9g %.9g %.9g %.9g %.9g %.9g" % (p[0], p[1], p[2], v[0], v[1], v[2], P["rot"][i]))
        else:
            print("%.9g %.9g %.9g" % (p[0], p[1], p[2]))


main()
