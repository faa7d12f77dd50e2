#!/usr/bin/env python3
"""Levels of an author's art for the end-to-end tests, and checks of the frames the player draws of them.

  art_check.py level <name> <folder>   writes <name>.scene and its images and shaders into the folder:
      duck     the COLLADA duck of the model package, lit by a sun, before a grey background
      mips     a checker image of 4-texel squares as a DXT1 texture with its mip chain on two quads, one near
               (tiled large, level 0's checker seen) and one far (tiled small, its small levels seen: grey)
      sky      a cube map of six face images as the skybox; the +z face's quadrants in four colours
      terrain  a terrain data of a 16-bit heightmap, a splat map and a detail map (prints the heights,
               weights and counts the player must give: "height <x> <z> <value>", "splat <x> <z> <layer>
               <weight>", "detail <x> <z> <count>")
  art_check.py check <name> <png>      checks the frame of the level (exit status 1 with the reason)

Every image is written byte by byte here (no image library), PNG, TGA or raw.
"""
import struct
import sys
import zlib

import numpy

BACKGROUND = (0.25, 0.25, 0.3)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, width, height, depth, color_type, rows):
    raw = b"".join(b"\x00" + row for row in rows)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_rgb(path, pixels):
    """pixels: rows from the top, each a list of (r, g, b)."""
    write_png(path, len(pixels[0]), len(pixels), 8, 2, [bytes(c for p in row for c in p) for row in pixels])


def write_rgba(path, pixels):
    write_png(path, len(pixels[0]), len(pixels), 8, 6, [bytes(c for p in row for c in p) for row in pixels])


UNLIT = """Shader "Art/Unlit" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }
}
"""

SKY = """Shader "Art/Sky" {
  Properties { _Tex ("Cube", Cube) = "white" {} }
  SubShader { Pass { ZWrite Off Cull Off Lighting Off SetTexture [_Tex] { combine texture } } }
}
"""

CAMERA = ("gameobject Camera\n  position {position}\n  rotation {rotation}\n  camera fov {fov} near 0.1 far 200 clear {clear} background "
          + " ".join(str(c) for c in BACKGROUND) + " 1\n  script EndToEndScripts.dll RenderAndCapture\n")

# Quadrants of the +z face as seen from inside, top left first; the other faces one colour each.
SKY_QUADRANTS = [(255, 0, 0), (255, 0, 255), (120, 0, 0), (120, 0, 120)]
SKY_FACES = {"+x": (0, 255, 0), "-x": (255, 0, 255), "+y": (0, 0, 255), "-y": (255, 255, 0), "-z": (0, 255, 255)}

TERRAIN_SIDE = 33
SPLAT_SIDE = 16
DETAIL_SIDE = 16


def terrain_height(x, z):
    return (x * 1931 + z * 877 + x * z * 13) % 65536


