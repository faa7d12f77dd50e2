# What a listener heard of a noise clip through a low-pass filter in a reverb zone, from a recording of
# SDL's disk driver. Arguments: the recording (interleaved float32), its channel count, the clip (mono
# 16-bit WAV), the filter's cutoff and Q, the rate. The clip is filtered with scipy's lfilter and the
# audio-cookbook low-pass; the recording's channels are summed. Prints one line "<frame> <match> <raw match>
# <high/low of the recording> <high/low of the clip> <tail rms>": where the filtered clip starts (cross-
# correlation peak), how much of the recording there the filtered clip explains (1 is all) and how much
# the unfiltered clip would, the power
# above 4 kHz over the power below 500 Hz in that span and in the clip itself, and the RMS of the 0.3 s
# after the clip ends, which only the room's reverb fills.
import sys
import wave
import numpy as np
from scipy import signal

raw, channels, clip_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
cutoff, q, rate = float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
mix = np.fromfile(raw, dtype="<f4").astype(np.float64)
mix = mix[: len(mix) // channels * channels].reshape(-1, channels).sum(axis=1)
with wave.open(clip_path, "rb") as clip_file:
    clip = np.frombuffer(clip_file.readframes(clip_file.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
w0 = 2 * np.pi * cutoff / rate
alpha = np.sin(w0) / (2 * q)
c = np.cos(w0)
b = np.array([(1 - c) / 2, 1 - c, (1 - c) / 2]) / (1 + alpha)
a = np.array([1 + alpha, -2 * c, 1 - alpha]) / (1 + alpha)
filtered = signal.lfilter(b, a, clip)
size = 1 << int(np.ceil(np.log2(len(mix) + len(clip))))
correlation = np.fft.irfft(np.fft.rfft(mix, size) * np.conj(np.fft.rfft(filtered, size)), size)[: len(mix) - len(clip) + 1]
start = int(np.argmax(correlation))
part = mix[start:start + len(clip)]
gain = np.dot(part, filtered) / np.dot(filtered, filtered)
match = 1.0 - np.sum((part - gain * filtered) ** 2) / max(np.sum(part ** 2), 1e-30)
rawGain = np.dot(part, clip) / np.dot(clip, clip)
rawMatch = 1.0 - np.sum((part - rawGain * clip) ** 2) / max(np.sum(part ** 2), 1e-30)


def high_over_low(x):
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return np.sum(spectrum[freqs > 4000]) / max(np.sum(spectrum[freqs < 500]), 1e-30)


tail = mix[start + len(clip) + rate // 100:start + len(clip) + int(0.3 * rate)]
print("%d %.4f %.4f %.4g %.4g %.4g" % (start, match, rawMatch, high_over_low(part), high_over_low(clip), np.sqrt(np.mean(tail ** 2)) if len(tail) else 0.0))
