#!/usr/bin/python3
"""Reference values of the shadow tests, computed with numpy apart from the engine's code.

Usage: shadow_reference.py <spot|directional|blur> <input file> <output file>

spot: input lines "n", "light position, rotation axis, degrees", "spot angle, range",
  "caster position, rotation axis, degrees, size". Output: four lines "world xyz, texture uvz" for the
  caster's corners, then n rows of the n × n map's expected depths ("x" near the caster's edges).
  The light looks along its rotated +z; its projection is the OpenGL perspective with cotangent
  1 / tan(angle / 2), near 0.04 × range and far range, seen through the light's inverse pose with z
  flipped; depths are window depths (0..1), 1 where nothing is drawn.
directional: input lines "n inset", "the 16 floats (column-major) of the returned world-to-map matrix M",
  "light rotation axis, degrees", "caster position, rotation axis, degrees, size". Output: "aligned"
  when M's x and y rows are perpendicular to the light's direction and its depth row grows along it,
  then n rows: at each texel centre, the depth M gives the caster point M maps there, 1 off the caster.
  With inset 1 the map was drawn into the viewport one texel inside its border (one cascade), so texel
  i shows the point M maps to (i + 0.5 - 1) / (n - 2).
blur: input lines "n edge rotated", "offset scale x, offset scale y" (texel size × softness). The
  input is n × n, red 0 left of column `edge`, 255 from it on; output: n rows of the blurred red bytes.
"""
import sys

import numpy as np

BLUR_TABLE = np.array([
    [-0.957152, -0.387798], [-0.799006, 0.953368], [0.940856, 0.726248], [0.599230, -0.881100],
    [-0.288248, -0.855525], [0.038728, 0.890072], [0.954100, -0.130284], [-0.455428, 0.317178],
])


def rotation(axis, degrees):
    axis = np.asarray(axis, dtype=np.float64)
    axis = axis / np.linalg.norm(axis)
    t = np.radians(degrees)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(t) * k + (1 - np.cos(t)) * (k @ k)


def pose(position, rot):
    m = np.eye(4)
    m[:3, :3] = rot
    m[:3, 3] = position
    return m


def perspective(cotangent, near, far):
    p = np.zeros((4, 4))
    p[0, 0] = cotangent
    p[1, 1] = cotangent
    p[2, 2] = (far + near) / (near - far)
    p[2, 3] = 2 * far * near / (near - far)
    p[3, 2] = -1
    return p


def floats(line):
    return [float(v) for v in line.split()]


def quad(position, rot, size):
    h = size / 2
    local = [(-h, -h), (h, -h), (h, h), (-h, h)]
    return [np.asarray(position) + rot @ np.array([x, y, 0.0]) for x, y in local]


def edge_margin(a, b, half, texel_world):
    return abs(abs(a) - half) < texel_world or abs(abs(b) - half) < texel_world


def spot(lines):
    n = int(lines[0])
    lp = floats(lines[1])
    angle, rng = floats(lines[2])
    cp = floats(lines[3])
    light_rot = rotation(lp[3:6], lp[6])
    light_pose = pose(lp[0:3], light_rot)
    view = np.diag([1.0, 1.0, -1.0, 1.0]) @ np.linalg.inv(light_pose)
    cot = 1.0 / np.tan(np.radians(angle) / 2)
    near = 0.04 * rng
    proj = perspective(cot, near, rng)
    bias = np.array([[0.5, 0, 0, 0.5], [0, 0.5, 0, 0.5], [0, 0, 0.5, 0.5], [0, 0, 0, 1.0]])
    to_map = bias @ proj @ view
    caster_rot = rotation(cp[3:6], cp[6])
    centre = np.asarray(cp[0:3])
    size = cp[7]
    out = []
    for corner in quad(centre, caster_rot, size):
        h = to_map @ np.append(corner, 1.0)
        uvz = h[:3] / h[3]
        out.append(" ".join("%.9g" % v for v in list(corner) + list(uvz)))
    normal = caster_rot @ np.array([0, 0, 1.0])
    e1 = caster_rot @ np.array([1.0, 0, 0])
    e2 = caster_rot @ np.array([0, 1.0, 0])
    eye = light_pose[:3, 3]
    to_world = light_rot @ np.diag([1.0, 1.0, -1.0])
    for j in range(n):
        row = []
        for i in range(n):
            x = (i + 0.5) / n * 2 - 1
            y = (j + 0.5) / n * 2 - 1
            direction = to_world @ np.array([x / cot, y / cot, -1.0])
            denom = direction @ normal
            value = "1"
            if abs(denom) > 1e-9:
                t = ((centre - eye) @ normal) / denom
                p = eye + t * direction
                a, b = (p - centre) @ e1, (p - centre) @ e2
                texel_world = 2.5 * t * 2 / (n * cot)
                if edge_margin(a, b, size / 2, texel_world):
                    value = "x"
                elif t > 0 and abs(a) < size / 2 and abs(b) < size / 2:
                    clip = proj @ view @ np.append(p, 1.0)
                    z = clip[2] / clip[3]
                    value = "%.7f" % (0.5 * z + 0.5) if -1 <= z <= 1 else "x"
            row.append(value)
        out.append(" ".join(row))
    return out


