#!/usr/bin/env python3
"""Image files written byte by byte from pixel lists, without any image library: the writer's decoders
are checked against what these files hold.

  image_fixtures.py <folder>   writes, into the folder:
    rgba.png   5 x 3 RGBA, 8 bits        rgb.bmp  5 x 3, 24 bits, rows bottom first (as BMP keeps them)
    rgba.tga   5 x 3, 32 bits, top first  gray16.png 4 x 3 grey, 16 bits   gray8.png 4 x 3 grey, 8 bits
    height.raw 4 x 3 16-bit little-endian, top row first
    huge.png   a PNG header claiming 20000 x 20000 pixels
  and prints the pixel list: one line "x y r g b a" per pixel of the 5 x 3 images (y 0 is the top row),
  then one line "h x y value" per sample of the 4 x 3 heightmaps (y 0 the top row).
"""
import struct
import sys
import zlib

W, H = 5, 3
PIXELS = [[((x * 50 + y * 7) % 256, (y * 90 + 3) % 256, (x * y * 31 + 11) % 256, 255 - x * 20 - y * 5) for x in range(W)] for y in range(H)]
HW, HH = 4, 3
HEIGHTS = [[(x * 9000 + y * 20011 + 257) % 65536 for x in range(HW)] for y in range(HH)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, color_type, rows):
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    rows = [bytes(c for p in row for c in p) for row in PIXELS]
    open(folder + "/rgba.png", "wb").write(png(W, H, 8, 6, rows))
    # BMP: 24 bits, blue first, rows bottom first, each padded to 4 bytes.
    bmp_rows = []
    for row in reversed(PIXELS):
        data = b"".join(bytes((b, g, r)) for r, g, b, a in row)
        bmp_rows.append(data + b"\x00" * ((4 - len(data) % 4) % 4))
    pixels = b"".join(bmp_rows)
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    open(folder + "/rgb.bmp", "wb").write(header + info + pixels)
    # TGA: uncompressed true colour, 32 bits, origin at the top left (descriptor bit 5), BGRA.
    tga = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 32, 0x28)
    tga += b"".join(bytes((b, g, r, a)) for row in PIXELS for r, g, b, a in row)
    open(folder + "/rgba.tga", "wb").write(tga)
    open(folder + "/gray16.png", "wb").write(png(HW, HH, 16, 0, [b"".join(struct.pack(">H", v) for v in row) for row in HEIGHTS]))
    open(folder + "/gray8.png", "wb").write(png(HW, HH, 8, 0, [bytes(v >> 8 for v in row) for row in HEIGHTS]))
    open(folder + "/height.raw", "wb").write(b"".join(struct.pack("<H", v) for row in HEIGHTS for v in row))
    open(folder + "/huge.png", "wb").write(png(20000, 20000, 8, 6, [])[:33] + chunk(b"IEND", b""))
    for y in range(H):
        for x in range(W):
            print(x, y, *PIXELS[y][x])
    for y in range(HH):
        for x in range(HW):
            print("h", x, y, HEIGHTS[y][x])


if __name__ == "__main__":
    main()
