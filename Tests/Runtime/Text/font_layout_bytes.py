#!/usr/bin/python3
# Writes the stored form of one fixed font the way the file format lays it out, independently of the
# engine:
#   font_layout_bytes.py v4 le|be [font size] [dynamic|dynamic-empty]   class version 4
#       (every scalar 4 bytes; "dynamic" stores the two glyphs anyway, "dynamic-empty" stores none)
#   font_layout_bytes.py v3grid <texture id>              version 3 grid font, little-endian
# The v4 font: "Test", ASCII start 32, kerning 1.25, line spacing 18, spacing 1, padding 2, upper case
# (-2 with "dynamic"), material 1234, two glyphs, texture 5678, two kerning pairs in their sorted order,
# pixel scale 0.05, five bytes of font data, the given font size (default 12), ascent 10.5, default
# style 3, names "Sans" and "Serif Bold", fallbacks 42 and 44, rendering mode 2. References are written
# as (instance ID, 0), as a transfer without a serialized file does.
import struct
import sys

out = bytearray()
order = '<'


def put(fmt, *values):
    out.extend(struct.pack(order + fmt, *values))


def pad4():
    while len(out) % 4:
        out.append(0)


def string(s):
    data = s.encode()
    put('i', len(data))
    out.extend(data)
    pad4()


def pptr(instance_id):
    put('ii', instance_id, 0)


def v4(font_size, dynamic, glyphs_stored):
    string('Test')
    put('i', 32)
    put('f', 1.25)
    put('f', 18.0)
    put('ii', 1, 2)
    put('i', -2 if dynamic else 1)
    pptr(1234)
    glyphs = [(33, (0.5, 0.25, 0.125, 0.0625), (1.0, -2.0, 8.0, -10.0), 9.5, True),
              (300, (0.0, 0.75, 0.25, 0.125), (0.0, 0.0, 4.0, -4.0), 3.0, False)]
    if not glyphs_stored:
        glyphs = []
    put('i', len(glyphs))
    for index, uv, vert, width, flipped in glyphs:
        put('I', index)
        put('4f', *uv)
        put('4f', *vert)
        put('f', width)
        put('B', 1 if flipped else 0)
        pad4()
    pptr(5678)
    # Sorted by the low bytes read as signed bytes: 0xE9 (-23) before 'A' (65).
    kerning = [((0x00E9, ord('a')), 0.5), ((ord('A'), ord('V')), -1.5)]
    put('i', len(kerning))
    for (left, right), value in kerning:
        put('HH', left, right)
        put('f', value)
    put('f', 0.05)
    pad4()
    data = b'\x00\x01\x02\x03\x04'
    put('i', len(data))
    out.extend(data)
    pad4()
    put('f', font_size)
    put('f', 10.5)
    put('I', 3)
    names = ['Sans', 'Serif Bold']
    put('i', len(names))
    for name in names:
        string(name)
    fallbacks = [42, 44]
    put('i', len(fallbacks))
    for f in fallbacks:
        pptr(f)
    pad4()
    put('i', 2)


def v3grid(texture_id):
    string('Grid')
    put('i', 32)
    put('f', 1.0)
    put('f', 0.5)
    put('ii', 1, 0)
    put('i', 0)
    pptr(0)
    put('i', 0)  # no glyphs of its own
    pptr(texture_id)
    put('i', 0)  # no kerning pairs
    put('f', 0.25)
    put('B', 1)  # m_GridFont
    pad4()
    put('ii', 4, 2)  # m_FontCountX, m_FontCountY
    per_character = [(33, 0.5), (34, 0.75), (33, 0.25)]
    put('i', len(per_character))
    for character, kerning in per_character:
        put('i', character)
        put('f', kerning)


mode = sys.argv[1]
if mode == 'v4':
    order = '<' if sys.argv[2] == 'le' else '>'
    size = float(sys.argv[3]) if len(sys.argv) > 3 else 12.0
    variant = sys.argv[4] if len(sys.argv) > 4 else ''
    v4(size, variant.startswith('dynamic'), variant != 'dynamic-empty')
elif mode == 'v3grid':
    v3grid(int(sys.argv[2]))
else:
    sys.exit('unknown mode ' + mode)
sys.stdout.buffer.write(bytes(out))
