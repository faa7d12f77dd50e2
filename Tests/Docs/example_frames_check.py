#!/usr/bin/env python3
"""Checks the screenshots of the README's worked example: a box with a checker of yellow and red texels,
lit by a white sun, moving over the camera's blue background, beside a sign and a duck.

  example_frames_check.py <shot.ppm> <shot.ppm> [<shot.ppm> ...]

Every shot shows the box: a few hundred pixels whose red clearly exceeds their blue (the background,
49 77 121, has more blue than red), among them both texel colours, told apart by green over red, which
white light does not change (yellow 200/240, red 40/200). The box is lit: its brightest pixels are far
brighter than the ambient light alone makes them, and in one shot at least its faces, turned differently to
the sun, differ in brightness (the box turns 60 degrees between shots, so two faces equally turned to the
sun in one shot are not in the next). It moved: the centres of the box in two of the shots lie apart.
Brightness is the green of the yellow texels' centres, which stays below white where their red is saturated.
"""

import sys

import numpy as np

MIN_BOX_PIXELS = 400
MIN_TEXEL_PIXELS = 100
# The default ambient light (0.2 grey) alone gives the yellow texels a green of about 0.16 (the faces
# turned away from the sun show it); the sun lifts the faces turned to it to 0.6 and more.
MIN_LIT_GREEN = 0.45
MIN_FACE_SPREAD = 0.12
MIN_MOVE_PIXELS = 30
# The share of the height above which the sign and the duck stand (the box's top is at 0.45).
ABOVE_THE_BOX = 0.38


def read_ppm(path):
    data = open(path, "rb").read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    maximum = int(fields[3])
    if fields[0] != b"P6" or maximum not in (255, 65535):
        raise ValueError("%s: not a binary PPM of 8 or 16 bits" % path)
    width, height = int(fields[1]), int(fields[2])
    kind = np.uint8 if maximum == 255 else np.dtype(">u2")
    pixels = np.frombuffer(data[pos:pos + width * height * 3 * np.dtype(kind).itemsize], dtype=kind)
    return pixels.reshape(height, width, 3).astype(np.float64) / maximum


def check(path, failures):
    image = read_ppm(path)
    r, g, b = image[:, :, 0], image[:, :, 1], image[:, :, 2]
    box = r > b + 0.15
    # The level's sign and duck stand above the box's path: the duck's yellow is no part of the box.
    box[:int(image.shape[0] * ABOVE_THE_BOX), :] = False
    count = int(box.sum())
    if count < MIN_BOX_PIXELS:
        failures.append("%s: %d pixels of the box, fewer than %d" % (path, count, MIN_BOX_PIXELS))
        return None
    ratio = np.where(r > 0, g / np.maximum(r, 1e-6), 0)
    yellow = box & (ratio > 0.65)
    red = box & (ratio < 0.35)
    ys, xs = np.nonzero(box)
    shot = {"centre": np.array([xs.mean(), ys.mean()]), "bright": 0.0, "dim": 0.0}
    if yellow.sum() < MIN_TEXEL_PIXELS or red.sum() < MIN_TEXEL_PIXELS:
        failures.append("%s: not textured: %d yellow and %d red pixels of %d" % (path, yellow.sum(), red.sum(), count))
    else:
        # The texels' centres alone: where the texture blends yellow into red the green varies unlit too.
        pure = box & (ratio > 0.76)
        if pure.sum() >= MIN_TEXEL_PIXELS // 2:
            shot["bright"], shot["dim"] = np.percentile(g[pure], 95), np.percentile(g[pure], 5)
    print("%s: box of %d pixels centred at %.1f %.1f, yellow texels' green %.2f to %.2f"
          % (path, count, xs.mean(), ys.mean(), shot["dim"], shot["bright"]))
    return shot


def main(paths):
    failures = []
    shots = [s for s in (check(path, failures) for path in paths) if s is not None]
    if len(shots) == len(paths) and not failures:
        if max(s["bright"] for s in shots) < MIN_LIT_GREEN:
            failures.append("not lit: the brightest yellow texels have a green of %.2f at most" % max(s["bright"] for s in shots))
        if max(s["bright"] - s["dim"] for s in shots) < MIN_FACE_SPREAD:
            failures.append("in no shot do the faces differ in brightness")
        moved = max(np.linalg.norm(a["centre"] - c["centre"]) for a in shots for c in shots)
        if moved < MIN_MOVE_PIXELS:
            failures.append("the box did not move: its centres lie within %.1f pixels" % moved)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
