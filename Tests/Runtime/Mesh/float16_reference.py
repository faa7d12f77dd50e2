#!/usr/bin/python3
# Every 16-bit pattern converted from half to single precision by numpy, as little-endian float bits.
import sys
import numpy as np

halves = np.arange(65536, dtype=np.uint32).astype(np.uint16).view(np.float16)
sys.stdout.buffer.write(halves.astype(np.float32).view(np.uint32).astype('<u4').tobytes())
