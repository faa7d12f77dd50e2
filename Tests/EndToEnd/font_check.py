#!/usr/bin/env python3
"""A level of text in three fonts at three sizes, and the checks of its measures and its picture.

  font_check.py level <folder>          writes <folder>/fonts.scene: a font "Sans" of the file DejaVuSans.ttf,
                                        a font "Serif" of the installed family "DejaVu Serif", a GUI text in
                                        each, and the camera with FontSpecimen on it (which also makes a font
                                        of its own with new Font("DejaVu Sans"))
  font_check.py check <log> <png>       each line FontSpecimen drew: its advances and its width (CalcSize) are
                                        the sum of the characters' advance widths the font file's horizontal
                                        metrics give at that size; its ink in the picture starts at the first
                                        glyph's left edge and ends at the last glyph's right edge (from the
                                        glyphs' boxes) within a pixel, and lies within the line's rectangle;
                                        the GUI texts show ink near the bottom of the picture
"""

import math
import os
import re
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "Tools", "SerializedFileWriter", "Fonts"))
import font_metrics  # noqa: E402
import render_check as rc  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
FILES = {"sans": SANS, "serif": SERIF, "script": SANS}
LINE = "Sphinx of black quartz, judge my vow"
INK = 80


def level_text():
    lines = ["gameobject Main Camera", "  camera fov 60 near 0.3 far 100 clear 2 background 0.08 0.08 0.12 1", "  guilayer",
             "  script EndToEndScripts.dll FontSpecimen",
             "font Sans", "  file " + SANS,
             "font Serif", "  system DejaVu Serif", "  size 24",
             "gameobject SansText", "  position 0.02 0.16 0", "  guitext font Sans fontsize 20 text A GUI text in DejaVu Sans",
             "gameobject SerifText", "  position 0.02 0.09 0", "  guitext font Serif text A GUI text in DejaVu Serif"]
    return "\n".join(lines) + "\n"


def line_model(path, size, text):
    """(sum of advances, ink left, ink right) of the line at `size`, relative to the pen's start."""
    font = TTFont(path)
    cmap = font.getBestCmap()
    em = font["head"].unitsPerEm
    advances = [font_metrics.advance(font, ord(ch), size) for ch in text]
    glyf = font["glyf"]
    first, last = glyf[cmap[ord(text[0])]], glyf[cmap[ord(text[-1])]]
    left = math.floor(first.xMin * size / em)
    right = sum(advances[:-1]) + math.ceil(last.xMax * size / em)
    return sum(advances), left, right


def check(log_path, png_path):
    failures = []
    log = open(log_path, errors="replace").read()
    found = re.findall(r"FontSpecimen: (\w+) (\d+) at (\d+) (\d+) calc ([\d.]+) ([\d.]+) advances ([\d.]+)", log)
    if len(found) != 9:
        failures.append("the log has %d measured lines, not 9" % len(found))
    image = np.rint(rc.read_png(png_path)[..., :3] * 255).astype(int)
    ink = image.max(axis=2) > INK
    for name, size, x, y, calc_w, calc_h, advances in found:
        size, x, y = int(size), int(x), int(y)
        total, left, right = line_model(FILES[name], size, LINE)
        what = "%s at %d" % (name, size)
        if float(advances) != total:
            failures.append("%s: the advances add up to %s, the font's own table to %d" % (what, advances, total))
        if abs(float(calc_w) - total) > 0.01:
            failures.append("%s: CalcSize gives the width %s, the font's own table %d" % (what, calc_w, total))
        rows = ink[y:y + 2 * size]
        columns = np.nonzero(rows.any(axis=0))[0]
        if len(columns) == 0:
            failures.append("%s: no ink" % what)
            continue
        ink_left, ink_right = int(columns[0]) - x, int(columns[-1]) + 1 - x
        print("%s: advances %d, ink %d to %d (model %d to %d)" % (what, total, ink_left, ink_right, left, right))
        if abs(ink_left - left) > 1 or abs(ink_right - right) > 1:
            failures.append("%s: the ink runs from %d to %d, the glyphs' boxes from %d to %d" % (what, ink_left, ink_right, left, right))
        # Nothing of the line spills above its rectangle or into the next line's.
        above = ink[max(y - 6, 0):y, x:x + right + 2]
        if above.any():
            failures.append("%s: ink above the line's rectangle" % what)
    bottom = ink[int(image.shape[0] * 0.75):, :]
    if bottom.sum() < 200:
        failures.append("the GUI texts show no ink near the bottom of the picture")
    for f in failures:
        print(f)
    return 1 if failures else 0


def main():
    if sys.argv[1] == "level":
        with open(os.path.join(sys.argv[2], "fonts.scene"), "w") as f:
            f.write(level_text())
        return 0
    if sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3])
    sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