def directional(lines):
    n, inset = (int(v) for v in lines[0].split())
    m = np.array(floats(lines[1])).reshape(4, 4).T
    la = floats(lines[2])
    cp = floats(lines[3])
    forward = rotation(la[0:3], la[3]) @ np.array([0, 0, 1.0])
    aligned = (abs(m[0, :3] @ forward) < 1e-4 * np.linalg.norm(m[0, :3]) and
               abs(m[1, :3] @ forward) < 1e-4 * np.linalg.norm(m[1, :3]) and m[2, :3] @ forward > 0)
    out = ["aligned" if aligned else "not aligned"]
    caster_rot = rotation(cp[3:6], cp[6])
    centre = np.asarray(cp[0:3])
    size = cp[7]
    e1 = caster_rot @ np.array([1.0, 0, 0])
    e2 = caster_rot @ np.array([0, 1.0, 0])
    # Plane point c + a e1 + b e2 maps to M (c + a e1 + b e2): solve the x and y rows for (a, b).
    a_matrix = np.array([[m[0, :3] @ e1, m[0, :3] @ e2], [m[1, :3] @ e1, m[1, :3] @ e2]])
    c_uv = (m @ np.append(centre, 1.0))[:2]
    texel_world = 2.5 / (n * min(np.linalg.norm(m[0, :3]), np.linalg.norm(m[1, :3])))
    for j in range(n):
        row = []
        for i in range(n):
            uv = np.array([(i + 0.5 - inset) / (n - 2 * inset), (j + 0.5 - inset) / (n - 2 * inset)])
            a, b = np.linalg.solve(a_matrix, uv - c_uv)
            if edge_margin(a, b, size / 2, texel_world):
                row.append("x")
            elif abs(a) < size / 2 and abs(b) < size / 2:
                p = centre + a * e1 + b * e2
                z = (m @ np.append(p, 1.0))[2]
                row.append("%.7f" % z if 0 <= z <= 1 else "x")
            else:
                row.append("1")
        out.append(" ".join(row))
    return out


def blur(lines):
    n, edge, rotated = (int(v) for v in lines[0].split())
    sx, sy = floats(lines[1])
    image = np.where(np.arange(n) < edge, 0.0, 1.0)[None, :].repeat(n, axis=0)

    def sample(u, v):
        x = min(max(int(np.floor(u * n)), 0), n - 1)
        y = min(max(int(np.floor(v * n)), 0), n - 1)
        return image[y, x]

    out = []
    for j in range(n):
        row = []
        for i in range(n):
            u, v = (i + 0.5) / n, (j + 0.5) / n
            k = (i + 2 * j) % 4 if rotated else 0
            total = sample(u, v)
            for tx, ty in BLUR_TABLE:
                o = np.array([tx * sx, ty * sy])
                for _ in range(k):
                    o = np.array([-o[1], o[0]])
                total += sample(u + o[0], v + o[1])
            row.append(str(int(np.floor(total / 9 * 255 + 0.5))))
        out.append(" ".join(row))
    return out


def main():
    command, input_path, output_path = sys.argv[1:4]
    with open(input_path) as f:
        lines = [l for l in f.read().splitlines() if l.strip()]
    result = {"spot": spot, "directional": directional, "blur": blur}[command](lines)
    with open(output_path, "w") as f:
        f.write("\n".join(result) + "\n")


if __name__ == "__main__":
    main()
