# Clips in a recorded mix. "noise <wav> <seed> <frames> <rate>" writes a mono 16-bit WAV of uniform
# noise (amplitude 0.5, numpy's generator with <seed>) with Python's wave module. "find <raw> <channels>
# <wav>..." reads the recording (interleaved float32), sums its channels, and for every WAV prints one
# line "<frame> <residual>": the frame where the clip starts, the peak of the cross-correlation of the
# recording with the clip's samples (computed with numpy's FFT), and how much of the recording around
# there is not the clip scaled by the best gain (squared error over the recording's energy; 0 is exact).
import sys
import wave
import numpy as np

if sys.argv[1] == "noise":
    path, seed, frames, rate = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    noise = np.random.default_rng(seed).uniform(-0.5, 0.5, frames)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(np.round(noise * 32767).astype("<i2").tobytes())
    sys.exit(0)

raw, channels = sys.argv[2], int(sys.argv[3])
mix = np.fromfile(raw, dtype="<f4").astype(np.float64)
mix = mix[: len(mix) // channels * channels].reshape(-1, channels).sum(axis=1)
for path in sys.argv[4:]:
    with wave.open(path, "rb") as clip_file:
        clip = np.frombuffer(clip_file.readframes(clip_file.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    if len(mix) < len(clip):
        print("the recording is shorter than %s" % path)
        sys.exit(1)
    size = 1 << int(np.ceil(np.log2(len(mix) + len(clip))))
    correlation = np.fft.irfft(np.fft.rfft(mix, size) * np.conj(np.fft.rfft(clip, size)), size)[: len(mix) - len(clip) + 1]
    start = int(np.argmax(correlation))
    part = mix[start:start + len(clip)]
    gain = np.dot(part, clip) / np.dot(clip, clip)
    residual = np.sum((part - gain * clip) ** 2) / max(np.sum(part ** 2), 1e-30)
    print("%d %.3g" % (start, residual))
