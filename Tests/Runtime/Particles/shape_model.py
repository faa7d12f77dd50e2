# The intended placement of the shape module's particles, checked with scipy.stats: reads one case name
# and its settings on a line, then one particle per line "px py pz dx dy dz" (offset from the emitter and
# unit start direction); a line that starts with a letter begins the next case. Kolmogorov-Smirnov tests for continuous distributions, chi-square
# for the choice of mesh vertices, triangles and edges, exact relations where the shape fixes them.
# Prints "ok" or the failed checks and exits with 1.
import sys

import numpy as np
from scipy import stats

ALPHA = 1e-3
failures = []


def check(cond, what):
    if not bool(cond):
        failures.append(what)


def ks_uniform(values, lo, hi, what):
    p = stats.kstest(values, stats.uniform(loc=lo, scale=hi - lo).cdf).pvalue
    check(p > ALPHA, "%s not uniform on [%g, %g] (KS p = %g)" % (what, lo, hi, p))


def azimuth(p, what):
    ks_uniform(np.arctan2(p[:, 1], p[:, 0]), -np.pi, np.pi, what + " azimuth")


def near(a, b, tol, what):
    err = float(np.max(np.abs(np.asarray(a) - np.asarray(b)))) if np.size(a) else 0.0
    check(err <= tol, "%s off by %g" % (what, err))


def chi_square(counts, expected_share, what):
    counts = np.asarray(counts, dtype=float)
    expected = np.asarray(expected_share, dtype=float)
    expected = expected / expected.sum() * counts.sum()
    p = stats.chisquare(counts, expected).pvalue
    check(p > ALPHA, "%s: counts %s against %s (chi-square p = %g)" % (what, counts.tolist(), expected.tolist(), p))


