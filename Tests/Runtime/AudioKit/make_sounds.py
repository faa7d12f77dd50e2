# Makes the decoder tests' sound files with sox and oggenc, and their reference decodings by sox and
# oggdec as raw little-endian samples. Argument: the folder to write into.
# For each name: <name>.<ext> and <name>.ref (signed 32-bit for PCM, float32 for float, signed 16-bit
# for Vorbis, as the test's table says).
import os
import subprocess
import sys

folder = sys.argv[1]
def path(name):
    return os.path.join(folder, name)

def run(*args):
    subprocess.run(list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

tone = ["synth", "0.05", "sine", "440", "sine", "660", "gain", "-3"]
cases = [
    ("wav_u8", "wav", ["-b", "8", "-e", "unsigned-integer"], "s32"),
    ("wav_s16", "wav", ["-b", "16", "-e", "signed-integer"], "s32"),
    ("wav_s24", "wav", ["-b", "24", "-e", "signed-integer"], "s32"),
    ("wav_s32", "wav", ["-b", "32", "-e", "signed-integer"], "s32"),
    ("wav_f32", "wav", ["-b", "32", "-e", "floating-point"], "f32"),
    ("aiff_s8", "aiff", ["-b", "8", "-e", "signed-integer"], "s32"),
    ("aiff_s16", "aiff", ["-b", "16", "-e", "signed-integer"], "s32"),
    ("aiff_s24", "aiff", ["-b", "24", "-e", "signed-integer"], "s32"),
    ("aiff_s32", "aiff", ["-b", "32", "-e", "signed-integer"], "s32"),
    ("aifc_f32", "aifc", ["-b", "32", "-e", "floating-point"], "f32"),
]
for name, ext, encoding, ref in cases:
    out = path(name + "." + ext)
    run("sox", "-D", "-n", "-r", "22050", "-c", "2", *encoding, out, *tone)
    kind = ["-e", "signed-integer", "-b", "32"] if ref == "s32" else ["-e", "floating-point", "-b", "32"]
    run("sox", "-D", out, "-t", "raw", *kind, "-L", path(name + ".ref"))

run("sox", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", path("mono.wav"), "synth", "0.5", "sine", "300", "gain", "-6")
for name, source in (("ogg_mono", "mono.wav"), ("ogg_stereo", "wav_s16.wav")):
    run("oggenc", "-Q", "-q", "4", "-o", path(name + ".ogg"), path(source))
    run("oggdec", "-Q", "-b", "16", "-o", path(name + "_dec.wav"), path(name + ".ogg"))
    run("sox", path(name + "_dec.wav"), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", path(name + ".ref"))
# Three seconds of stereo to stream in parts: a sweep on the left, a tone on the right.
run("sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path("long.wav"), "synth", "3", "sine", "300-900", "sine", "500", "gain", "-6")
run("oggenc", "-Q", "-q", "4", "-o", path("ogg_long.ogg"), path("long.wav"))
