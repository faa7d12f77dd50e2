# Models of the kit's effect units, checked against what the kit mixed. Every command takes the dry mix
# (the same sound through a bypassed unit) and the wet mix, both files of interleaved float32 stereo
# frames at `rate`, and prints "ok" or exits with status 1 and the first mismatch on standard error.
#   biquad lowpass|highpass cutoff q rate dry wet impulse
#       the wet noise against scipy.signal.lfilter with the audio-cookbook coefficients and against
#       sox's lowpass/highpass with the same Q; the impulse's spectrum against scipy.signal.freqz.
#   echo delayMs decay dryMix wetMix rate dry wet
#   distortion level rate dry wet
#   chorus dryMix wet1 wet2 wet3 delayMs rateHz depth rate dry wet
#   decay rate impulse expectedSeconds
#       the decay time of a reverb's impulse response by Schroeder's backward integration (the -5 to
#       -35 dB slope, extrapolated to 60 dB), within 10 %.
import subprocess
import sys
import tempfile
import os
import numpy as np
from scipy import signal


def load(path):
    return np.fromfile(path, dtype=np.float32).astype(np.float64).reshape(-1, 2)


def fail(text):
    sys.stderr.write(text + "\n")
    sys.exit(1)


def close(name, got, want, tolerance):
    n = min(len(got), len(want))
    err = np.max(np.abs(got[:n] - want[:n])) if n else 0.0
    if n == 0 or err > tolerance:
        i = int(np.argmax(np.abs(got[:n] - want[:n]))) if n else 0
        fail("%s: max error %g at %d (got %g, want %g)" % (name, err, i, got[i] if n else 0, want[i] if n else 0))


def cookbook(kind, cutoff, q, rate):
    w0 = 2 * np.pi * min(cutoff, 0.49 * rate) / rate
    alpha = np.sin(w0) / (2 * q)
    c = np.cos(w0)
    if kind == "lowpass":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
    else:
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    a = [1 + alpha, -2 * c, 1 - alpha]
    return np.array(b) / a[0], np.array(a) / a[0]


cmd = sys.argv[1]
if cmd == "biquad":
    kind, cutoff, q, rate = sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
    dry, wet, impulse = load(sys.argv[6]), load(sys.argv[7]), load(sys.argv[8])
    b, a = cookbook(kind, cutoff, q, rate)
    for ch in range(2):
        close("lfilter channel %d" % ch, wet[:, ch], signal.lfilter(b, a, dry[:, ch]), 2e-5)
    with tempfile.TemporaryDirectory() as folder:
        src, dst = os.path.join(folder, "in.f32"), os.path.join(folder, "out.f32")
        # sox clips its float output at full scale: it filters a quieter copy.
        (0.05 * dry[:, 0]).astype(np.float32).tofile(src)
        subprocess.run(["sox", "-t", "raw", "-r", str(rate), "-e", "floating-point", "-b", "32", "-c", "1", src,
                        "-t", "raw", "-e", "floating-point", "-b", "32", dst, kind, str(cutoff), "%gq" % q],
                       check=True, stderr=subprocess.DEVNULL)
        close("sox " + kind, wet[:, 0], 20.0 * np.fromfile(dst, dtype=np.float32).astype(np.float64), 1e-3)
    h = impulse[:, 0]
    n = len(h)
    measured = np.abs(np.fft.rfft(h))
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    _, expected = signal.freqz(b, a, worN=freqs, fs=rate)
    expected = np.abs(expected)
    band = (freqs > 20) & (freqs < 20000) & (expected > 1e-3)
    db = np.abs(20 * np.log10(measured[band] / expected[band]))
    if np.max(db) > 0.05:
        fail("freqz: %.3f dB off at %.1f Hz" % (np.max(db), freqs[band][np.argmax(db)]))
elif cmd == "echo":
    delay, decay, drymix, wetmix, rate = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
    dry, wet = load(sys.argv[7]), load(sys.argv[8])
    d = int(round(delay * rate / 1000.0))
    for ch in range(2):
        x = dry[:, ch]
        e = np.zeros_like(x)
        k, g = 1, decay
        while k * d < len(x) and g > 1e-9:
            e[k * d:] += g * x[:len(x) - k * d]
            k += 1
            g *= decay
        close("echo channel %d" % ch, wet[:, ch], drymix * x + wetmix * e, 1e-4)
elif cmd == "distortion":
    level, rate = float(sys.argv[2]), int(sys.argv[3])
    dry, wet = load(sys.argv[4]), load(sys.argv[5])
    k = 2 * level / (1 - min(level, 0.999))
    close("distortion", wet.ravel(), (1 + k) * dry.ravel() / (1 + k * np.abs(dry.ravel())), 1e-5)
elif cmd == "chorus":
    drymix, w1, w2, w3, delay, lfo, depth, rate = (float(v) for v in sys.argv[2:10])
    dry, wet = load(sys.argv[10]), load(sys.argv[11])
    n = np.arange(len(dry), dtype=np.float64)
    base = delay * rate / 1000.0
    for ch in range(2):
        x = dry[:, ch]
        y = drymix * x
        for i, w in enumerate((w1, w2, w3)):
            at = n - base * (1 + depth * np.sin(2 * np.pi * lfo * n / rate + 2 * np.pi * i / 3))
            whole = np.floor(at).astype(np.int64)
            t = at - whole
            ok = at >= 0
            wc = np.clip(whole, 0, len(x) - 1)
            a = x[wc]
            b = np.where(wc + 1 <= n.astype(np.int64), x[np.minimum(wc + 1, len(x) - 1)], 0.0)
            y = y + np.where(ok, w * (a + t * (b - a)), 0.0)
        close("chorus channel %d" % ch, wet[:, ch], y, 1e-4)
elif cmd == "decay":
    rate, impulse, expected = int(sys.argv[2]), load(sys.argv[3]), float(sys.argv[4])
    h = impulse.sum(axis=1)
    energy = np.cumsum((h ** 2)[::-1])[::-1]
    curve = 10 * np.log10(energy / energy[0] + 1e-300)
    t = np.arange(len(h)) / rate
    sel = (curve <= -5) & (curve >= -35)
    slope, _ = np.polyfit(t[sel], curve[sel], 1)
    measured = -60.0 / slope
    print("%.4f" % measured)
    if abs(measured - expected) > 0.1 * expected:
        fail("decay time %.3f s, expected %.3f s" % (measured, expected))
    sys.exit(0)
else:
    fail("unknown command " + cmd)
print("ok")
