# Writes the stored bytes of the filter components and the reverb zone with Python's struct module,
# independently of the engine's transfer code. Argument: the component ("lowpass", "echo", "chorus",
# "reverbfilter", "zone"); the bytes go to standard output. The values are the ones AudioFilterTests sets.
import struct
import sys

head = struct.pack("<ii", 0, 0) + struct.pack("<B3x", 1)  # m_GameObject (file, path), m_Enabled aligned
kind = sys.argv[1]
if kind == "lowpass":
    body = struct.pack("<ff", 1234.5, 2.5) + struct.pack("<I", 2) + struct.pack("<4f", 0, 0, 1, 1) + struct.pack("<4f", 250, 1, 1, 1) + struct.pack("<ii", 2, 2)
elif kind == "echo":
    body = struct.pack("<Ifff", 750, 0.25, 0.5, 0.75)  # m_Delay, m_DecayRatio, m_WetMix, m_DryMix
elif kind == "chorus":
    body = struct.pack("<7f", 0.1, 0.2, 0.3, 0.4, 12.0, 3.0, 0.6)
elif kind == "reverbfilter":
    # DryLevel Room RoomHF RoomRolloff DecayTime DecayHFRatio ReflectionsLevel ReverbLevel ReverbDelay
    # Diffusion Density HFReference RoomLF LFReference ReflectionsDelay, then ReverbPreset
    body = struct.pack("<15fi", -100, -200, -300, -1, 2.5, 0.75, -400, 500, 0.05, 90, 80, 4000, -600, 300, 0.02, 27)
elif kind == "zone":
    # Min Max Preset Room RoomHF DecayTime DecayHFRatio Reflections ReflectionsDelay Reverb ReverbDelay
    # HFReference RoomRolloffFactor Diffusion Density LFReference RoomLF
    body = struct.pack("<ffiiiffififfffffi", 2, 20, 30, -100, -200, 3.5, 0.5, -300, 0.1, 400, 0.05, 6000, 2, 70, 60, 500, -700)
sys.stdout.buffer.write(head + body)
