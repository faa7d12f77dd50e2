#!/usr/bin/python3
# The stored bytes of a renderer, written with struct from the field list, independently of the engine.
# References are written as a transfer without a file writes them: the instance ID in the m_FileID slot
# and 0 in m_PathID. Arguments: byte order (le or be), then the values: game object instance ID,
# enabled, cast shadows, receive shadows, lightmap index, the four lightmap tiling-offset floats, the
# material instance IDs joined by commas ("-" for none), the subset indices joined by commas ("-" for
# none), the static batch root instance ID, use light probes, the light-probe anchor instance ID.
import struct
import sys

order = '<' if sys.argv[1] == 'le' else '>'
(go, enabled, cast, receive, lightmap, sx, sy, ox, oy, materials, subsets, root, probes, anchor) = sys.argv[2:]


def ids(text):
    return [] if text == '-' else [int(v) for v in text.split(',')]


out = bytearray()
out += struct.pack(order + 'ii', int(go), 0)
out += struct.pack(order + 'BBBB', int(enabled), int(cast), int(receive), int(lightmap))
out += struct.pack(order + 'ffff', float(sx), float(sy), float(ox), float(oy))
out += struct.pack(order + 'i', len(ids(materials)))
for m in ids(materials):
    out += struct.pack(order + 'ii', m, 0)
out += struct.pack(order + 'i', len(ids(subsets)))
for s in ids(subsets):
    out += struct.pack(order + 'I', s)
out += struct.pack(order + 'ii', int(root), 0)
out += struct.pack(order + 'B', int(probes))
while len(out) % 4:
    out += b'\0'
out += struct.pack(order + 'ii', int(anchor), 0)
sys.stdout.buffer.write(bytes(out))
