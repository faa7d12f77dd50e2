#!/usr/bin/env python3
"""A level of the lit standard shaders and the checks of its screenshot against their lighting formulas.

  shading_check.py level <folder> <path>        writes shading.scene and its normal map image: a Specular
                                                ball, two Bumped Diffuse tiles (their normal map compressed
                                                and as it is), a Transparent/Cutout/Diffuse tile of
                                                holes and a Transparent/VertexLit tile under the sun,
                                                drawn by a camera of rendering path <path> (0 vertex-lit,
                                                1 forward, 2 deferred lighting)
  shading_check.py check <png> <path>           the screenshot against the formulas
  shading_check.py close <png> <png> <levels>   two screenshots differ by at most <levels> / 255 in every
                                                channel of the pixels the checks sample

On the forward and deferred paths the ball is expected as albedo x (ambient + 2 x light x n.l) + 2 x light x
_SpecColor x (n.h)^(128 x _Shininess), n the sphere's normal where the pixel's ray meets it and h halfway
between the sun and the camera: its pixels, its brightest pixel's place and brightness. Each of the tiles'
eight cells of the normal map is expected as albedo x (ambient + 2 x light x n.l) with n the cell's normal
turned from the tile's tangent frame (u along +x, v along +y, the normal towards the camera). The cutout
tile's checker shows the background through its transparent texels and the lit colour on the others. On
the vertex-lit path the tiles are lit per vertex by the fixed-function formula (the ambient halved, the
texture stage doubling), the normal map unused, and the cutout's holes still show the background. The
Transparent/VertexLit tile is that fixed-function colour blended by its alpha over the background on
every path.
"""

import math
import os
import struct
import sys
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_check as rc  # noqa: E402

CAMERA = np.array([0.0, 0.0, -6.0])
FOV = 60.0
BACKGROUND = (0.1, 0.12, 0.16)
AMBIENT = 0.15
SUN_PITCH, SUN_YAW = 35.0, 30.0
SUN_INTENSITY = 0.45

BALL_CENTER, BALL_RADIUS = np.array([-2.4, 0.0, 0.0]), 1.2
BALL_ALBEDO = (0.55, 0.35, 0.25)
BALL_SPEC = (0.9, 0.8, 0.7)
BALL_SHININESS = 0.12

TILE_SIZE = 2.0
TILE_ALBEDO = (0.6, 0.6, 0.6)
TILES = {"Compressed": np.array([0.6, 1.1, 0.0]), "Plain": np.array([0.6, -1.1, 0.0])}
# The normal map: 4 columns along u turned about v, 2 rows along v turned about u (degrees).
COLUMN_ANGLES = (-45.0, -15.0, 15.0, 45.0)
ROW_ANGLES = (0.0, 30.0)
MAP_WIDTH, MAP_HEIGHT = 64, 32

GLASS_CENTER, GLASS_SIZE = np.array([-2.4, 2.6, 0.0]), 1.2
GLASS_COLOR = (0.9, 0.7, 0.3, 0.5)

CUTOUT_CENTER, CUTOUT_SIZE = np.array([3.25, 0.0, 0.0]), 2.2
CUTOUT_TEXELS = 4
CUTOUT_COLOR = (90, 200, 120)


def to_sun():
    p, y = math.radians(SUN_PITCH), math.radians(SUN_YAW)
    return -np.array([math.sin(y) * math.cos(p), -math.sin(p), math.cos(y) * math.cos(p)])


def cell_normal(column, row):
    a, b = math.radians(COLUMN_ANGLES[column]), math.radians(ROW_ANGLES[row])
    n = np.array([math.sin(a) * math.cos(b), math.sin(b), math.cos(a) * math.cos(b)])
    return n / np.linalg.norm(n)


# ---- The level


