#!/usr/bin/python3
# Writes the stored form of one fixed mesh as class versions 1, 2, 4 and 5 laid it out, independently
# of the engine (struct for every field):
#   mesh_old_versions.py <version> le|be
# The mesh: "Old", four vertices with position, UV0 and colour, normals and tangents (in the vertex
# arrays from version 4 on, as one tangent-space record per vertex before), triangles stored as one
# strip (0 1 2 3) of one submesh; version 1 instead keeps a level of detail of two parts, one by faces
# (0 1 2), one by the strip. Vertex ranges and bounds of the submesh are stored empty.
import struct
import sys

version = int(sys.argv[1])
e = '<' if sys.argv[2] == 'le' else '>'
out = bytearray()

positions = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0.5)]
uvs = [(0, 0), (1, 0), (0, 1), (1, 1)]
colors = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (10, 20, 30, 40)]
normals = [(0, 0, 1), (0, 0, 1), (0, 0.6, 0.8), (0, -0.6, 0.8)]
tangents = [(1, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
handedness = [1, -1, 1, -1]


def put(fmt, *values):
    out.extend(struct.pack(e + fmt, *values))


def pad4():
    while len(out) % 4:
        out.append(0)


put('i', 3)
out.extend(b'Old')
pad4()
if version == 1:
    # m_LODData: one level of two parts.
    put('i', 1)
    put('i', 2)
    put('i', 1)
    put('HHH', 0, 1, 2)
    put('i', 0)
    put('i', 1)
    put('i', 0)
    put('i', 4)
    put('4H', 0, 1, 2, 3)
    put('i', 2)
else:
    # m_SubMeshes: first byte, index count, topology (1: strip), first vertex, vertex count, bounds.
    put('i', 1)
    put('IIiII', 0, 4, 1, 0, 0)
    put('6f', 0, 0, 0, 0, 0, 0)
    # m_IndexBuffer, then the aligned skin and bind poses (none).
    put('i', 8)
    put('4H', 0, 1, 2, 3)
    pad4()
put('i', 0)
put('i', 0)
put('i', 4)
for p in positions:
    put('3f', *p)
put('i', 4)
for uv in uvs:
    put('2f', *uv)
put('i', 0)
if version >= 4:
    put('i', 4)
    for t, w in zip(tangents, handedness):
        put('4f', *t, w)
    put('i', 4)
    for n in normals:
        put('3f', *n)
put('i', 4)
for c in colors:
    out.extend(bytes(c))
if version <= 2:
    # m_TangentSpace: normal, tangent, handedness.
    put('i', 4)
    for n, t, w in zip(normals, tangents, handedness):
        put('3f3ff', *n, *t, w)
put('6f', 0.5, 0.5, 0.25, 0.5, 0.5, 0.25)
put('i', 0)
sys.stdout.buffer.write(out)
