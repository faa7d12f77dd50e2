# The frequency of the strongest partial of a mix: argument 1 a file of interleaved float32 frames,
# argument 2 the channel count, argument 3 the sample rate. The channels are summed, Hann-windowed and
# zero-padded eightfold; the peak bin is refined by a parabola through its log magnitudes.
import sys
import numpy as np

frames = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
channels, rate = int(sys.argv[2]), float(sys.argv[3])
signal = frames.reshape(-1, channels).sum(axis=1)
n = len(signal)
spectrum = np.abs(np.fft.rfft(signal * np.hanning(n), 8 * n))
k = int(np.argmax(spectrum[1:-1])) + 1
a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-30)
offset = 0.5 * (a - c) / (a - 2 * b + c)
print("%.4f" % ((k + offset) * rate / (8 * n)))