def png_bytes(width, height, rows):
    """An 8-bit RGB PNG of rows (top first) of (r, g, b) bytes."""
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def normal_map_rows():
    rows = []
    for y in range(MAP_HEIGHT):
        row = MAP_HEIGHT - 1 - y  # image rows run from the top, v from the bottom
        cells = []
        for x in range(MAP_WIDTH):
            n = cell_normal(x * 4 // MAP_WIDTH, row * 2 // MAP_HEIGHT)
            cells.append(tuple(int(round((c * 0.5 + 0.5) * 255)) for c in n))
        rows.append(cells)
    return rows


def level_text(path):
    lines = ["gameobject Main Camera", "  position %g %g %g" % tuple(CAMERA),
             "  camera fov %g near 0.3 far 100 clear 2 background %g %g %g 1 path %d" % ((FOV,) + BACKGROUND + (path,)),
             "  script EndToEndScripts.dll CaptureFrame",
             "gameobject Sun", "  rotation %g %g 0" % (SUN_PITCH, SUN_YAW),
             "  light directional color 1 1 1 1 intensity %g" % SUN_INTENSITY,
             "rendersettings", "  ambient %g %g %g 1" % (AMBIENT, AMBIENT, AMBIENT),
             "gameobject Ball", "  position %g %g %g" % tuple(BALL_CENTER), "  scale %g %g %g" % ((2 * BALL_RADIUS,) * 3),
             "  meshfilter sphere", "  meshrenderer Shiny"]
    for name, center in TILES.items():
        lines += ["gameobject Tile" + name, "  position %g %g %g" % tuple(center), "  scale %g %g 1" % (TILE_SIZE, TILE_SIZE),
                  "  meshfilter quad", "  meshrenderer Bumped" + name]
    lines += ["gameobject Holes", "  position %g %g %g" % tuple(CUTOUT_CENTER), "  scale %g %g 1" % (CUTOUT_SIZE, CUTOUT_SIZE),
              "  meshfilter quad", "  meshrenderer Holes",
              "texture White", "  size 1 1", "  color 255 255 255 255",
              "texture StripesCompressed", "  file stripes.png", "  normalmap",
              "texture StripesPlain", "  file stripes.png", "  normalmap", "  format rgba32",
              "texture Checker", "  size %d %d" % (CUTOUT_TEXELS, CUTOUT_TEXELS), "  color %d %d %d 255" % CUTOUT_COLOR, "  checker 0 0 0 0",
              "material Shiny", "  shader standard Specular", "  color _Color %g %g %g 1" % BALL_ALBEDO,
              "  color _SpecColor %g %g %g 1" % BALL_SPEC, "  float _Shininess %g" % BALL_SHININESS, "  texture _MainTex White"]
    for name in TILES:
        lines += ["material Bumped" + name, "  shader standard Bumped Diffuse", "  color _Color %g %g %g 1" % TILE_ALBEDO,
                  "  texture _MainTex White", "  texture _BumpMap Stripes" + name]
    lines += ["material Holes", "  shader standard Transparent/Cutout/Diffuse", "  color _Color 1 1 1 1", "  texture _MainTex Checker",
              "  float _Cutoff 0.5"]
    lines += ["gameobject Glass", "  position %g %g %g" % tuple(GLASS_CENTER), "  scale %g %g 1" % (GLASS_SIZE, GLASS_SIZE),
              "  meshfilter quad", "  meshrenderer Glass",
              "material Glass", "  shader standard Transparent/VertexLit", "  color _Color %g %g %g %g" % GLASS_COLOR,
              "  color _SpecColor 0 0 0 0", "  texture _MainTex White"]
    return "\n".join(lines) + "\n"


def write_level(folder, path):
    with open(os.path.join(folder, "stripes.png"), "wb") as f:
        f.write(png_bytes(MAP_WIDTH, MAP_HEIGHT, normal_map_rows()))
    with open(os.path.join(folder, "shading.scene"), "w") as f:
        f.write(level_text(path))


# ---- The formulas


def rays(width, height):
    """Unit rays of every pixel (rows from the top) from the camera, which looks along +z."""
    t = math.tan(math.radians(FOV) / 2)
    xs = ((np.arange(width) + 0.5) / width * 2 - 1) * t * width / height
    ys = (1 - (np.arange(height) + 0.5) / height * 2) * t
    d = np.stack(np.broadcast_arrays(xs[None, :], ys[:, None], np.ones((height, width))), axis=-1)
    return d / np.linalg.norm(d, axis=-1, keepdims=True)


def pixel_of(point, width, height):
    d = np.asarray(point, dtype=float) - CAMERA
    t = math.tan(math.radians(FOV) / 2)
    x = d[0] / d[2] / (t * width / height)
    y = d[1] / d[2] / t
    return int((x * 0.5 + 0.5) * width), int((0.5 - y * 0.5) * height)


def diffuse(albedo, n_dot_l):
    return np.array([a * (AMBIENT + 2 * SUN_INTENSITY * max(0.0, n_dot_l)) for a in albedo])


def vertex_lit(color, n_dot_l):
    primary = [min(1.0, AMBIENT * 0.5 + SUN_INTENSITY * max(0.0, n_dot_l))] * 3
    return np.array([min(1.0, 2.0 * c * p) for c, p in zip(color, primary)])


def ball_model(width, height):
    """(mask of pixels well inside the ball, expected colours, the view's n.v) over the image."""
    d = rays(width, height)
    oc = CAMERA - BALL_CENTER
    b = d @ oc
    disc = b * b - (oc @ oc - BALL_RADIUS ** 2)
    hit = disc > 0
    t = -b - np.sqrt(np.where(hit, disc, 0.0))
    points = CAMERA + d * t[..., None]
    n = (points - BALL_CENTER) / BALL_RADIUS
    to_eye = -d
    l = to_sun()
    h = l + to_eye
    h /= np.linalg.norm(h, axis=-1, keepdims=True)
    n_dot_l = np.clip(n @ l, 0.0, None)
    highlight = np.clip(np.sum(n * h, axis=-1), 0.0, None) ** (128.0 * BALL_SHININESS)
    expected = np.zeros((height, width, 3))
    for c in range(3):
        expected[..., c] = BALL_ALBEDO[c] * (AMBIENT + 2 * SUN_INTENSITY * n_dot_l) + 2 * SUN_INTENSITY * BALL_SPEC[c] * highlight
    facing = np.sum(n * to_eye, axis=-1)
    return hit & (facing > 0.35), np.clip(expected, 0.0, 1.0)


def tile_samples(width, height, path):
    """(name, pixel, expected) at the centre of each cell of both tiles."""
    out = []
    l = to_sun()
    for name, center in TILES.items():
        for column in range(4):
            for row in range(2):
                u, v = (column + 0.5) / 4, (row + 0.5) / 2
                point = center + np.array([(u - 0.5) * TILE_SIZE, (v - 0.5) * TILE_SIZE, 0.0])
                t = cell_normal(column, row)
                n = t[0] * np.array([1.0, 0.0, 0.0]) + t[1] * np.array([0.0, 1.0, 0.0]) + t[2] * np.array([0.0, 0.0, -1.0])
                if path == 0:
                    expected = vertex_lit(TILE_ALBEDO, float(np.array([0.0, 0.0, -1.0]) @ l))
                else:
                    expected = diffuse(TILE_ALBEDO, float(n @ l))
                out.append(("tile %s cell %d,%d" % (name, column, row), pixel_of(point, width, height), expected))
    return out


def glass_samples(width, height):
    """The Transparent/VertexLit tile, lit per vertex on every path and blended by its alpha over the
    background."""
    n_dot_l = float(np.array([0.0, 0.0, -1.0]) @ to_sun())
    alpha = GLASS_COLOR[3]
    lit = vertex_lit(GLASS_COLOR[:3], n_dot_l)
    expected = alpha * lit + (1 - alpha) * np.array(BACKGROUND)
    return [("glass at %g,%g" % (u, v), pixel_of(GLASS_CENTER + np.array([u, v, 0.0]) * GLASS_SIZE, width, height), expected)
            for u in (-0.3, 0.0, 0.3) for v in (-0.3, 0.3)]


def cutout_samples(width, height, path):
    out = []
    n_dot_l = float(np.array([0.0, 0.0, -1.0]) @ to_sun())
    color = [c / 255.0 for c in CUTOUT_COLOR]
    lit = vertex_lit(color, n_dot_l) if path == 0 else diffuse(color, n_dot_l)
    for x in range(CUTOUT_TEXELS):
        for y in range(CUTOUT_TEXELS):
            point = CUTOUT_CENTER + np.array([((x + 0.5) / CUTOUT_TEXELS - 0.5) * CUTOUT_SIZE, ((y + 0.5) / CUTOUT_TEXELS - 0.5) * CUTOUT_SIZE, 0.0])
            hole = (x + y) % 2 == 1
            out.append(("cutout texel %d,%d (%s)" % (x, y, "hole" if hole else "solid"), pixel_of(point, width, height),
                        np.array(BACKGROUND) if hole else lit))
    return out


# ---- The checks


def patch(image, pixel, radius=2):
    x, y = pixel
    return image[y - radius:y + radius + 1, x - radius:x + radius + 1].reshape(-1, 3)


def check_samples(image, samples, tolerance, radius=2):
    failures = []
    for name, pixel, expected in samples:
        seen = patch(image, pixel, radius)
        error = np.abs(seen - expected).max()
        if error > tolerance:
            failures.append("%s at %s: %s, expected %s" % (name, pixel, np.round(seen.mean(axis=0) * 255), np.round(expected * 255)))
    return failures


def check(png, path):
    image = rc.read_png(png)
    height, width = image.shape[:2]
    failures = check_samples(image, tile_samples(width, height, path), 3.5 / 255)
    failures += check_samples(image, glass_samples(width, height), 3.5 / 255)
    # The checker's texels blend into their transparent neighbours away from their centres.
    failures += check_samples(image, cutout_samples(width, height, path), 3.5 / 255, radius=0)
    if path != 0:
        inside, expected = ball_model(width, height)
        errors = np.abs(image - expected).max(axis=-1)[inside]
        if inside.sum() < 5000:
            failures.append("the ball covers %d pixels well inside it" % inside.sum())
        elif np.mean(errors <= 6 / 255) < 0.95 or errors.max() > 16 / 255:
            failures.append("the ball: %.1f%% of its pixels within 6 levels, the worst %.0f levels off" %
                            (100 * np.mean(errors <= 6 / 255), errors.max() * 255))
        brightness = np.where(inside, image.sum(axis=-1), -1.0)
        model_brightness = np.where(inside, expected.sum(axis=-1), -1.0)
        seen = np.unravel_index(np.argmax(brightness), brightness.shape)
        predicted = np.unravel_index(np.argmax(model_brightness), model_brightness.shape)
        if math.hypot(seen[0] - predicted[0], seen[1] - predicted[1]) > 3.0:
            failures.append("the highlight is brightest at %s, Blinn-Phong puts it at %s" % (seen[::-1], predicted[::-1]))
        if abs(brightness[seen] - model_brightness[predicted]) > 3 * 6 / 255:
            failures.append("the highlight's peak is %.3f, Blinn-Phong's %.3f" % (brightness[seen], model_brightness[predicted]))
    for failure in failures:
        print(failure)
    print("%d failures" % len(failures))
    return 1 if failures else 0


def check_close(first, second, levels):
    a, b = rc.read_png(first), rc.read_png(second)
    if a.shape != b.shape:
        print("the screenshots differ in size: %s and %s" % (a.shape, b.shape))
        return 1
    height, width = a.shape[:2]
    inside, _ = ball_model(width, height)
    pixels = [pixel for _, pixel, _ in tile_samples(width, height, 1) + cutout_samples(width, height, 1)]
    samples = max(np.abs(patch(a, p, 0) - patch(b, p, 0)).max() for p in pixels)
    ball = np.abs(a - b).max(axis=-1)[inside].max()
    worst = max(samples, ball)
    print("the screenshots differ by at most %.0f levels on the tiles and %.0f on the ball" % (samples * 255, ball * 255))
    return 0 if worst <= levels / 255 + 1e-6 else 1


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "level":
        write_level(args[1], int(args[2]))
        return 0
    if len(args) == 3 and args[0] == "check":
        return check(args[1], int(args[2]))
    if len(args) == 4 and args[0] == "close":
        return check_close(args[1], args[2], float(args[3]))
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
