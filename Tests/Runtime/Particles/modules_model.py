# Integer and numpy references of single particle-module steps. One command per line on standard input,
# one answer line per command on standard output:
#   colour SEED OFFSET C G0 G1 MODE   the colour modules' product of the 8-bit colour word C with the
#                                     gradient word: MODE 0 the constant G1, MODE 2 Lerp32(G0, G1, a) with a
#                                     the random byte of the particle's generator (seed + offset); prints
#                                     the word
#   draws SEED OFFSET N               the first N float draws of the particle's generator
#   clamp ANGLE VX VY VZ LX LY LZ D   per-axis limit velocity in world space for a system simulated locally
#                                     and turned ANGLE degrees about y: the local velocity measured in world
#                                     axes, each component damped towards its limit by D, turned back
#   wind ANGLE AX AY AZ S DT          a directional wind zone of axis A and strength S over DT seen by a
#                                     system turned ANGLE degrees about y: the local velocity gain
#   sphere PX PY PZ CX CY CZ R S DT   a spherical zone of centre C, radius R and strength S over DT on a
#                                     particle at P: the velocity gain (d / |d|) × S × (1 − f²) × DT with
#                                     d = C − P, f = |d| / R in 0..1 (1 for a radius of 0), none within 1e-5
import sys

import numpy as np

F = np.float32
M32 = 0xFFFFFFFF


class Rand:
    def __init__(self, seed):
        self.x = seed & M32
        self.y = (self.x * 1812433253 + 1) & M32
        self.z = (self.y * 1812433253 + 1) & M32
        self.w = (self.z * 1812433253 + 1) & M32

    def get(self):
        t = (self.x ^ (self.x << 11)) & M32
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19) ^ t ^ (t >> 8)) & M32
        return self.w

    def get_float(self):
        return F(F(self.get() & 0x7FFFFF) * np.frombuffer(np.uint32(0x34000001).tobytes(), dtype=F)[0])


def channels(word):
    return [(word >> s) & 0xFF for s in (0, 8, 16, 24)]


def lerp_byte(p, q, w):
    # Two channels per 32-bit multiply, as the colour words are blended.
    lo = ((((q & 0x00FF00FF) - (p & 0x00FF00FF)) & M32) * w & M32) >> 8
    red = (p + lo) & 0xFF
    blue = ((p & 0x00FF00FF) + lo) & 0x00FF0000
    hi = ((p & 0xFF00FF00) + ((((q >> 8) & 0x00FF00FF) - ((p >> 8) & 0x00FF00FF)) & M32) * w) & M32
    return red | (hi & 0x0000FF00) | blue | (hi & 0xFF000000)


def rotation_y(angle):
    a = np.radians(angle)
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def main():
    for line in sys.stdin.read().split("\n"):
        w = line.split()
        if not w:
            continue
        if w[0] == "colour":
            seed, offset, c, g0, g1, mode = (int(x, 0) for x in w[1:])
            a = (Rand((seed + offset) & M32).get() >> 15) & 0xFF
            g = g1 if mode == 0 else lerp_byte(g0, g1, a)
            out = 0
            for s, (cc, gg) in zip((0, 8, 16, 24), zip(channels(c), channels(g))):
                out |= ((cc * (gg + 1)) >> 8) << s
            print("0x%08x" % out)
        elif w[0] == "draws":
            r = Rand((int(w[1], 0) + int(w[2], 0)) & M32)
            print(" ".join("%.9g" % r.get_float() for _ in range(int(w[3]))))
        elif w[0] == "clamp":
            angle, vx, vy, vz, lx, ly, lz, d = (float(x) for x in w[1:])
            R = rotation_y(angle)
            world = R @ np.array([vx, vy, vz])
            limits = [lx, ly, lz]
            for k in range(3):
                q = abs(world[k])
                if limits[k] < q:
                    q = q * (1 - d) + limits[k] * d
                world[k] = -q if world[k] < 0 else q
            print("%.9g %.9g %.9g" % tuple(R.T @ world))
        elif w[0] == "wind":
            angle, ax, ay, az, s, dt = (float(x) for x in w[1:])
            print("%.9g %.9g %.9g" % tuple(rotation_y(angle).T @ (np.array([ax, ay, az]) * s * dt)))
        elif w[0] == "sphere":
            px, py, pz, cx, cy, cz, radius, s, dt = (float(x) for x in w[1:])
            d = np.array([cx - px, cy - py, cz - pz])
            length = np.linalg.norm(d)
            f = 1.0 if radius == 0 else min(max(length / radius, 0.0), 1.0)
            gain = d / length * s * (1 - f * f) * dt if length > 1e-5 else np.zeros(3)
            print("%.17g %.17g %.17g" % tuple(gain))


main()
