#!/usr/bin/python3
"""Writes the procedural kit's 112-byte hard-resources record, from its layout alone.

usage: substance_resources.py USAGE PROCESSORS BUDGET   (bytes to standard output)

Bytes 0..3 zero; 32 per-processor bytes from byte 4, 9 where the kit may use the processor and 1 where
not: usage 1 the first only, usage 2 the first max(1, processors // 2), any other every one; the 64-bit
little-endian memory budget at byte 72; the rest zero.
"""
import struct
import sys

usage, processors, budget = int(sys.argv[1]), max(1, int(sys.argv[2])), int(sys.argv[3])
if usage == 1:
    allowed = 1
elif usage == 2:
    allowed = max(1, processors // 2)
else:
    allowed = 32
cores = bytes(9 if i < allowed else 1 for i in range(32))
record = struct.pack("<4s32s36sQ32s", b"\0" * 4, cores, b"\0" * 36, budget, b"\0" * 32)
assert len(record) == 112
sys.stdout.buffer.write(record)
