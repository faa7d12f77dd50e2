#!/usr/bin/python3
# The stored bytes of the older particle components after their base's fields, written with struct from
# the field lists, independently of the engine. Alignment to 4 bytes counts from the end of the base
# (itself a multiple of 4). Animator colour keys are one 32-bit word holding r, g, b, a in memory order,
# which a byte-swapped file stores reversed. Arguments: le or be, then one of
#   emitter <enabled> <emit> <6 floats: sizes, energies, emissions> <world x,y,z> <local x,y,z> <rnd x,y,z>
#           <velocity scale> <tangent x,y,z> <angular> <rnd angular> <rndRotation> <world space> <one shot>
#           [ellipsoid <x,y,z> <min range> | mesh <interpolate> <systematic> <min normal> <max normal>]
#   animator <animate colour> <r,g,b,a> x 5 <world axis> <local axis> <grow> <rnd force> <force> <damping>
#            <stop> <autodestruct>
#   collider <bounce> <energy loss> <layers> <send message> <min kill velocity>
#   renderer <camera velocity scale> <mode> <length> <velocity scale> <max size> <x tile> <y tile> <cycles>
import struct
import sys

order = '<' if sys.argv[1] == 'le' else '>'
kind = sys.argv[2]
values = sys.argv[3:]
out = bytearray()


def align():
    while len(out) % 4:
        out.append(0)


def floats(*texts):
    for t in texts:
        out.extend(struct.pack(order + 'f', float(t)))


def vector(text):
    floats(*text.split(','))


def flag(text):
    out.append(int(text))


if kind == 'emitter':
    flag(values[0]); flag(values[1]); align()
    floats(*values[2:8])
    vector(values[8]); vector(values[9]); vector(values[10])
    floats(values[11]); vector(values[12]); floats(values[13], values[14])
    flag(values[15]); flag(values[16]); flag(values[17])
    rest = values[18:]
    if rest and rest[0] == 'ellipsoid':
        align(); vector(rest[1]); floats(rest[2])
    elif rest and rest[0] == 'mesh':
        flag(rest[1]); flag(rest[2]); align(); floats(rest[3], rest[4])
elif kind == 'animator':
    flag(values[0]); align()
    for key in values[1:6]:
        rgba = bytes(int(v) for v in key.split(','))
        out.extend(rgba if order == '<' else rgba[::-1])
    vector(values[6]); vector(values[7]); floats(values[8]); vector(values[9]); vector(values[10]); floats(values[11])
    flag(values[12]); flag(values[13])
elif kind == 'collider':
    floats(values[0], values[1]); out.extend(struct.pack(order + 'I', int(values[2])))
    flag(values[3]); align(); floats(values[4])
elif kind == 'renderer':
    floats(values[0]); out.extend(struct.pack(order + 'i', int(values[1]))); floats(*values[2:5])
    out.extend(struct.pack(order + '2i', int(values[5]), int(values[6]))); floats(values[7])
sys.stdout.buffer.write(bytes(out))
