#!/usr/bin/env python3
"""Checks a picture of the forest level (TerrainLevelTests.cpp): its sky, its ground of four painted splat
layers, its grass, and its trees both near the camera (drawn as meshes) and far away (drawn as billboards).

  forest_check.py <png>
  forest_check.py halves <png>

The second form checks the picture of a terrain seen from straight above whose half of larger x a script
painted with its second layer (green moss) over the first (sand): the middle of the left half is sand, of
the right half moss.

Pixels are sorted by colour: the camera's background (the sky), the ground's layers (lit): the sand of the
first (warm), the moss of the second (olive), the rock of the third (dark grey) and the snow of the fourth
(light grey), the grass (bright yellow-green detail quads), and the trees (the dark green of the tree
material, on meshes and in the imposter texture alike). Near means the lower half of the picture, far the
band between the horizon and the middle. The camera looks along the terrain's z axis from the middle of
its near edge, so the left half of the picture is the terrain's half of smaller x and the lower half its
first 17 or so metres: the layers are painted in quarters of that view (sand lower left, moss lower right,
rock upper left, snow upper right, TerrainLevelTests.cpp), and each layer must show in its own quarter
and not in the one beside it. A screen grab is cut to the window first (the screen around it is black).
Prints the shares; exits 1 naming what is missing or misplaced.
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_check import read_png  # noqa: E402

SKY = np.array([0.45, 0.65, 0.9])


def classify(image):
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    sky = np.all(np.abs(image - SKY) <= 3.0 / 255, axis=-1)
    ground = (r > g) & (g > b) & (r - b > 0.12) & ~sky
    grass = (g > 0.5) & (g > r + 0.05) & (g > b + 0.3) & ~sky
    trees = (g < 0.5) & (g > b + 0.05) & (r < 0.45 * g) & ~sky
    return sky, ground, grass, trees


def classify_layers(image):
    """The second, third and fourth splat layers: moss, rock and snow."""
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    sky = np.all(np.abs(image - SKY) <= 3.0 / 255, axis=-1)
    top, bottom = image.max(axis=-1), image.min(axis=-1)
    moss = (g > r + 0.03) & (g > b + 0.08) & (r > 0.55 * g) & (g < 0.55) & ~sky
    grey = (top - bottom < 0.04) & ~sky
    return moss, grey & (top < 0.6), grey & (bottom > 0.7)


def window(image):
    """The part of a screen grab the player's window covers: the bounding box of the pixels that are not black."""
    lit = image.max(axis=-1) > 1.0 / 255
    rows, columns = np.nonzero(lit.any(axis=1))[0], np.nonzero(lit.any(axis=0))[0]
    if rows.size == 0:
        return image
    return image[rows.min():rows.max() + 1, columns.min():columns.max() + 1]


def halves(path):
    image = read_png(path)[..., :3]
    height, width = image.shape[:2]
    rows = slice(height // 5, height - height // 5)
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    sand = (r > g) & (g > b) & (r - b > 0.12)
    moss = (g > r + 0.1) & (g > b + 0.1)
    left = sand[rows, width // 10:width * 4 // 10].mean()
    right = moss[rows, width * 6 // 10:width * 9 // 10].mean()
    wrong = max(moss[rows, width // 10:width * 4 // 10].mean(), sand[rows, width * 6 // 10:width * 9 // 10].mean())
    print("sand on the left %.4f moss on the right %.4f the other layer %.4f" % (left, right, wrong))
    return 0 if left > 0.9 and right > 0.9 and wrong < 0.02 else 1


def main():
    if sys.argv[1] == "halves":
        return halves(sys.argv[2])
    image = window(read_png(sys.argv[1])[..., :3])
    height, width = image.shape[:2]
    sky, ground, grass, trees = classify(image)
    moss, rock, snow = classify_layers(image)
    middle_x = width // 2

    def quarter(mask, lower, left):
        rows = slice(height // 2, height) if lower else slice(0, height // 2)
        columns = slice(0, middle_x) if left else slice(middle_x, width)
        return mask[rows, columns].mean()

    layers = {
        "sand lower left": (quarter(ground, True, True), 0.05),
        "moss lower right": (quarter(moss, True, False), 0.05),
        "rock upper left": (quarter(rock, False, True), 0.004),
        "snow upper right": (quarter(snow, False, False), 0.01),
    }
    # Where another layer's weight is: the quarter beside each one.
    misplaced = {
        "sand lower right": (quarter(ground, True, False), 0.005),
        "moss lower left": (quarter(moss, True, True), 0.02),
        "rock upper right": (quarter(rock, False, False), 0.002),
        "snow upper left": (quarter(snow, False, True), 0.002),
    }
    rows = np.nonzero(sky.any(axis=1))[0]
    horizon = int(rows.max()) + 1 if rows.size else 0
    middle = height // 2
    total = float(image.shape[0] * image.shape[1])
    counts = {
        "sky": sky.sum() / total,
        "ground": ground.sum() / total,
        "grass": grass.sum() / total,
        "near trees": trees[middle:].sum() / total,
        "far trees": trees[min(horizon, middle):middle].sum() / total if horizon < middle else trees[:middle].sum() / total,
    }
    least = {"sky": 0.03, "ground": 0.03, "grass": 0.005, "near trees": 0.003, "far trees": 0.002}
    print(" ".join("%s %.4f" % (name, value) for name, value in counts.items()), "horizon row %d" % horizon)
    print(" ".join("%s %.4f" % (name, value) for name, (value, _) in list(layers.items()) + list(misplaced.items())))
    missing = [name for name, value in counts.items() if value < least[name]]
    missing += [name for name, (value, limit) in layers.items() if value < limit]
    wrong = [name for name, (value, limit) in misplaced.items() if value > limit]
    if missing or wrong:
        print("missing: " + ", ".join(missing) if missing else "", "misplaced: " + ", ".join(wrong) if wrong else "")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
