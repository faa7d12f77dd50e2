#!/usr/bin/env python3
"""Writes the sample game's landing thump: a 16-bit mono WAV of a low tone falling in pitch under a short
burst of noise, dying away in a third of a second.

  MakeThud.py out.wav
"""
import math
import random
import struct
import sys
import wave

RATE = 22050
LENGTH = 0.35


def main():
    rng = random.Random(3)
    frames = bytearray()
    phase = 0.0
    for i in range(int(RATE * LENGTH)):
        t = i / RATE
        phase += 2.0 * math.pi * (55.0 + 90.0 * math.exp(-t * 25.0)) / RATE
        tone = math.sin(phase) * math.exp(-t * 11.0)
        noise = (rng.random() * 2.0 - 1.0) * math.exp(-t * 60.0) * 0.5
        value = max(-1.0, min(1.0, 0.8 * (tone + noise)))
        frames += struct.pack("<h", int(value * 32000))
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
