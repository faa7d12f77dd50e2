#!/usr/bin/python3
"""Writes the stored bytes of a movie texture, little-endian, to standard output.

usage: movie_texture_layout.py <name> <loop 0|1> <clip file ID> <clip path ID> <colour space> <movie bytes as hex>
"""
import struct
import sys


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def main():
    name, loop, file_id, path_id, color_space, movie = sys.argv[1:7]
    movie = bytes.fromhex(movie)
    out = struct.pack("<i", len(name.encode())) + padded(name.encode())  # m_Name
    out += padded(struct.pack("<?", loop == "1"))                         # m_Loop, aligned
    out += struct.pack("<ii", int(file_id), int(path_id))                 # m_AudioClip
    out += struct.pack("<i", len(movie)) + padded(movie)                  # m_MovieData, aligned
    out += struct.pack("<i", int(color_space))                            # m_ColorSpace
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
