#!/usr/bin/python3
# Writes stored vertex-data records the way the file format lays them out, independently of the engine:
#   vertex_data_bytes.py current le|be   three vertices with position, colour and UV0 (default layout)
#   vertex_data_bytes.py older le|be     eight vertices, stream 0 mask 0x0B, stored channel mask 0
# Vertex i holds position (i, i + 0.5, -i), colour (10 i, 20 i, 30 i, 255), UV0 (0.25 i, 1 - 0.25 i)
# and normal (0, 0, 1).
import struct
import sys

mode, order = sys.argv[1], sys.argv[2]
e = '<' if order == 'le' else '>'
out = bytearray()


def u32(v):
    out.extend(struct.pack(e + 'I', v))


def pad4():
    while len(out) % 4:
        out.append(0)


if mode == 'current':
    count, mask = 3, 0x0D
    u32(mask)
    u32(count)
    # Channels: (stream, offset, format, dimension); position float x3, colour 1 colour, UV0 float x2.
    channels = [(0, 0, 0, 3), (0, 0, 0, 0), (0, 12, 2, 1), (0, 16, 0, 2), (0, 0, 0, 0), (0, 0, 0, 0)]
    u32(6)
    for c in channels:
        out.extend(bytes(c))
    # Streams: channelMask, offset, stride, dividerOp, frequency.
    u32(4)
    streams = [(mask, 0, 24), (0, 0, 0), (0, 0, 0), (0, 0, 0)]
    for m, o, s in streams:
        out.extend(struct.pack(e + 'IIBBH', m, o, s, 0, 0))
    block = bytearray()
    for i in range(count):
        block.extend(struct.pack(e + 'fff', i, i + 0.5, -i))
        block.extend(bytes([10 * i, 20 * i, 30 * i, 255]))
        block.extend(struct.pack(e + 'ff', 0.25 * i, 1 - 0.25 * i))
    u32(len(block))
    out.extend(block)
    pad4()
elif mode == 'older':
    count = 8
    u32(0)
    u32(count)
    for m, o, s in [(0x0B, 0, 32), (0, 0, 0), (0, 0, 0), (0, 0, 0)]:
        out.extend(struct.pack(e + 'IIII', m, o, s, 0))
    block = bytearray()
    for i in range(count):
        block.extend(struct.pack(e + 'fff', i, i + 0.5, -i))
        block.extend(struct.pack(e + 'fff', 0, 0, 1))
        block.extend(struct.pack(e + 'ff', 0.25 * i, 1 - 0.25 * i))
    u32(len(block))
    out.extend(block)
    pad4()
else:
    sys.exit('unknown mode ' + mode)
sys.stdout.buffer.write(out)
