# Writes a four-channel module with one pattern of 64 rows at the default speed (6 ticks of 0.02 s a
# row): one note on its first row, a short square-wave sample. Argument: the output file.
import struct
import sys

title = b"one pattern".ljust(20, b"\0")
sample_len = 64  # bytes
samples = b""
for i in range(31):
    if i == 0:
        # name, length in words, finetune, volume, loop start, loop length (words)
        samples += b"square".ljust(22, b"\0") + struct.pack(">HBBHH", sample_len // 2, 0, 64, 0, sample_len // 2)
    else:
        samples += b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
order = bytes([0] * 128)
header = title + samples + bytes([1, 127]) + order + b"M.K."
pattern = bytearray(64 * 4 * 4)
period = 428  # C-2
pattern[0:4] = bytes([(1 & 0xF0) | (period >> 8), period & 0xFF, (1 & 0x0F) << 4, 0])
data = bytes([100] * (sample_len // 2) + [156] * (sample_len // 2))
open(sys.argv[1], "wb").write(header + bytes(pattern) + data)
