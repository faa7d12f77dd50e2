# The sound a player recorded through SDL's disk driver. "tone <wav> <hz> <seconds>" writes a mono
# 16-bit 44.1 kHz WAV of a sine of amplitude 0.5 with Python's wave module. "check <raw> <rate> <hz>
# <right> <left>" reads the recording (interleaved float32 stereo at <rate>), finds where the sound
# starts, and over the second after that start measures each channel's amplitude (sqrt(2) * RMS) and
# the strongest frequency (numpy's FFT, Hann window); it prints them and exits 1 unless the amplitudes
# are within 5 % (of the right one) of <right> and <left> and the frequency within 2 Hz of <hz>.
# "scripttone" checks the recording of the script tone level (see there).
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

if sys.argv[1] == "scripttone":
    # "scripttone <raw> <rate>": a looping clip of 440 Hz and 3 kHz (0.3 each) through a low-pass filter at
    # 1 kHz, in a reverb zone whose send comes before the filter, paused and played again. Measures the
    # 3 kHz amplitude over the 440 Hz one while it plays (no filter gives 1, the filter alone about 0.11),
    # the room's tail just after the pause, the near silence just before the sound comes back, and how long
    # the pause lasted in the recording. (SDL's disk driver writes no faster than real time, and slower
    # when the mix is slow, so the pause's real length is not the recording's.)
    raw, rate = sys.argv[2], int(sys.argv[3])
    frames = np.fromfile(raw, dtype=np.float32).astype(np.float64)
    mono = frames[: len(frames) // 2 * 2].reshape(-1, 2).mean(axis=1)
    window = rate // 100
    rms = np.sqrt(np.convolve(mono ** 2, np.ones(window) / window, mode="valid"))
    loud = np.nonzero(rms > 0.05)[0]
    if len(loud) == 0:
        print("silence: %d frames" % len(mono))
        sys.exit(1)
    start = int(loud[0])
    playing = mono[start + rate // 4:start + rate // 4 + rate // 2]
    level = np.sqrt(np.mean(playing ** 2))
    spectrum = np.abs(np.fft.rfft(playing * np.hanning(len(playing))))
    freqs = np.fft.rfftfreq(len(playing), 1.0 / rate)
    def peak(hz):
        return spectrum[(freqs > hz - 20) & (freqs < hz + 20)].max()
    ratio = peak(3000.0) / peak(440.0)
    # The pause: the first 10 ms window after the start below a fifth of the playing level.
    quiet = np.nonzero(rms[start + rate // 4:] < 0.2 * level)[0]
    if len(quiet) == 0:
        print("start %d level %.4f: never paused" % (start, level))
        sys.exit(1)
    paused = start + rate // 4 + int(quiet[0])
    tail = np.sqrt(np.mean(mono[paused + window * 2:paused + rate // 5] ** 2))
    back = np.nonzero(rms[paused + rate // 5:] > 0.5 * level)[0]
    resumed = (paused + rate // 5 + int(back[0])) if len(back) else -1
    gap = (resumed - paused) / float(rate) if resumed >= 0 else -1.0
    before = np.sqrt(np.mean(mono[max(paused, resumed - rate // 7):max(paused + 1, resumed - rate // 20)] ** 2)) if resumed >= 0 else 1.0
    print("start %d level %.4f 3k/440 %.3f paused %d tail %.4f before %.5f resumed %d gap %.3f s" % (start, level, ratio, paused, tail, before, resumed, gap))
    ok = ratio < 0.5 and level > 0.1 and tail > 0.01 and before < 0.25 * tail and gap > 0.5
    sys.exit(0 if ok else 1)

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