def check_case(head_line, data_lines):
    head = head_line.split()
    case, args = head[0], [float(x) for x in head[1:]]
    data = np.array([[float(x) for x in l.split()] for l in data_lines if l.strip()], dtype=np.float64)
    p, d = data[:, 0:3], data[:, 3:6]
    r = np.linalg.norm(p, axis=1)
    rho = np.linalg.norm(p[:, 0:2], axis=1)
    near(np.linalg.norm(d, axis=1), 1.0, 1e-5, "direction length")

    if case in ("sphere", "shell", "hemisphere", "hemishell"):
        radius = args[0]
        big = r > 1e-3 * radius
        near(d[big], p[big] / r[big, None], 1e-4, "direction away from the centre")
        lo = 0.0 if case.startswith("hemi") else -1.0
        ks_uniform(p[big, 2] / r[big], lo, 1.0, "z / r")
        azimuth(p, case)
        if case in ("sphere", "hemisphere"):
            check(np.all(r <= radius * (1 + 1e-5)), "offset beyond the radius")
            ks_uniform((r / radius) ** 3, 0.0, 1.0, "(r / R)^3")
        else:
            near(r, radius, 1e-5 * radius, "shell radius")
        if lo == 0.0:
            check(np.all(p[:, 2] >= 0.0), "below z = 0")
    elif case == "cone":
        radius, angle = args
        a = np.radians(angle)
        near(p[:, 2], 0.0, 0.0, "base disc z")
        ks_uniform((rho / radius) ** 2, 0.0, 1.0, "(rho / R)^2")
        azimuth(p, "cone base")
        want = np.column_stack([p[:, 0] / radius * np.sin(a), p[:, 1] / radius * np.sin(a), np.full(len(p), np.cos(a))])
        n = np.linalg.norm(want, axis=1)
        ok = n > 1e-3
        near(d[ok], want[ok] / n[ok, None], 2e-4, "direction along the cone")
    elif case == "edge":
        radius, angle = args
        a = np.radians(angle)
        near(rho, radius, 1e-5 * radius, "edge radius")
        near(p[:, 2], 0.0, 0.0, "edge z")
        azimuth(p, "cone edge")
        want = np.column_stack([p[:, 0] / radius * np.sin(a), p[:, 1] / radius * np.sin(a), np.full(len(p), np.cos(a))])
        near(d, want / np.linalg.norm(want, axis=1)[:, None], 2e-4, "direction along the side")
    elif case in ("volume", "volumeshell"):
        radius, angle, length = args
        a = np.radians(angle)
        if angle == 0.0:
            ks_uniform(p[:, 2] / length, 0.0, 1.0, "z / length")
            near(d, np.tile([0.0, 0.0, 1.0], (len(d), 1)), 1e-6, "straight up")
            if case == "volume":
                ks_uniform((rho / radius) ** 2, 0.0, 1.0, "(rho / R)^2")
            else:
                near(rho, radius, 1e-5 * radius, "lateral radius")
        else:
            near(p[:, 2], 0.0, 1e-4 * length, "flat cone z")
            out = rho > 1e-3
            near(d[out, 0:2], p[out, 0:2] / rho[out, None], 2e-4, "outward direction")
            if case == "volumeshell":
                ks_uniform((rho - radius) / length, 0.0, 1.0, "(rho - R) / length")
        azimuth(p, case)
    elif case == "box":
        bx, by, bz = args
        for axis, size in enumerate((bx, by, bz)):
            if size == 0.0:
                near(p[:, axis], 0.0, 0.0, "flat axis %d" % axis)
            else:
                ks_uniform(p[:, axis] / size, -0.5, 0.5, "box axis %d" % axis)
        near(d, np.tile([0.0, 0.0, 1.0], (len(d), 1)), 0.0, "box direction")
    elif case == "vertices":
        # Settings: the vertices as x y z nx ny nz groups.
        v = np.array(args, dtype=np.float64).reshape(-1, 6)
        hit = np.argmin(np.linalg.norm(p[:, None, :] - v[None, :, 0:3], axis=2), axis=1)
        near(p, v[hit, 0:3], 1e-6, "vertex positions")
        nrm = v[hit, 3:6] / np.linalg.norm(v[hit, 3:6], axis=1)[:, None]
        near(d, nrm, 1e-5, "vertex normals")
        chi_square(np.bincount(hit, minlength=len(v)), np.ones(len(v)), "vertex choice")
    elif case in ("triangles", "edges"):
        # Settings: triangles (0,0,z) (a,0,z) (0,a,z) as a z groups, normals +z.
        tri = np.array(args, dtype=np.float64).reshape(-1, 2)
        which = np.argmin(np.abs(p[:, 2:3] - tri[None, :, 1]), axis=1)
        near(p[:, 2], tri[which, 1], 1e-5, "triangle plane")
        near(d, np.tile([0.0, 0.0, 1.0], (len(d), 1)), 1e-5, "triangle normal")
        chi_square(np.bincount(which, minlength=len(tri)), tri[:, 0] ** 2, "area-weighted triangle choice")
        u = p[:, 0] / tri[which, 0]
        v = p[:, 1] / tri[which, 0]
        check(np.all(u >= -1e-5) and np.all(v >= -1e-5) and np.all(u + v <= 1 + 1e-5), "point outside its triangle")
        if case == "triangles":
            # Uniform over the triangle: each barycentric coordinate follows Beta(1, 2).
            for name, c in (("u", u), ("v", v), ("w", 1 - u - v)):
                pv = stats.kstest(c, stats.beta(1, 2).cdf).pvalue
                check(pv > ALPHA, "barycentric %s not Beta(1, 2) (KS p = %g)" % (name, pv))
        else:
            w = 1 - u - v
            weights = np.column_stack([w, u, v])
            zero = np.min(np.abs(weights), axis=1)
            near(zero, 0.0, 1e-4, "point on an edge")
            chi_square(np.bincount(np.argmin(np.abs(weights), axis=1), minlength=3), [1, 1, 1], "edge choice")
    else:
        failures.append("unknown case " + case)


def main():
    cases = []
    for line in sys.stdin.read().split("\n"):
        if line[:1].isalpha():
            cases.append((line, []))
        elif cases:
            cases[-1][1].append(line)
    for head_line, data_lines in cases:
        before = len(failures)
        check_case(head_line, data_lines)
        if len(cases) > 1:
            failures[before:] = ["%s: %s" % (head_line, f) for f in failures[before:]]
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok")


main()
