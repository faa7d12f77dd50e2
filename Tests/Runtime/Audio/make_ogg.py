# Writes an Ogg Vorbis file of one second of a tone at 22050 Hz through oggenc, from a file the wave
# module wrote. Arguments: the output file and the channel count.
import math
import os
import struct
import subprocess
import sys
import wave

out, channels = sys.argv[1], int(sys.argv[2])
source = out + ".wav"
with wave.open(source, "wb") as w:
    w.setnchannels(channels)
    w.setsampwidth(2)
    w.setframerate(22050)
    frames = b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05))) * channels for i in range(22050))
    w.writeframes(frames)
subprocess.run(["oggenc", "-Q", "-q", "3", "-o", out, source], check=True)
os.remove(source)
