#!/usr/bin/python3
# The stored bytes a line or trail renderer adds after the renderer's own fields, written with struct
# from the field list, independently of the engine. Colours are four bytes r, g, b, a in either byte
# order; every other value follows the byte order. Arguments: le or be, then
#   line <world space 0/1> <start width> <end width> <start r,g,b,a> <end r,g,b,a> <x,y,z>...
#   trail <time> <start width> <end width> <r,g,b,a> x 5 <minimum distance> <autodestruct 0/1>
import struct
import sys

order = '<' if sys.argv[1] == 'le' else '>'
kind = sys.argv[2]
values = sys.argv[3:]


def color(text):
    return struct.pack('4B', *(int(v) for v in text.split(',')))


out = bytearray()
if kind == 'line':
    world, start, end, start_color, end_color = values[:5]
    points = [[float(v) for v in p.split(',')] for p in values[5:]]
    out += struct.pack(order + 'i', len(points))
    for p in points:
        out += struct.pack(order + '3f', *p)
    out += struct.pack(order + '2f', float(start), float(end))
    out += color(start_color) + color(end_color)
    out += struct.pack('B', int(world))
else:
    time, start, end = (float(v) for v in values[:3])
    stops = values[3:8]
    distance, autodestruct = values[8:10]
    out += struct.pack(order + '3f', time, start, end)
    for stop in stops:
        out += color(stop)
    out += struct.pack(order + 'f', float(distance))
    out += struct.pack('B', int(autodestruct))
sys.stdout.buffer.write(bytes(out))
