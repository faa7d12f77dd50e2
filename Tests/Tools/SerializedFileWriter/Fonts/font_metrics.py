#!/usr/bin/python3
"""A font file's metrics from its own tables (fontTools), as the tests model dynamic fonts.

    font_metrics.py metrics <file> <size>
        "<ascent> <line spacing>": the horizontal header's ascender, and ascender - descender + line gap,
        in pixels at <size> pixels to the em
    font_metrics.py advances <file> <size> <text>
        one line per character: "<code> <advance>", the character's advance width from the horizontal
        metrics, in whole pixels at <size> (rounded as 26.6 fixed point, then to the nearest pixel)
"""
import math
import sys

from fontTools.ttLib import TTFont


def metrics(path, size):
    font = TTFont(path)
    em = font["head"].unitsPerEm
    hhea = font["hhea"]
    print("%.6f %.6f" % (hhea.ascent * size / em, (hhea.ascent - hhea.descent + hhea.lineGap) * size / em))


def advance(font, code, size):
    em = font["head"].unitsPerEm
    glyph = font.getBestCmap()[code]
    width = font["hmtx"][glyph][0]
    fixed = math.floor(width * size * 64 / em + 0.5)
    return math.floor(fixed / 64 + 0.5)


def advances(path, size, text):
    font = TTFont(path)
    for ch in text:
        print("%d %d" % (ord(ch), advance(font, ord(ch), size)))


if __name__ == "__main__":
    if sys.argv[1] == "metrics":
        metrics(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "advances":
        advances(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        sys.exit("unknown command " + sys.argv[1])
