#!/usr/bin/env python3
"""Writes the stored bytes of an input manager (its axes, keys as names), little-endian, to stdout.

variant "defaults": the 15 default axes; "custom": two axes, one naming a key the key table lacks."""
import struct
import sys


def string(text):
    data = text.encode("utf-8")
    return struct.pack("<i", len(data)) + data + b"\0" * ((4 - len(data) % 4) % 4)


def axis(name, negative="", positive="", alt_negative="", alt_positive="", gravity=0.0, dead=0.001,
         sensitivity=0.1, snap=0, invert=0, kind=0, index=0, joystick=0, descriptive="", descriptive_negative=""):
    out = string(name) + string(descriptive) + string(descriptive_negative)
    out += string(negative) + string(positive) + string(alt_negative) + string(alt_positive)
    out += struct.pack("<fff", gravity, dead, sensitivity)
    out += bytes([snap, invert]) + b"\0\0"
    out += struct.pack("<iii", kind, index, joystick)
    return out


def defaults():
    axes = [
        axis("Horizontal", "left", "right", "a", "d", 3, 0.001, 3, 1),
        axis("Vertical", "down", "up", "s", "w", 3, 0.001, 3, 1),
        axis("Fire1", "", "left ctrl", "", "mouse 0", 1000, 0.001, 1000),
        axis("Fire2", "", "left alt", "", "mouse 1", 1000, 0.001, 1000),
        axis("Fire3", "", "left cmd", "", "mouse 2", 1000, 0.001, 1000),
        axis("Jump", "", "space", "", "", 1000, 0.001, 1000),
        axis("Mouse X", gravity=0, dead=0, sensitivity=0.1, kind=1, index=0),
        axis("Mouse Y", gravity=0, dead=0, sensitivity=0.1, kind=1, index=1),
        axis("Mouse ScrollWheel", gravity=0, dead=0, sensitivity=0.1, kind=1, index=2),
        axis("Horizontal", gravity=0, dead=0.19, sensitivity=1, kind=2, index=0),
        axis("Vertical", gravity=0, dead=0.19, sensitivity=1, invert=1, kind=2, index=1),
        axis("Fire1", "", "joystick button 0", "", "", 1000, 0.001, 1000),
        axis("Fire2", "", "joystick button 1", "", "", 1000, 0.001, 1000),
        axis("Fire3", "", "joystick button 2", "", "", 1000, 0.001, 1000),
        axis("Jump", "", "joystick button 3", "", "", 1000, 0.001, 1000),
    ]
    return axes


def custom():
    return [
        axis("Steer", "[4]", "joystick 2 button 7", "no such key", "world 3", 2.5, 0.25, 4, 1, 0, 0, 0, 0,
             "Right", "Left"),
        axis("Throttle", gravity=0, dead=0.1, sensitivity=2, invert=1, kind=2, index=5, joystick=11),
    ]


def main():
    axes = defaults() if sys.argv[1] == "defaults" else custom()
    sys.stdout.buffer.write(struct.pack("<i", len(axes)) + b"".join(axes))


main()
