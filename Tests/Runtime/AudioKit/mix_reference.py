# numpy's mix of channels of float samples, resampled linearly: the reference of the kit's mixer tests.
# Arguments: the mix description and the output file. Its first line is "rate frames outputChannels";
# each further line is "samplesFile frequency gain pan loop": a mono sound of float32 samples played from
# its first sample at `frequency` Hz, scaled by `gain`, panned (-1 left to 1 right), looping or not.
# A sound that does not loop is followed by silence and ends after its last sample.
import sys
import numpy as np

lines = open(sys.argv[1]).read().split("\n")
rate, frames, outs = (int(v) for v in lines[0].split())
mix = np.zeros((frames, outs), dtype=np.float64)
for line in lines[1:]:
    if not line.strip():
        continue
    name, freq, gain, pan, loop = line.split()
    s = np.fromfile(name, dtype=np.float32).astype(np.float64)
    step = float(freq) / rate
    x = np.arange(frames, dtype=np.float64) * step
    i = np.floor(x).astype(np.int64)
    f = x - i
    n = len(s)
    if loop == "1":
        v = s[i % n] + f * (s[(i + 1) % n] - s[i % n])
    else:
        padded = np.concatenate([s, [0.0, 0.0]])
        ok = i < n
        ic = np.minimum(i, n)
        v = np.where(ok, padded[ic] + f * (padded[ic + 1] - padded[ic]), 0.0)
    p = float(pan)
    left = 1.0 if p <= 0 else 1.0 - p
    right = 1.0 if p >= 0 else 1.0 + p
    mix[:, 0] += float(gain) * left * v
    mix[:, 1] += float(gain) * right * v
mix.astype(np.float32).tofile(sys.argv[2])
