# numpy's spectra of a channel's signal: argument 1 a file of float32 samples (the last 2n of which are
# analysed), argument 2 the entry count n, argument 3 the output file. For each window in the kit's
# order (rectangle, triangle, Hamming, Hann, Blackman, Blackman-Harris, all symmetric) it writes n
# float32 entries |rfft(x * w)[k]| * 2 / sum(w).
import sys
import numpy as np
from scipy.signal import windows

samples = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
n = int(sys.argv[2])
x = samples[-2 * n:]
size = 2 * n
kinds = [np.ones(size), np.bartlett(size), np.hamming(size), np.hanning(size), np.blackman(size),
         windows.blackmanharris(size, sym=True)]
out = []
for w in kinds:
    out.append((np.abs(np.fft.rfft(x * w))[:n] * 2.0 / w.sum()).astype(np.float32))
np.concatenate(out).tofile(sys.argv[3])
