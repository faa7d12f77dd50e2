# A model of the emission module's counting in single precision (numpy float32), independent of the
# engine: for random emitters and random frame sequences it writes each step's expected particle count.
# Output lines: "S type rate length burstCount t0 c0 t1 c1 t2 c2 t3 c3 vx vy vz" starts an emitter (floats as
# float32 bit patterns in hex); "E from to dt amount continuous" is one step.
import struct
import sys

import numpy as np

F = np.float32


def bits(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", float(x)))[0]


def emit(state, e, frm, to, dt, length):
    if e["type"] == 1:
        v = e["v"]
        speed = np.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], dtype=F)
        amount = F(speed * F(dt * max(e["rate"], F(0))))
        bursts = 0
    else:
        frm = max(frm, F(0))
        to = max(to, F(0))
        rate = max(e["rate"], F(0))
        wrapped = frm > to
        if wrapped:
            amount = F(F(rate * to) + F(rate * F(length - frm)))
        else:
            amount = F(rate * F(to - frm))
        bursts = 0
        upper = to
        if wrapped:
            for t, c in e["bursts"]:
                if F(0) <= t < to:
                    bursts += c
            upper = F(length + F(0.0001))
        for t, c in e["bursts"]:
            if frm <= t < upper:
                bursts += c
    state["interval"] = F(F(1) / amount) if amount >= F(0.0001) else F(1)
    state["carry"] = F(state["carry"] + amount)
    n = np.trunc(state["carry"])
    state["carry"] = F(state["carry"] - n)
    return int(n) + bursts, int(n)


def main():
    rng = np.random.default_rng(int(sys.argv[2]))
    out = []
    for _ in range(int(sys.argv[1])):
        e = {"type": int(rng.integers(0, 4) == 0), "rate": F(rng.choice([rng.uniform(-2, 60), 3.0, 10.0])),
             "v": [F(rng.uniform(-5, 5)) for _ in range(3)]}
        length = F(rng.choice([1.0, 2.5, 5.0]))
        count = int(rng.integers(0, 5))
        e["bursts"] = [(F(rng.choice([0.0, float(length), rng.uniform(0, float(length))])), int(rng.integers(0, 100)))
                       for _ in range(count)]
        line = ["S", str(e["type"]), bits(e["rate"]), bits(length), str(count)]
        for i in range(4):
            t, c = e["bursts"][i] if i < count else (F(0), 0)
            line += [bits(t), str(c)]
        line += [bits(c) for c in e["v"]]
        out.append(" ".join(line))
        state = {"interval": F(0), "carry": F(0)}
        t = F(0)
        for _ in range(int(rng.integers(1, 30))):
            dt = F(rng.choice([rng.uniform(0.0001, 0.3), 0.1, 1.0 / 60.0]))
            frm = t
            t = F(t + dt)
            if t > length:
                t = F(t - length)
            amount, continuous = emit(state, e, frm, t, dt, length)
            out.append("E %s %s %s %d %d" % (bits(frm), bits(t), bits(dt), amount, continuous))
    sys.stdout.write("\n".join(out) + "\n")


main()
