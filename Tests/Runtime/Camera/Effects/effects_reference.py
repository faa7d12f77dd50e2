#!/usr/bin/python3
"""Reference values of the camera effects tests, computed with numpy apart from the engine's code.

Usage: effects_reference.py <projector|flare> <input file> <output file>

projector: input lines "position xyz", "rotation axis xyz, degrees", "near far fov aspect orthographic size".
  The projector looks along its rotated +z. Output four lines of 16 floats (column-major): the texture
  matrix (world position to projector texture coordinates 0..1 after division by w), the depth matrix
  (x = projector depth / far), the clip matrix (x = (depth - near) / (far - near)) and the frustum matrix
  (projection of world positions, the OpenGL convention, looking down -z after the z flip).
flare: input lines "n fov near far" (an n x n target, the camera at the origin looking along +z),
  "camera-space source position xyz", "element position, size, intensity". Output: the element's
  four corners in window pixels (x y per line, origin bottom left) for an element without rotation or
  zoom, drawn at the source's depth.
"""
import sys

import numpy as np


def rotation(axis, degrees):
    axis = np.asarray(axis, dtype=float)
    n = np.linalg.norm(axis)
    if n == 0:
        return np.eye(3)
    x, y, z = axis / n
    a = np.radians(degrees)
    c, s = np.cos(a), np.sin(a)
    return np.array([
        [c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s],
        [y * x * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s],
        [z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, c + z * z * (1 - c)],
    ])


def perspective(fov, aspect, near, far):
    f = 1.0 / np.tan(np.radians(fov) / 2.0)
    m = np.zeros((4, 4))
    m[0, 0] = f / aspect
    m[1, 1] = f
    m[2, 2] = (far + near) / (near - far)
    m[2, 3] = 2.0 * far * near / (near - far)
    m[3, 2] = -1.0
    return m


def ortho(left, right, bottom, top, near, far):
    m = np.eye(4)
    m[0, 0] = 2.0 / (right - left)
    m[0, 3] = -(right + left) / (right - left)
    m[1, 1] = 2.0 / (top - bottom)
    m[1, 3] = -(top + bottom) / (top - bottom)
    m[2, 2] = -2.0 / (far - near)
    m[2, 3] = -(far + near) / (far - near)
    return m


def column_major(m):
    return " ".join("%.9g" % v for v in m.T.reshape(-1))


def projector(lines):
    position = np.array([float(v) for v in lines[0].split()])
    axis_angle = [float(v) for v in lines[1].split()]
    near, far, fov, aspect, orthographic, size = [float(v) for v in lines[2].split()]
    r = rotation(axis_angle[:3], axis_angle[3])
    # World to projector: the inverse of the rigid pose.
    world_to_projector = np.eye(4)
    world_to_projector[:3, :3] = r.T
    world_to_projector[:3, 3] = -r.T @ position
    if orthographic:
        projection = ortho(-aspect * size, aspect * size, -size, size, near, far)
    else:
        projection = perspective(fov, aspect, near, far)
    flip = np.diag([1.0, 1.0, -1.0, 1.0])
    frustum = projection @ flip @ world_to_projector

    out = []
    # Texture coordinates: clip x/w and y/w in -1..1 mapped to 0..1. Written as a matrix acting before
    # the division: u*w = 0.5 * clip_x + 0.5 * w.
    bias = np.array([[0.5, 0, 0, 0.5], [0, 0.5, 0, 0.5], [0, 0, 1, 0], [0, 0, 0, 1]])
    texture = bias @ frustum
    # The engine keeps z and w as the projection gives them; compare x, y and w rows, and z as given.
    texture[2, :] = frustum[2, :]
    out.append(column_major(texture))
    depth = np.zeros((4, 4))
    depth[0, :] = world_to_projector[2, :] / far
    depth[1, :] = world_to_projector[1, :] / far
    depth[2, :] = world_to_projector[2, :] / far
    depth[3, 3] = 1.0
    out.append(column_major(depth))
    clip = np.zeros((4, 4))
    scale = 1.0 / (far - near)
    clip[0, :] = (world_to_projector[2, :] - near * np.array([0, 0, 0, 1])) * scale
    clip[1, :] = (world_to_projector[1, :] - near * np.array([0, 0, 0, 1])) * scale
    clip[2, :] = (world_to_projector[2, :] - near * np.array([0, 0, 0, 1])) * scale
    clip[3, 3] = 1.0
    out.append(column_major(clip))
    out.append(column_major(frustum))
    return out


def flare(lines):
    n, fov, near, far = [float(v) for v in lines[0].split()]
    p = np.array([float(v) for v in lines[1].split()])
    element_position, size, intensity = [float(v) for v in lines[2].split()]
    half = size * p[2] * 0.01
    centre = p[:2] * (1.0 - element_position)
    corners = [centre + np.array([-half, -half]), centre + np.array([half, -half]), centre + np.array([half, half]),
               centre + np.array([-half, half])]
    projection = perspective(fov, 1.0, near, far)
    out = []
    for c in corners:
        clip = projection @ np.array([c[0], c[1], p[2], 1.0])
        ndc = clip[:2] / clip[3]
        window = (ndc * 0.5 + 0.5) * n
        out.append("%.6f %.6f" % (window[0], window[1]))
    return out


def main():
    command, input_path, output_path = sys.argv[1:4]
    with open(input_path) as f:
        lines = [l.strip() for l in f if l.strip()]
    out = {"projector": projector, "flare": flare}[command](lines)
    with open(output_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
