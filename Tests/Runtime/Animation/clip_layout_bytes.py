#!/usr/bin/python3
"""Stored bytes of the test clips, written with struct and by hand-coded packing (not by the engine's
writer): <clip> <little|big> on the command line, the bytes on standard output.

Clips: "empty" (a new clip: no curves, the default muscle clip), "plain" (one curve of each kind and
two events, one with an object reference; references as instance IDs, the
form outside serialized files), "compressed" (two rotation curves keyed at -0.5, 0 and 1 with
identity values and zero slopes, packed), "muscle" (a muscle clip with one streamed curve, its binding,
an index and a value delta), "nonfinite" (a rotation key at a time that is not a number, a position key
of infinite value, an event at a time that is not a number, each beside sound ones) and "identity" (the
packed bytes of the identity rotation alone, native)."""
import math
import struct
import sys

ORDER = "<"


def i32(v):
    return struct.pack(ORDER + "i", v)


def u32(v):
    return struct.pack(ORDER + "I", v)


def f32(*values):
    return b"".join(struct.pack(ORDER + "f", v) for v in values)


def align(data):
    return data + b"\0" * (-len(data) % 4)


def string(text):
    raw = text.encode()
    return align(i32(len(raw)) + raw)


def pptr(file_id, path_id):
    return i32(file_id) + i32(path_id)


def curve(keys, pre=2, post=2):
    out = i32(len(keys))
    for time, value, in_slope, out_slope in keys:
        out += f32(time, *value, *in_slope, *out_slope)
    return out + i32(pre) + i32(post)


IDENTITY_XFORM = f32(0, 0, 0, 0) + f32(0, 0, 0, 1) + f32(1, 1, 1, 1)


def hand_pose():
    return IDENTITY_XFORM + i32(20) + f32(*([0.0] * 20)) + f32(0, 0, 0, 0)


def human_pose():
    out = IDENTITY_XFORM + f32(0, 0, 0, 0) + f32(0, 0, 0, 0)
    out += i32(4) + (IDENTITY_XFORM + f32(0, 0)) * 4
    out += hand_pose() + hand_pose()
    out += i32(52) + f32(*([0.0] * 52))
    assert len(out) == 816
    return out


