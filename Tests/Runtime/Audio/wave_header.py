# Writes raw 16-bit samples as a WAVE file through the wave module: the reference of the clip's wrapping
# of old assets. Arguments: the samples file, the output file, channels, bits per sample, frequency.
import sys
import wave

data = open(sys.argv[1], "rb").read()
with wave.open(sys.argv[2], "wb") as w:
    w.setnchannels(int(sys.argv[3]))
    w.setsampwidth(int(sys.argv[4]) // 8)
    w.setframerate(int(sys.argv[5]))
    w.writeframes(data)
