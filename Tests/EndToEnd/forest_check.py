#!/usr/bin/env python3
"""Checks a picture of the forest level (TerrainLevelTests.cpp): its sky, its ground, its grass, and its
trees both near the camera (drawn as meshes) and far away (drawn as billboards).

  forest_check.py <png>

Pixels are sorted by colour: the camera's background (the sky), the sand of the first splat layer (the
ground, lit), the grass (bright yellow-green detail quads), and the trees (the dark green of the tree
material, on meshes and in the imposter texture alike). Near means the lower half of the picture, far the
band between the horizon and the middle. Prints the counts; exits 1 naming what is missing.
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
    trees = (g < 0.5) & (g > r + 0.08) & (g > b + 0.05) & ~sky
    return sky, ground, grass, trees


def main():
    image = read_png(sys.argv[1])[..., :3]
    height = image.shape[0]
    sky, ground, grass, trees = classify(image)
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
    missing = [name for name, value in counts.items() if value < least[name]]
    if missing:
        print("missing: " + ", ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
