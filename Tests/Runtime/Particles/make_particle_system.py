# Writes the stored bytes of a particle system (class 198) with Python's struct module, independently of
# the engine's transfer code. Arguments: the output file and "<" or ">" for the byte order, and optionally
# "hugekeys" (the emission rate's curve claims 0x7FFFFFF0 keys and holds two) or "nans" (the start delay,
# the start speed, the start size's first key value, the velocity along x and the collision's bounce are
# NaN). The values are the ones ParticleSystemLayoutTests sets.
import struct
import sys

order = sys.argv[2]
nans = len(sys.argv) > 3 and sys.argv[3] == "nans"
NAN = float("nan")


def pack(fmt, *values):
    return struct.pack(order + fmt, *values)


def flag(value):
    return pack("B3x", value)


def curve(keys, count=None, first_value=None):
    out = pack("I", len(keys) if count is None else count)
    for index, key in enumerate(keys):
        if index == 0 and first_value is not None:
            key = (key[0], first_value) + tuple(key[2:])
        out += pack("4f", *key)
    return out + pack("ii", 2, 2)


def min_max_curve(scalar, state=0, max_count=None, first_value=None):
    return (pack("f", scalar) + curve([(0, 1, 0, 0), (1, 1, 0, 0)], max_count, first_value) + curve([(0, 0, 0, 0), (1, 0, 0, 0)])
            + pack("h2x", state))


def rgba(r, g, b, a):
    # A colour word's bytes are r, g, b, a in files of either byte order.
    return struct.pack("4B", r, g, b, a)


def gradient():
    # White keys at times 0 and 1, the other six slots zero; two colour and two alpha keys.
    out = rgba(255, 255, 255, 255) * 2 + pack("6I", *[0] * 6)
    out += pack("8H", 0, 65535, 0, 0, 0, 0, 0, 0) + pack("8H", 0, 65535, 0, 0, 0, 0, 0, 0)
    return out + pack("BB2x", 2, 2)


def min_max_gradient(max_color=(255, 255, 255, 255), state=0):
    return gradient() + gradient() + rgba(255, 255, 255, 255) + rgba(*max_color) + pack("h2x", state)


def pptr():
    return pack("ii", 0, 0)


data = pptr()                                                        # m_GameObject
data += pack("fffI", 7.5, NAN if nans else 0.25, 2.0, 12345)        # length, delay, speed, seed
data += pack("BBBB", 0, 1, 0, 0)                                     # looping, prewarm, playOnAwake, moveWithTransform
# InitialModule
data += flag(1) + min_max_curve(3.0) + min_max_curve(NAN if nans else 4.0, 3) + min_max_gradient((10, 20, 30, 40))
data += min_max_curve(0.5, first_value=NAN if nans else None) + min_max_curve(0.25) + pack("ffi", 0.5, 0.125, 250)
# ShapeModule
data += flag(1) + pack("i6fi", 5, 2.0, 30.0, 6.0, 1.5, 2.5, 3.5, 1) + pptr() + pack("B3x", 1)
# EmissionModule
huge = 0x7FFFFFF0 if len(sys.argv) > 3 and sys.argv[3] == "hugekeys" else None
data += flag(1) + pack("i", 0) + min_max_curve(12.0, max_count=huge) + pack("4H", 5, 6, 7, 8) + pack("4f", 0.5, 1.0, 1.5, 2.0) + pack("B3x", 2)
# SizeModule, RotationModule, ColorModule
data += flag(1) + min_max_curve(1.5)
data += flag(0) + min_max_curve(2.5)
data += flag(1) + min_max_gradient(state=2)
# UVModule
data += flag(1) + min_max_curve(0.75) + pack("4if", 4, 2, 1, 1, 3.0) + pack("B3x", 0)
# VelocityModule, ForceModule, ExternalForcesModule
data += flag(1) + min_max_curve(NAN if nans else 1.0) + min_max_curve(2.0) + min_max_curve(3.0) + pack("B3x", 1)
data += flag(1) + min_max_curve(4.0) + min_max_curve(5.0) + min_max_curve(6.0) + pack("BB2x", 0, 1)
data += flag(1) + pack("f", 0.5)
# ClampVelocityModule
data += flag(1) + min_max_curve(0.1) + min_max_curve(0.2) + min_max_curve(0.3) + min_max_curve(0.4)
data += pack("BB2x", 1, 0) + pack("f", 0.6)
# SizeBySpeedModule, RotationBySpeedModule, ColorBySpeedModule
data += flag(1) + min_max_curve(0.9) + pack("ff", 0.5, 3.0)
data += flag(0) + min_max_curve(1.1) + pack("ff", 1.0, 2.0)
data += flag(1) + min_max_gradient() + pack("ff", 0.25, 4.0)
# CollisionModule
data += flag(1) + pack("i", 1) + pptr() * 6 + pack("5f", 0.2, NAN if nans else 1.5, 0.3, 0.7, 0.05)
data += pack("Ii", 0x00FF00FF, 2) + pack("f", 0.75) + pack("B3x", 1)
# SubModule
data += flag(1) + pptr() * 6
open(sys.argv[1], "wb").write(data)
