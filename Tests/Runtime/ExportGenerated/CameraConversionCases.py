#!/usr/bin/env python3
"""Expected results of the camera conversions and rays, computed with numpy from the camera's
definition (OpenGL-style view and projection, screen depth measured along the view direction), for a
perspective and an orthographic camera over a 640 x 480 window. Writes a C++ header of the cases."""
import math
import sys

import numpy as np

WINDOW = (0.0, 0.0, 640.0, 480.0)
POSITION = np.array([1.0, 2.0, -10.0])
ANGLE = math.radians(30.0)  # about y
NEAR, FAR, FOV, SIZE = 0.3, 1000.0, 60.0, 5.0
WORLD = np.array([2.0, 3.0, 5.0])
VIEWPORT = np.array([0.25, 0.75, 7.0])
SCREEN = np.array([100.0, 300.0, 12.0])

LABELS = ["WorldToScreenPoint"] * 3 + ["WorldToViewportPoint"] * 3 + ["ViewportToWorldPoint"] * 3 + \
         ["ViewportToScreenPoint"] * 3 + ["ViewportPointToRay"] * 6 + ["ScreenToWorldPoint"] * 3 + \
         ["ScreenToViewportPoint"] * 3 + ["ScreenPointToRay"] * 6


def camera(orthographic):
    c, s = math.cos(ANGLE), math.sin(ANGLE)
    model = np.identity(4)
    model[:3, :3] = [[c, 0, s], [0, 1, 0], [-s, 0, c]]
    model[:3, 3] = POSITION
    view = np.diag([1.0, 1.0, -1.0, 1.0]) @ np.linalg.inv(model)
    aspect = WINDOW[2] / WINDOW[3]
    if orthographic:
        projection = np.array([[1 / (SIZE * aspect), 0, 0, 0], [0, 1 / SIZE, 0, 0],
                               [0, 0, -2 / (FAR - NEAR), -(FAR + NEAR) / (FAR - NEAR)], [0, 0, 0, 1]])
    else:
        f = 1 / math.tan(math.radians(FOV) / 2)
        projection = np.array([[f / aspect, 0, 0, 0], [0, f, 0, 0],
                               [0, 0, (FAR + NEAR) / (NEAR - FAR), 2 * FAR * NEAR / (NEAR - FAR)], [0, 0, -1, 0]])
    return view, projection, aspect


def conversions(orthographic):
    view, projection, aspect = camera(orthographic)
    x0, y0, w, h = WINDOW

    def world_to_screen(p):
        eye = view @ np.append(p, 1.0)
        clip = projection @ eye
        ndc = clip[:3] / clip[3]
        return np.array([(ndc[0] + 1) / 2 * w + x0, (ndc[1] + 1) / 2 * h + y0, -eye[2]])

    def screen_to_world(s):
        nx, ny, depth = (s[0] - x0) / w * 2 - 1, (s[1] - y0) / h * 2 - 1, s[2]
        if orthographic:
            eye = np.array([nx * SIZE * aspect, ny * SIZE, -depth, 1.0])
        else:
            t = math.tan(math.radians(FOV) / 2)
            eye = np.array([nx * depth * t * aspect, ny * depth * t, -depth, 1.0])
        return (np.linalg.inv(view) @ eye)[:3]

    def screen_to_viewport(s):
        return np.array([(s[0] - x0) / w, (s[1] - y0) / h, s[2]])

    def viewport_to_screen(v):
        return np.array([v[0] * w + x0, v[1] * h + y0, v[2]])

    def screen_ray(s):
        a = screen_to_world([s[0], s[1], NEAR])
        b = screen_to_world([s[0], s[1], NEAR + 1])
        return np.concatenate([a, (b - a) / np.linalg.norm(b - a)])

    screen = world_to_screen(WORLD)
    return np.concatenate([screen, screen_to_viewport(screen), screen_to_world(viewport_to_screen(VIEWPORT)),
                           viewport_to_screen(VIEWPORT), screen_ray(viewport_to_screen(VIEWPORT)), screen_to_world(SCREEN),
                           screen_to_viewport(SCREEN), screen_ray(SCREEN)])


def floats(values):
    return ", ".join("%.6fF" % v for v in values)


def main():
    lines = ["// Made by CameraConversionCases.py; do not edit.", "#pragma once", "",
             "const float kCameraCaseWindow[4] = {%s};" % floats(WINDOW),
             "const float kCameraCasePosition[3] = {%s};" % floats(POSITION),
             "const float kCameraCaseAngle = %.6fF;" % math.degrees(ANGLE),
             "const float kCameraCaseClip[4] = {%s};  // near, far, field of view, orthographic size" % floats([NEAR, FAR, FOV, SIZE]),
             "const float kCameraCaseInputs[9] = {%s};  // world point, viewport point, screen point" %
             floats(np.concatenate([WORLD, VIEWPORT, SCREEN])),
             "const char* const kCameraCaseLabels[%d] = {%s};" % (len(LABELS), ", ".join('"%s"' % l for l in LABELS)),
             "const float kCameraCasePerspective[%d] = {%s};" % (len(LABELS), floats(conversions(False))),
             "const float kCameraCaseOrthographic[%d] = {%s};" % (len(LABELS), floats(conversions(True)))]
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
