# Writes the stored bytes of an audio source (version 3) with Python's struct module, independently of
# the engine's transfer code. Arguments: the output file and "<" or ">" for the byte order. The values
# are the ones AudioSourceTests sets.
import struct
import sys

order = sys.argv[2]


def curve(keys, pre=2, post=2):
    out = struct.pack(order + "I", len(keys))
    for key in keys:
        out += struct.pack(order + "4f", *key)
    return out + struct.pack(order + "ii", pre, post)


data = b""
data += struct.pack(order + "ii", 0, 0)          # m_GameObject (file, path)
data += struct.pack(order + "B3x", 1)            # m_Enabled, aligned
data += struct.pack(order + "ii", 0, 0)          # m_audioClip
data += struct.pack(order + "B3x", 0)            # m_PlayOnAwake, aligned
data += struct.pack(order + "ff", 0.5, -2.0)     # m_Volume, m_Pitch
data += struct.pack(order + "BB2x", 1, 0)        # Loop, Mute, aligned
data += struct.pack(order + "i", 7)              # Priority
data += struct.pack(order + "ffff", 2.5, 3.0, 40.0, -0.25)  # DopplerLevel, MinDistance, MaxDistance, Pan2D
data += struct.pack(order + "i", 1)              # rolloffMode
data += struct.pack(order + "BBB1x", 1, 0, 1)    # BypassEffects, BypassListenerEffects, BypassReverbZones
data += curve([(0.0, 1.0, 0.0, 0.0), (0.5, 0.25, -1.0, -1.0), (1.0, 0.0, 0.0, 0.0)])
data += curve([(0.0, 0.75, 0.0, 0.0)])
data += curve([(0.0, 0.5, 0.0, 0.0)])
open(sys.argv[1], "wb").write(data)