def muscle_clip(stream_words=(), curve_count=0, binding=(), index_array=None, deltas=(), flags=None):
    out = human_pose() + IDENTITY_XFORM * 5 + f32(0, 0, 0, 0)
    assert len(out) == 1072
    # Clip: streamed (words, curve count), dense (empty), binding.
    stream = b"".join(stream_words)
    out += i32(len(stream) // 4) + stream + u32(curve_count)
    out += i32(0) + u32(0) + f32(0, 0) + i32(0)
    out += i32(len(binding)) + b"".join(u32(a) + u32(b) + u32(c) + u32(d) for a, b, c, d in binding)
    out += f32(0, 1, 0, 0, 0, 0)
    indices = index_array or [-1] * 134
    out += i32(134) + b"".join(i32(v) for v in indices)
    out += i32(0)
    out += i32(len(deltas)) + b"".join(f32(a, b) for a, b in deltas)
    out += bytes(flags or [0, 0, 0, 0, 0, 0, 1, 0, 0])
    return align(out)


def clip(name, compressed, rotations, packed, positions, scales, floats, muscle, events, sample_rate=60.0, wrap=0, bounds=(0,) * 6, animation_type=1, muscle_size=0):
    out = string(name) + i32(animation_type) + align(bytes([1 if compressed else 0]))
    out += i32(len(rotations)) + b"".join(curve(k, pre, post) + string(path) for k, pre, post, path in rotations)
    out += i32(len(packed)) + b"".join(packed)
    out += i32(len(positions)) + b"".join(curve(k) + string(path) for k, path in positions)
    out += i32(len(scales)) + b"".join(curve(k) + string(path) for k, path in scales)
    out += i32(len(floats)) + b"".join(curve(k) + string(attr) + string(path) + i32(cid) + pptr(*script) for k, attr, path, cid, script in floats)
    out += f32(sample_rate) + i32(wrap) + f32(*bounds) + u32(muscle_size)
    out += muscle
    out += i32(len(events))
    for time, function, data, ref, fp, ip, options in events:
        out += f32(time) + string(function) + string(data) + pptr(*ref) + f32(fp) + i32(ip) + i32(options)
    return out


def bits(values, width):
    """Packs values LSB first into bytes."""
    acc = 0
    for i, v in enumerate(values):
        acc |= (v & ((1 << width) - 1)) << (i * width)
    count = (len(values) * width + 7) // 8
    return acc.to_bytes(count, "little") if count else b""


def pack_quat(q):
    drop = 0
    for i in range(1, 4):
        if abs(q[i]) > abs(q[drop]):
            drop = i
    header = drop | (4 if q[drop] < 0 else 0)
    value, shift = header, 3
    for c in range(4):
        if c == drop:
            continue
        width = 9 if c == (drop + 1) % 4 else 10
        u = min(max((q[c] + 1.0) * 0.5, 0.0), 1.0)
        value |= int(struct.unpack("f", struct.pack("f", ((1 << width) - 1) * u))[0]) << shift
        shift += width
    return value.to_bytes(4, "little")


def packed_int_vector(values):
    width = math.ceil(math.log2(max(values) + 1)) if values and max(values) > 0 else 0
    data = bits(values, width)
    return u32(len(values)) + align(i32(len(data)) + data) + align(bytes([width]))


def packed_rotation_curve(path, times, quats, pre=2, post=2):
    t_min = min([0.0] + times)
    ticks = [int(struct.unpack("f", struct.pack("f", (t - t_min) * 100.0))[0]) for t in times]
    deltas = [ticks[0]] + [ticks[i] - ticks[i - 1] for i in range(1, len(ticks))]
    out = string(path) + packed_int_vector(deltas)
    data = b"".join(pack_quat(q) for q in quats)
    out += u32(len(quats)) + align(i32(len(data)) + data)
    # Slopes: 4n zeros (in equal to out), range 0, start 0, 6 bits each.
    slope_data = bits([0] * (4 * len(quats)), 6)
    out += u32(4 * len(quats)) + f32(0, 0) + align(i32(len(slope_data)) + slope_data) + align(bytes([6]))
    return out + i32(pre) + i32(post)


INF = float("inf")


def build(which):
    if which == "identity":
        return pack_quat((0.0, 0.0, 0.0, 1.0))
    if which == "empty":
        return clip("", False, [], [], [], [], [], muscle_clip(), [])
    if which == "plain":
        rotation = [(0.0, (0, 0, 0, 1), (0, 0, 0, 0), (0.5, 0, 0, INF)), (1.0, (0, 0.6, 0, 0.8), (1, 2, 3, 4), (1, 2, 3, 4))]
        position = [(0.25, (1, 2, 3), (0, 0, 0), (0, 0, 0))]
        value = [(0.0, (5.0,), (1.0,), (-1.0,)), (2.0, (6.0,), (0.0,), (0.0,))]
        return clip("Walk", False, [(rotation, 0, 1, "Hips/Spine")], [], [(position, "Hips")], [(position, "")],
                    [(value, "m_Intensity", "Lamp", 108, (0, 0)), (value, "speed", "", 114, (7, 0))],
                    muscle_clip(), [(0.5, "Step", "left", (5, 0), 1.5, 7, 1), (1.5, "Land", "", (0, 0), 0.0, 0, 0)],
                    sample_rate=30.0, wrap=2, bounds=(1, 2, 3, 0.5, 0.5, 0.5))
    if which == "nonfinite":
        nan = float("nan")
        turn = (0, 0.6, 0, 0.8)
        rotation = [(0.0, (0, 0, 0, 1), (0, 0, 0, 0), (0, 0, 0, 0)), (nan, turn, (0, 0, 0, 0), (0, 0, 0, 0)), (1.0, turn, (0, 0, 0, 0), (0, 0, 0, 0))]
        position = [(0.0, (1, 2, 3), (0, 0, 0), (0, 0, 0)), (0.5, (INF, 0, 0), (0, 0, 0), (0, 0, 0)), (1.0, (1, 2, 3), (0, 0, 0), (0, 0, 0))]
        return clip("Broken", False, [(rotation, 2, 2, "Arm")], [], [(position, "Arm")], [], [], muscle_clip(),
                    [(nan, "Step", "", (0, 0), 0.0, 0, 0), (0.5, "Land", "", (0, 0), 0.0, 0, 0)])
    if which == "compressed":
        identity = (0.0, 0.0, 0.0, 1.0)
        packed = [packed_rotation_curve("A", [-0.5, 0.0, 1.0], [identity] * 3), packed_rotation_curve("B", [-0.25, 1.0, 2.0], [identity] * 3, 0, 1)]
        return clip("Packed", True, [], packed, [], [], [], muscle_clip(), [])
    if which == "muscle":
        words = [f32(-3.4028235e38), i32(1), i32(0), f32(0, 0, 2, 1), f32(INF), i32(0)]
        index = [-1] * 134
        index[7] = 0
        body = muscle_clip(words, 1, [(0x1234, 9, 1, 0)], index, [(1.0, 3.0)], [1, 0, 1, 0, 0, 1, 0, 0, 1])
        return clip("Run", False, [], [], [], [], [], body, [], animation_type=3, muscle_size=2048)
    raise SystemExit("unknown clip " + which)


ORDER = "<" if sys.argv[2] == "little" else ">"
sys.stdout.buffer.write(build(sys.argv[1]))
