#!/usr/bin/env python3
"""Checks of single screenshots of the player program.

  frame_check.py resized <png> <width> <height>
      the screenshot is width x height and shows the level's unlit box in its middle, as wide as it is
      tall (the camera's aspect follows the window), over the background everywhere else

  frame_check.py movie <png> <movie> <width> <height> <first> <last>
      the screenshot's top left width x height pixels are one frame of ffmpeg's own decode of the movie
      (RGB, its default conversion), within a tolerance that allows for the other colour conversion and
      chroma upsampling of the video texture: mean difference at most 2 levels, 99.5 % of the samples
      within 24; that frame is between first and last (counted from 0), and clearly closer than the movie's
      first frame when that is not the one expected

  frame_check.py boxes <png> <count>
      the screenshot shows count separate patches of the level's unlit box colour (0: none) over the
      background, and nothing else but their blended edges

The box colour and the background are those of the resize level (WindowResizeTests.cpp).
"""

import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_check import read_png  # noqa: E402

BOX = np.array([0.8, 0.2, 0.4])
BACKGROUND = np.array([0.2, 0.4, 0.6])
TOLERANCE = 2.5 / 255


def is_color(pixels, color):
    return np.all(np.abs(pixels - color) <= TOLERANCE, axis=-1)


def check_resized(path, width, height):
    image = read_png(path)
    failures = []
    if image.shape[:2] != (height, width):
        failures.append("the screenshot is %d x %d, not %d x %d" % (image.shape[1], image.shape[0], width, height))
    else:
        box = is_color(image, BOX)
        background = is_color(image, BACKGROUND)
        if not np.all(box | background):
            y, x = np.argwhere(~(box | background))[0]
            # Edge pixels of the box may blend; count only those away from it.
            near = box[max(0, y - 2):y + 3, max(0, x - 2):x + 3].any()
            if not near:
                failures.append("pixel (%d, %d) is %s, neither the box nor the background" % (x, y, image[y, x] * 255))
        ys, xs = np.nonzero(box)
        if len(xs) == 0:
            failures.append("the box is not drawn")
        else:
            box_width, box_height = xs.max() - xs.min() + 1, ys.max() - ys.min() + 1
            centre = ((xs.max() + xs.min()) / 2.0, (ys.max() + ys.min()) / 2.0)
            if abs(centre[0] - (width - 1) / 2.0) > 1.5 or abs(centre[1] - (height - 1) / 2.0) > 1.5:
                failures.append("the box's centre is at (%g, %g), not the middle of %d x %d" % (centre[0], centre[1], width, height))
            if abs(box_width - box_height) > 2:
                failures.append("the box is %d x %d pixels, not square" % (box_width, box_height))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


def check_boxes(path, count):
    image = read_png(path)
    box = is_color(image, BOX)
    background = is_color(image, BACKGROUND)
    failures = []
    # Columns that hold the box colour, grouped into runs: one run per box standing side by side.
    columns = np.nonzero(box.any(axis=0))[0]
    runs = 0 if len(columns) == 0 else 1 + int(np.count_nonzero(np.diff(columns) > 1))
    if runs != count:
        failures.append("%d boxes are drawn, not %d" % (runs, count))
    other = ~(box | background)
    if float(other.mean()) > 0.02:
        y, x = np.argwhere(other)[0]
        failures.append("%.1f %% of the pixels are neither box nor background, (%d, %d) is %s" %
                        (100 * float(other.mean()), x, y, image[y, x] * 255))
    if float(background.mean()) < 0.3:
        failures.append("the background covers only %.1f %% of the screen" % (100 * float(background.mean())))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


def decoded_frames(movie, width, height):
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1", "-i", movie, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], check=True, stdout=subprocess.PIPE).stdout
    size = width * height * 3
    count = len(raw) // size
    return np.frombuffer(raw[:count * size], np.uint8).reshape(count, height, width, 3).astype(np.int32)


def check_movie(path, movie, width, height, first, last):
    image = read_png(path)
    if image.shape[0] < height or image.shape[1] < width:
        print("FAIL the screenshot is %d x %d, smaller than the movie" % (image.shape[1], image.shape[0]))
        return 1
    shown = np.rint(image[:height, :width] * 255).astype(np.int32)
    frames = decoded_frames(movie, width, height)
    if len(frames) == 0:
        print("FAIL ffmpeg decoded no frame")
        return 1
    errors = [np.abs(shown - frame) for frame in frames]
    means = [float(e.mean()) for e in errors]
    best = int(np.argmin(means))
    within = float((errors[best] <= 24).mean())
    print("closest frame %d of %d: mean difference %.2f, %.1f %% within 24 levels; frame 0: %.2f" %
          (best, len(frames), means[best], within * 100, means[0]))
    failures = []
    if means[best] > 2 or within < 0.995:
        failures.append("the movie's picture is not one of ffmpeg's frames")
    if not first <= best <= last:
        failures.append("the frame shown is %d, not between %d and %d" % (best, first, last))
    if first > 0 and means[0] < means[best] + 4:
        failures.append("the first frame is as close as the one shown: the movie did not advance")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "resized":
        return check_resized(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    if len(sys.argv) == 4 and sys.argv[1] == "boxes":
        return check_boxes(sys.argv[2], int(sys.argv[3]))
    if len(sys.argv) == 8 and sys.argv[1] == "movie":
        return check_movie(sys.argv[2], sys.argv[3], *(int(v) for v in sys.argv[4:8]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
