# A model of one particle system's frame update (numpy float32): fixed-length steps of at most 0.03 s,
# the emission accumulator, birth fractions, gravity by Euler steps and integration, for a system in local
# space at rest with constant start values, long-lived particles, emission over time and no other module.
# Arguments: gravity y, rate, start speed, then the frame times. Output: one line "x y z" per particle.
import sys

import numpy as np

F = np.float32


def main():
    gy, rate, speed = F(sys.argv[1]), F(sys.argv[2]), F(sys.argv[3])
    frames = [F(x) for x in sys.argv[4:]]
    length = F(5)
    g = np.array([0, gy, 0], dtype=F)
    pos, vel = [], []
    t, acc, carry, interval = F(0), F(0), F(0), F(0)

    def gravity(ps, vs, first, end, dt):
        dv = (g * F(dt)).astype(F)
        if float(np.dot(dv, dv)) >= 9.99999905e-9:
            for i in range(first, end):
                vs[i] = (vs[i] + dv).astype(F)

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
            gravity(pos, vel, 0, len(pos), h)
            for i in range(len(pos)):
                pos[i] = (pos[i] + vel[i] * h).astype(F)
            amount = F(rate * F(t - prev)) if t >= prev else F(F(rate * t) + F(rate * F(length - prev)))
            interval = F(F(1) / amount) if amount >= F(0.0001) else F(1)
            carry = F(carry + amount)
            n = int(np.trunc(carry))
            carry = F(carry - F(n))
            for j in range(n):
                pos.append(np.zeros(3, dtype=F))
                vel.append(np.array([0, 0, speed], dtype=F))
                f = min(max(F(F(carry + F(j)) * interval), F(0)), F(1))
                s = F(f * h)
                i = len(pos) - 1
                gravity(pos, vel, i, i + 1, s)
                pos[i] = (pos[i] + vel[i] * s).astype(F)
            acc = F(acc - h)
    for p in pos:
        print("%.9g %.9g %.9g" % (p[0], p[1], p[2]))


main()
