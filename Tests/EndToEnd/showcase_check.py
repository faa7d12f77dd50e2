#!/usr/bin/env python3
"""The windowed sample game's helpers for its end-to-end test.

  showcase_check.py close <window id>
      asks the window to close as a window manager's close button does (a WM_DELETE_WINDOW client
      message), on the X display of $DISPLAY
  showcase_check.py check <early.ppm> <late.ppm> <x> <z>
      checks two frames of the game (binary PPM, 1280 x 800, the late one some seconds after a click on
      the ground at world x 0 z): the crate rests on the ground, the walker has gone from where it stood toward
      the click, the smoke stands in the air above its chimney and the grounds behind the yard show grass
      and a sandy path. Exits 1 with the reasons when a check fails.

The places in the frame come from the level's camera (0 3 -10, turned 10 degrees down, 60 degrees of
vertical view) projecting the level's world points.
"""
import ctypes
import math
import sys

import numpy as np

WIDTH, HEIGHT = 1280, 800
CAMERA = np.array([0.0, 3.0, -10.0])
PITCH = math.radians(10.0)
TAN_HALF_FOV = math.tan(math.radians(30.0))


def project(point):
    d = np.array(point, dtype=float) - CAMERA
    forward = np.array([0.0, -math.sin(PITCH), math.cos(PITCH)])
    up = np.array([0.0, math.cos(PITCH), math.sin(PITCH)])
    depth = d @ forward
    x = d[0] / (depth * TAN_HALF_FOV * WIDTH / HEIGHT)
    y = (d @ up) / (depth * TAN_HALF_FOV)
    return (1.0 + x) * WIDTH / 2.0, (1.0 - y) * HEIGHT / 2.0


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6" and fields[3] == b"255", "8-bit binary PPM expected"
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data[pos + 1:pos + 1 + width * height * 3], dtype=np.uint8).reshape(height, width, 3)
    return pixels.astype(np.int32)


# Below this row the frame shows the ground and what stands on it, no sky (which is blue too).
BELOW_THE_SKY = 480


def walker_mask(image):
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    mask = (b > r + 40) & (b > g + 25) & (b > 60)
    mask[:BELOW_THE_SKY, :] = False
    return mask


def centroid(mask):
    ys, xs = np.nonzero(mask)
    if len(xs) < 30:
        return None
    return float(xs.mean()), float(ys.mean())


def check(early_path, late_path, goal_x, goal_z):
    early, late = read_ppm(early_path), read_ppm(late_path)
    failures = []
    if early.shape != (HEIGHT, WIDTH, 3) or late.shape != (HEIGHT, WIDTH, 3):
        return ["frames of %s and %s, not %d x %d" % (early.shape, late.shape, WIDTH, HEIGHT)]

    # The crate at rest: its box, 1 m from the ground up at (3, 0, 2), brown (red over green over blue).
    (left, bottom), (right, top) = project((2.5, 0.0, 1.5)), project((3.5, 1.0, 1.5))
    r, g, b = late[..., 0], late[..., 1], late[..., 2]
    brown = (r > g + 10) & (g > b + 8) & (r > 30)
    inside = brown[int(top) + 3:int(bottom) - 3, int(left) + 3:int(right) - 3]
    above = brown[int(top) - 60:int(top) - 20, int(left):int(right)]
    print("crate: %.2f of its resting box brown, %.2f of the space above it" % (inside.mean(), above.mean()))
    if inside.mean() < 0.6:
        failures.append("the crate does not rest on the ground (%.2f of its box brown)" % inside.mean())
    if above.mean() > 0.1:
        failures.append("something brown hangs above the resting crate (%.2f)" % above.mean())

    # The walker: blue, gone toward the click; where its body (0.6 m up, at its middle) is seen when it
    # stands at the goal.
    click_x, click_y = project((goal_x, 0.6, goal_z))
    before, after = centroid(walker_mask(early)), centroid(walker_mask(late))
    print("walker: from %s to %s, its body at the goal would be at %d %d" % (before, after, click_x, click_y))
    if before is None or after is None:
        failures.append("the walker is not seen in both frames")
    else:
        start_gap = math.hypot(before[0] - click_x, before[1] - click_y)
        end_gap = math.hypot(after[0] - click_x, after[1] - click_y)
        if end_gap > 0.3 * start_gap or end_gap > 60:
            failures.append("the walker did not go to the click: %.0f px away at first, %.0f px at last" % (start_gap, end_gap))

    # The smoke: grey puffs (about equal channels, brighter than the ground) in the air above the chimney
    # at (-1.5, 0, 1), from 1 m up to 3 m.
    (x0, y_low), (x1, y_high) = project((-2.3, 1.0, 1.0)), project((-0.7, 3.0, 1.0))
    column = late[int(y_high):int(y_low), int(x0):int(x1)]
    spread = column.max(axis=2) - column.min(axis=2)
    grey = (spread < 30) & (column.mean(axis=2) > 110)
    rows_with_smoke = (grey.sum(axis=1) >= 3).mean()
    print("smoke: grey in %.2f of the rows of the column above the chimney" % rows_with_smoke)
    if rows_with_smoke < 0.5:
        failures.append("no smoke column stands above the chimney (%.2f of its rows)" % rows_with_smoke)

    # The grounds: beyond the ground's far edge (z 10) the terrain, both grass and sand of its path.
    (_, y_far) = project((0.0, 0.0, 30.0))
    (_, y_near) = project((0.0, 0.0, 10.5))
    band = late[int(y_far) - 6:int(y_near) + 2, :]
    r, g, b = band[..., 0], band[..., 1], band[..., 2]
    grass = (g > r + 25) & (g > b + 25)
    sand = (r > 150) & (g > 120) & (b < g - 20) & (r > g) & (r - b > 50)
    print("grounds: %.3f grass, %.3f sand in rows %d to %d" % (grass.mean(), sand.mean(), int(y_far) - 6, int(y_near) + 2))
    if grass.mean() < 0.05 or sand.mean() < 0.02:
        failures.append("the grounds do not show both of their layers (grass %.3f, sand %.3f)" % (grass.mean(), sand.mean()))
    return failures


def close(window):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display")
        return 1

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    sent = x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    return 0 if sent else 1


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "close":
        return close(int(sys.argv[2], 0))
    if len(sys.argv) == 6 and sys.argv[1] == "check":
        failures = check(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
        for failure in failures:
            print("FAIL: " + failure)
        return 1 if failures else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
