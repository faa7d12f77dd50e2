# The sound a player recorded through SDL's disk driver. "tone <wav> <hz> <seconds>" writes a mono
# 16-bit 44.1 kHz WAV of a sine of amplitude 0.5 with Python's wave module. "check <raw> <rate> <hz>
# <right> <left>" reads the recording (interleaved float32 stereo at <rate>), finds where the sound
# starts, and over the second after that start measures each channel's amplitude (sqrt(2) * RMS) and
# the strongest frequency (numpy's FFT, Hann window); it prints them and exits 1 unless the amplitudes
# are within 5 % (of the right one) of <right> and <left> and the frequency within 2 Hz of <hz>.
import sys
import wave
import numpy as np

if sys.argv[1] == "tone":
    rate, hz, seconds = 44100, float(sys.argv[3]), float(sys.argv[4])
    t = np.arange(int(rate * seconds)) / rate
    samples = np.round(0.5 * 32767 * np.sin(2 * np.pi * hz * t)).astype("<i2")
    with wave.open(sys.argv[2], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(samples.tobytes())
    sys.exit(0)

raw, rate, hz, right, left = sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
frames = np.fromfile(raw, dtype=np.float32).astype(np.float64)
frames = frames[: len(frames) // 2 * 2].reshape(-1, 2)
loud = np.nonzero(np.abs(frames).max(axis=1) > 0.01)[0]
if len(loud) == 0:
    print("silence: %d frames" % len(frames))
    sys.exit(1)
start = int(loud[0])
second = frames[start:start + rate]
if len(second) < rate:
    print("only %d frames after the start at %d" % (len(second), start))
    sys.exit(1)
amplitude = np.sqrt(2.0) * np.sqrt((second ** 2).mean(axis=0))
mono = second.sum(axis=1)
spectrum = np.abs(np.fft.rfft(mono * np.hanning(len(mono)), 8 * len(mono)))
peak = np.argmax(spectrum) * rate / (8.0 * len(mono))
print("start %d left %.4f right %.4f peak %.2f Hz" % (start, amplitude[0], amplitude[1], peak))
ok = abs(amplitude[1] - right) <= 0.05 * right and abs(amplitude[0] - left) <= 0.05 * right and abs(peak - hz) <= 2.0
sys.exit(0 if ok else 1)
