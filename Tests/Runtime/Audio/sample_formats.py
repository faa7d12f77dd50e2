# Sample bytes of the clip formats written with struct, independently of the engine.
#   wav FORMAT PATH: writes a stereo WAV file of 8 frames at 8000 Hz in the kit format FORMAT (1 PCM8,
#       which WAV stores unsigned, 2 PCM16, 3 PCM24, 4 PCM32, 5 float) and prints the 16 values as floats
#       (integers times 2^-(bits - 1)).
#   pack FORMAT: the floats on standard input as the kit's signed little-endian samples of FORMAT (value
#       times 2^(bits - 1) truncated toward zero, clamped to the format's range), printed in hex.
import math
import struct
import sys

BITS = {1: 8, 2: 16, 3: 24, 4: 32, 5: 32}


def ints(fmt):
    full = 1 << (BITS[fmt] - 1)
    values = [-full, full - 1, 0, 1, -1, full // 2, -full // 3, 12345 % full, full // 5, -(full // 7), 3, -3, full // 11, 77 % full, -full + 1, full - 2]
    if fmt == 4:  # exact in the kit's float samples
        values = [v - v % 256 if v >= 0 else -((-v) - (-v) % 256) for v in values]
    return values


cmd, fmt = sys.argv[1], int(sys.argv[2])
if cmd == "wav":
    if fmt == 5:
        floats = [-1.0, 0.5, 0.0, 0.25, -0.125, 0.75, -0.5, 1.0, 0.1, -0.2, 0.3, -0.4, 0.01, -0.99, 0.66, 0.0078125]
        data = b"".join(struct.pack("<f", v) for v in floats)
        floats = [struct.unpack("<f", struct.pack("<f", v))[0] for v in floats]
        tag = 3
    else:
        values = ints(fmt)
        if fmt == 1:
            data = bytes((v + 128) & 0xFF for v in values)
        elif fmt == 3:
            data = b"".join(struct.pack("<i", v)[:3] for v in values)
        else:
            data = b"".join(struct.pack("<h" if fmt == 2 else "<i", v) for v in values)
        floats = [v / float(1 << (BITS[fmt] - 1)) for v in values]
        tag = 1
    bits = BITS[fmt]
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<IHHIIHH", 16, tag, 2, 8000, 8000 * 2 * bits // 8, 2 * bits // 8, bits)
    open(sys.argv[3], "wb").write(header + b"data" + struct.pack("<I", len(data)) + data)
    print(" ".join(repr(v) for v in floats))
elif cmd == "pack":
    values = [float(v) for v in sys.stdin.read().split()]
    out = b""
    for v in values:
        if fmt == 5:
            out += struct.pack("<f", v)
            continue
        full = 1 << (BITS[fmt] - 1)
        s = max(-full, min(full - 1, int(math.trunc(v * full))))
        out += struct.pack({1: "<b", 2: "<h", 4: "<i"}[fmt], s)
    print(out.hex())
