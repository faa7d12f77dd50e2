#!/usr/bin/python3
# The stored bytes of a skinned mesh renderer, written with struct from the field list, independently of
# the engine. References are written as a transfer without a file writes them: the instance ID in the
# m_FileID slot and 0 in m_PathID. Arguments: byte order (le or be), the game object's instance ID, the
# material instance IDs joined by commas, quality, update when off-screen, the mesh's instance ID, the
# bone instance IDs joined by commas ("-" for none), the root bone's instance ID, the six floats of the
# stored bounds (centre, then extent), and the dirty flag. The renderer part holds the defaults of a
# renderer added from code: enabled, casting and receiving shadows, no lightmap (255), tiling (1, 1, 0, 0),
# no subsets, no static batch root, no light probes, no anchor.
import struct
import sys

order = '<' if sys.argv[1] == 'le' else '>'
go, materials, quality, offscreen, mesh, bones, root = sys.argv[2:9]
bounds = [float(v) for v in sys.argv[9:15]]
dirty = int(sys.argv[15])


def ids(text):
    return [] if text == '-' else [int(v) for v in text.split(',')]


def pptr(instance_id):
    return struct.pack(order + 'ii', instance_id, 0)


def align(out):
    while len(out) % 4:
        out += b'\0'


out = bytearray()
out += pptr(int(go))
out += struct.pack(order + 'BBBB', 1, 1, 1, 255)
out += struct.pack(order + 'ffff', 1, 1, 0, 0)
out += struct.pack(order + 'i', len(ids(materials)))
for m in ids(materials):
    out += pptr(m)
out += struct.pack(order + 'i', 0)
out += pptr(0)
out += struct.pack(order + 'B', 0)
align(out)
out += pptr(0)
# The skinned renderer's own fields.
out += struct.pack(order + 'i', int(quality))
out += struct.pack(order + 'B', int(offscreen))
align(out)
out += pptr(int(mesh))
out += struct.pack(order + 'i', len(ids(bones)))
for b in ids(bones):
    out += pptr(b)
out += pptr(int(root))
out += struct.pack(order + '6f', *bounds)
out += struct.pack(order + 'B', dirty)
align(out)
sys.stdout.buffer.write(bytes(out))