def level(name, folder):
    if name == "duck":
        text = (CAMERA.format(position="0.15 0.85 -3.2", rotation="0 0 0", fov=40, clear=2) +
                "gameobject Sun\n  rotation 35 -40 0\n  light directional color 1 1 1 1 intensity 0.6\n"
                "gameobject Duck\n  model /usr/share/assimp/models/Collada/duck.dae\n  rotation 0 180 0\n")
    elif name == "mips":
        write_rgb(folder + "/checker.png", [[(255, 255, 255) if (x // 4 + y // 4) % 2 == 0 else (0, 0, 0) for x in range(256)] for y in range(256)])
        open(folder + "/Unlit.shader", "w").write(UNLIT)
        text = (CAMERA.format(position="0 0 0", rotation="0 0 0", fov=60, clear=2) +
                "texture Checker\n  file checker.png\n  format dxt1\n  filter trilinear\n"
                "material Near\n  shader Unlit.shader\n  texture _MainTex Checker 0.05 0.05 0 0\n"
                "material Far\n  shader Unlit.shader\n  texture _MainTex Checker 8 8 0 0\n"
                "gameobject NearQuad\n  position -0.6 0 2\n  scale 1 1 1\n  meshfilter quad\n  meshrenderer Near\n"
                "gameobject FarQuad\n  position 6 0 20\n  scale 4 4 1\n  meshfilter quad\n  meshrenderer Far\n")
    elif name == "sky":
        n = 16
        faces = {}
        for face, color in SKY_FACES.items():
            faces[face] = [[color] * n for _ in range(n)]
        faces["+z"] = [[SKY_QUADRANTS[(0 if y < n // 2 else 2) + (0 if x < n // 2 else 1)] for x in range(n)] for y in range(n)]
        for face, pixels in faces.items():
            write_rgb(folder + "/sky%s.png" % face.replace("+", "p").replace("-", "n"), pixels)
        open(folder + "/Sky.shader", "w").write(SKY)
        text = (CAMERA.format(position="0 0 0", rotation="0 0 0", fov=60, clear=1) +
                "cubemap Sky\n" + "".join("  face %s sky%s.png\n" % (f, f.replace("+", "p").replace("-", "n")) for f in ["+x", "-x", "+y", "-y", "+z", "-z"]) +
                "  format rgba32\n  mipmaps off\n  filter point\n  wrap clamp\n"
                "material SkyMaterial\n  shader Sky.shader\n  texture _Tex Sky\n"
                "rendersettings\n  skybox SkyMaterial\n")
    elif name == "terrain":
        rows = []
        for row in range(TERRAIN_SIDE):
            z = TERRAIN_SIDE - 1 - row  # the top row is the far edge
            rows.append(b"".join(struct.pack(">H", terrain_height(x, z)) for x in range(TERRAIN_SIDE)))
        write_png(folder + "/heights.png", TERRAIN_SIDE, TERRAIN_SIDE, 16, 0, rows)
        splat = [[(0, 0, 0, 0)] * SPLAT_SIDE for _ in range(SPLAT_SIDE)]
        for row in range(SPLAT_SIDE):
            z = SPLAT_SIDE - 1 - row
            for x in range(SPLAT_SIDE):
                a = (x * 16) % 256
                b = 255 - a
                splat[row][x] = (a, b, 0, 0)
        write_rgba(folder + "/splat.png", splat)
        detail = []
        for row in range(DETAIL_SIDE):
            z = DETAIL_SIDE - 1 - row
            detail.append([(v, v, v) for v in [(z * 17) % 256 for x in range(DETAIL_SIDE)]])
        write_rgb(folder + "/detail.png", detail)
        for x, z in [(0, 0), (32, 0), (0, 32), (32, 32), (5, 9), (17, 3), (30, 21), (11, 28)]:
            print("height %d %d %.9g" % (x, z, round(terrain_height(x, z) / 65535.0 * 32766) / 32766.0 * 8.0))
        for x, z in [(0, 0), (3, 5), (15, 15), (9, 2)]:
            a = (x * 16) % 256
            print("splat %d %d 0 %.9g" % (x, z, a / 255.0))
            print("splat %d %d 1 %.9g" % (x, z, (255 - a) / 255.0))
        for x, z in [(0, 0), (4, 7), (12, 15), (8, 1)]:
            print("detail %d %d %d" % (x, z, round(((z * 17) % 256) / 255.0 * 12)))
        text = ("texture Sand\n  size 2 2\n  color 200 180 120 255\n"
                "texture Moss\n  size 2 2\n  color 60 120 40 255\n"
                "texture Blade\n  size 2 2\n  color 100 200 60 255\n"
                "terraindata Hills\n  size 32 8 32\n  heights file heights.png\n"
                "  alphamapresolution 16\n  basemapresolution 16\n  splat Sand\n  splat Moss\n  splatmap splat.png\n"
                "  detailresolution 16 8\n  detailprototype 0.3 0.5 0.3 0.6 0 texture Blade\n  detailmap 0 detail.png most 12\n"
                "gameobject Ground\n  terrain Hills\n"
                "gameobject Probe\n  script EndToEndScripts.dll TerrainSamples\n")
    else:
        raise SystemExit("unknown level " + name)
    open(folder + "/" + name + ".scene", "w").write(text)


def read_png(path):
    """An 8-bit RGB or RGBA PNG (as the player writes them) into an array of rows from the top."""
    data = open(path, "rb").read()
    at = 8
    idat = b""
    width = height = color_type = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if color_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    out = numpy.zeros((height, stride), numpy.int32)
    previous = numpy.zeros(stride, numpy.int32)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = numpy.frombuffer(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)], numpy.uint8).astype(numpy.int32)
        row = numpy.zeros(stride, numpy.int32)
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            row[i] = (line[i] + p) & 255
        out[y] = row
        previous = row
    return out.reshape(height, width, channels)[:, :, :3]


def fail(reason):
    print(reason)
    return 1


def check(name, path):
    image = read_png(path)
    height, width, _ = image.shape
    background = numpy.array([round(c * 255) for c in BACKGROUND])
    if name == "duck":
        covered = numpy.abs(image - background).sum(axis=2) > 24
        share = covered.mean()
        if share < 0.08:
            return fail("the duck covers %.3f of the frame" % share)
        pixels = image[covered]
        r, g, b = pixels[:, 0], pixels[:, 1], pixels[:, 2]
        # Its texture is yellow: red and green well above blue (its material's colour is white).
        yellow = ((r > b + 40) & (g > b + 20)).mean()
        if yellow < 0.7:
            return fail("only %.3f of the duck's pixels are yellow: its texture is not drawn" % yellow)
        brightness = pixels.sum(axis=1)
        spread = numpy.percentile(brightness, 90) - numpy.percentile(brightness, 10)
        if spread < 60:
            return fail("the duck's shading spans %d levels: it is not lit" % spread)
        print("duck: %.3f of the frame, %.3f yellow, shading spread %d" % (share, yellow, spread))
        return 0
    if name == "mips":
        near = image[height // 2 - 60:height // 2 + 60, width // 2 - 250:width // 2 - 130].reshape(-1, 3).mean(axis=1)
        far_x, far_y = int(width * 0.5 + 0.3 * width / 2 * 1.04), height // 2
        far = image[far_y - 4:far_y + 4, far_x - 4:far_x + 4].reshape(-1, 3).mean(axis=1)
        extremes = ((near < 70) | (near > 185)).mean()
        if extremes < 0.6:
            return fail("near, only %.3f of the checker's pixels are black or white (magnified, level 0 shows)" % extremes)
        if abs(far.mean() - 128) > 30 or far.std() > 12:
            return fail("far, the checker reads %.1f +- %.1f: not the grey of its small mip levels" % (far.mean(), far.std()))
        print("mips: near %.3f black or white, far %.1f +- %.1f" % (extremes, far.mean(), far.std()))
        return 0
    if name == "sky":
        def at(fx, fy):
            return image[int(height * fy), int(width * fx)]
        expected = {(0.35, 0.35): SKY_QUADRANTS[0], (0.65, 0.35): SKY_QUADRANTS[1], (0.35, 0.65): SKY_QUADRANTS[2], (0.65, 0.65): SKY_QUADRANTS[3]}
        for (fx, fy), color in expected.items():
            seen = at(fx, fy)
            if numpy.abs(seen - numpy.array(color)).max() > 12:
                return fail("at %.2f %.2f of the frame the sky is %s, its +z face's quadrant %s" % (fx, fy, list(seen), color))
        print("sky: the +z face's four quadrants where they belong")
        return 0
    return fail("unknown check " + name)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "level":
        level(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
