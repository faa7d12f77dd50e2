#!/usr/bin/python3
"""Cases for the managed value types and Mathf, with results computed here by numpy in double precision.

    ManagedMathCases.py <output .cs>

Writes a C# table (ManagedMathCases.All) of cases: a label, the operation the script evaluates
(Assets/ManagedMathScripts.cs), its inputs and the expected outputs as floats, and an absolute tolerance
scaled by the magnitude of the expected value. The expected values come from the mathematical definition
(numpy's linear algebra, rotation matrices, the closed form of a damped spring), not from the formulas the
managed code uses, so a mistake made on one side shows.

Layouts: vectors, quaternions (x, y, z, w) and colours as their components, rectangles as x, y, width,
height, boxes as centre then size, matrices in storage order (column by column), booleans as 1 or 0.
"""
import math
import sys

import numpy as np

RNG = np.random.default_rng(20240611)
CASES = []
TOLERANCE = 2e-5


def flatten(values):
    """The numbers of nested lists and arrays, in order."""
    if isinstance(values, np.ndarray):
        return [float(v) for v in values.flatten()]
    if not isinstance(values, (list, tuple)):
        return [float(values)]
    result = []
    for item in values:
        result += flatten(item)
    return result


def add(label, op, inputs, expected, tolerance=TOLERANCE):
    flat_in = flatten(inputs)
    flat_out = flatten(expected)
    CASES.append((label, op, flat_in, flat_out, tolerance))


def f32(values):
    """Values rounded to float, as the script receives them."""
    return np.array(values, dtype=np.float32).astype(np.float64)


def vec(n, scale=3.0):
    return f32(RNG.uniform(-scale, scale, n))


def unit_quaternion():
    q = RNG.normal(size=4)
    return f32(q / np.linalg.norm(q))


def hamilton(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by,
                     aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw,
                     aw * bw - ax * bx - ay * by - az * bz])


def rotation_matrix(q):
    q = np.asarray(q, dtype=np.float64)
    q = q / np.linalg.norm(q)
    x, y, z, w = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def rotation_angle_degrees(a, b):
    relative = rotation_matrix(a).T @ rotation_matrix(b)
    return math.degrees(math.acos(max(-1.0, min(1.0, (np.trace(relative) - 1.0) / 2.0))))


def storage(m):
    return np.asarray(m).flatten(order="F")


def normalized(v):
    length = np.linalg.norm(v)
    return v / length if length > 1e-5 else np.zeros_like(v)


def angle_between(a, b):
    na, nb = normalized(a), normalized(b)
    return math.degrees(math.acos(max(-1.0, min(1.0, float(np.dot(na, nb))))))


def move_towards(a, b, step):
    delta = b - a
    distance = np.linalg.norm(delta)
    return b if distance <= step or distance == 0 else a + delta / distance * step


def vectors():
    for n, name in ((2, "Vector2"), (3, "Vector3"), (4, "Vector4")):
        for i in range(3):
            a, b, s = vec(n), vec(n), f32(RNG.uniform(0.5, 4.0))
            add("%s add #%d" % (name, i), name + ".Add", [a, b], a + b)
            add("%s subtract #%d" % (name, i), name + ".Subtract", [a, b], a - b)
            add("%s negate #%d" % (name, i), name + ".Negate", [a], -a)
            add("%s times scalar #%d" % (name, i), name + ".Multiply", [a, s], a * s)
            add("%s scalar times #%d" % (name, i), name + ".MultiplyLeft", [a, s], s * a)
            add("%s divide #%d" % (name, i), name + ".Divide", [a, s], a / s)
            add("%s scale #%d" % (name, i), name + ".Scale", [a, b], a * b)
            add("%s dot #%d" % (name, i), name + ".Dot", [a, b], [np.dot(a, b)])
            add("%s magnitude #%d" % (name, i), name + ".Magnitude", [a], [np.linalg.norm(a)])
            add("%s squared magnitude #%d" % (name, i), name + ".SqrMagnitude", [a], [np.dot(a, a)])
            add("%s normalized #%d" % (name, i), name + ".Normalized", [a], a / np.linalg.norm(a))
            add("%s normalize in place #%d" % (name, i), name + ".Normalize", [a], a / np.linalg.norm(a))
            add("%s distance #%d" % (name, i), name + ".Distance", [a, b], [np.linalg.norm(a - b)])
            add("%s min #%d" % (name, i), name + ".Min", [a, b], np.minimum(a, b))
            add("%s max #%d" % (name, i), name + ".Max", [a, b], np.maximum(a, b))
            for t in (-0.5, 0.0, 0.3, 1.0, 1.5):
                tc = min(max(t, 0.0), 1.0)
                add("%s lerp t=%g #%d" % (name, t, i), name + ".Lerp", [a, b, [t]], a + (b - a) * tc)
            distance = np.linalg.norm(b - a)
            for step in (0.25 * distance, distance, 2 * distance):
                add("%s move towards %.2f #%d" % (name, step / distance, i), name + ".MoveTowards", [a, b, [step]],
                    move_towards(a, b, f32(step)))
        zero = np.zeros(n)
        tiny = np.full(n, 1e-6)
        add(name + " zero normalizes to zero", name + ".Normalized", [zero], zero)
        add(name + " tiny normalizes to zero", name + ".Normalized", [tiny], zero)
        add(name + " move towards itself", name + ".MoveTowards", [tiny, tiny, [0.0]], tiny)
        a = vec(n)
        add(name + " equal to itself", name + ".Equals", [a, a], [1])
        add(name + " equal within 1e-6", name + ".Equals", [a, a + 1e-6], [1])
        add(name + " different at 1e-4", name + ".Equals", [a, a + 1e-4], [0])
        if n < 4:
            for i in range(2):
                a, b = vec(n), vec(n)
                add("%s angle #%d" % (name, i), name + ".Angle", [a, b], [angle_between(a, b)], 1e-3)
            add(name + " angle of opposite", name + ".Angle", [np.ones(n), -np.ones(n)], [180.0], 1e-3)
            add(name + " angle of parallel", name + ".Angle", [np.ones(n), 2 * np.ones(n)], [0.0], 0.1)
            for i, limit in enumerate((0.5, 100.0)):
                a = vec(n)
                expected = a / np.linalg.norm(a) * limit if np.linalg.norm(a) > limit else a
                add("%s clamp magnitude to %g" % (name, limit), name + ".ClampMagnitude", [a, [limit]], expected)
        else:
            for i in range(2):
                a, b = vec(4), vec(4)
                add("Vector4 project #%d" % i, "Vector4.Project", [a, b], b * np.dot(a, b) / np.dot(b, b))

    for i in range(3):
        a, b = vec(3), vec(3)
        add("Vector3 cross #%d" % i, "Vector3.Cross", [a, b], np.cross(a, b))
        add("Vector3 project #%d" % i, "Vector3.Project", [a, b], b * np.dot(a, b) / np.dot(b, b))
        normal = normalized(vec(3))
        add("Vector3 reflect #%d" % i, "Vector3.Reflect", [a, normal], a - 2 * np.dot(a, normal) * normal)
    add("Vector3 project on zero", "Vector3.Project", [vec(3), np.zeros(3)], np.zeros(3))
    add("Vector3 cross of axes", "Vector3.Cross", [[1, 0, 0], [0, 1, 0]], [0, 0, 1])
    add("Vector2 from Vector3 drops z", "Vector2.FromVector3", [[1, 2, 3]], [1, 2])
    add("Vector3 from Vector2 has zero z", "Vector3.FromVector2", [[1, 2]], [1, 2, 0])
    add("Vector4 from Vector3 has zero w", "Vector4.FromVector3", [[1, 2, 3]], [1, 2, 3, 0])

    # A critically damped spring x'' = -w^2 x - 2 w x' with w = 2 / smoothTime, from rest, in closed form.
    for smooth_time, seconds in ((0.3, 0.5), (0.5, 1.0), (1.0, 0.25)):
        omega = 2.0 / smooth_time
        start, target = np.array([4.0, -2.0, 1.0]), np.array([1.0, 1.0, 1.0])
        x0 = start - target
        position = target + x0 * (1 + omega * seconds) * math.exp(-omega * seconds)
        velocity = -x0 * omega * omega * seconds * math.exp(-omega * seconds)
        add("Vector3 smooth damp %g s over %g s" % (smooth_time, seconds), "Vector3.SmoothDamp",
            [start, target, [smooth_time, seconds]], np.concatenate([position, velocity]), 5e-3)
        add("Mathf smooth damp %g s over %g s" % (smooth_time, seconds), "Mathf.SmoothDamp",
            [start[:1], target[:1], [smooth_time, seconds]], [position[0], velocity[0]], 5e-3)


def quaternions():
    for i in range(4):
        a, b = unit_quaternion(), unit_quaternion()
        add("Quaternion product #%d" % i, "Quaternion.Multiply", [a, b], hamilton(a, b))
        v = vec(3)
        add("Quaternion rotates a point #%d" % i, "Quaternion.Rotate", [a, v], rotation_matrix(a) @ v)
        # The product rotates by b first: applying both in turn gives the same point.
        add("Quaternion product rotates b then a #%d" % i, "Quaternion.RotateByProduct", [a, b, v],
            rotation_matrix(a) @ (rotation_matrix(b) @ v))
        add("Quaternion dot #%d" % i, "Quaternion.Dot", [a, b], [np.dot(a, b)])
        add("Quaternion angle #%d" % i, "Quaternion.Angle", [a, b], [rotation_angle_degrees(a, b)], 2e-3)
        # Float rounding of a unit quaternion leaves its dot with itself a little below 1, and the angle
        # grows as the square root of that: hundredths of a degree.
        add("Quaternion angle to its negation #%d" % i, "Quaternion.Angle", [a, -a], [0.0], 0.1)
        add("Quaternion does not equal its negation #%d" % i, "Quaternion.Equals", [a, -a], [0])
        add("Quaternion equals itself #%d" % i, "Quaternion.Equals", [a, a], [1])
    # RotateTowards by less than the whole angle turns by exactly the step; more reaches the target.
    for i, fraction in enumerate((0.25, 0.5, 2.0)):
        a, b = unit_quaternion(), unit_quaternion()
        angle = rotation_angle_degrees(a, b)
        step = angle * fraction
        add("Quaternion rotate towards %g of the angle" % fraction, "Quaternion.RotateTowardsAngles", [a, b, [step]],
            [min(step, angle), max(angle - step, 0.0)], 5e-2)
    axis = normalized(np.array([1.0, 2.0, 3.0]))
    half = math.radians(90.0) / 2
    q = np.concatenate([axis * math.sin(half), [math.cos(half)]])
    add("Quaternion of 90 degrees about an axis rotates x", "Quaternion.Rotate", [q, [1, 0, 0]], rotation_matrix(q) @ [1, 0, 0])


def mathf():
    values = [-2.5, -1.0, -0.3, 0.0, 0.4, 1.0, 2.5, 7.25]
    unit = [-1.0, -0.6, 0.0, 0.25, 1.0]
    positive = [0.01, 0.5, 1.0, 2.0, 100.0]
    for v in values:
        add("Mathf.Sin(%g)" % v, "Mathf.Sin", [v], [math.sin(v)])
        add("Mathf.Cos(%g)" % v, "Mathf.Cos", [v], [math.cos(v)])
        add("Mathf.Tan(%g)" % v, "Mathf.Tan", [v], [math.tan(v)], 1e-4)
        add("Mathf.Atan(%g)" % v, "Mathf.Atan", [v], [math.atan(v)])
        add("Mathf.Exp(%g)" % v, "Mathf.Exp", [v], [math.exp(v)])
        add("Mathf.Abs(%g)" % v, "Mathf.Abs", [v], [abs(v)])
        add("Mathf.Ceil(%g)" % v, "Mathf.Ceil", [v], [math.ceil(v)])
        add("Mathf.Floor(%g)" % v, "Mathf.Floor", [v], [math.floor(v)])
        add("Mathf.CeilToInt(%g)" % v, "Mathf.CeilToInt", [v], [math.ceil(v)])
        add("Mathf.FloorToInt(%g)" % v, "Mathf.FloorToInt", [v], [math.floor(v)])
        add("Mathf.Sign(%g)" % v, "Mathf.Sign", [v], [-1.0 if v < 0 else 1.0])
        add("Mathf.Clamp01(%g)" % v, "Mathf.Clamp01", [v], [np.clip(v, 0, 1)])
        add("Mathf.Clamp(%g, -1, 2)" % v, "Mathf.Clamp", [v, -1, 2], [np.clip(v, -1, 2)])
        for length in (1.0, 3.0):
            add("Mathf.Repeat(%g, %g)" % (v, length), "Mathf.Repeat", [v, length], [np.mod(v, length)])
            cycle = np.mod(v, 2 * length)
            add("Mathf.PingPong(%g, %g)" % (v, length), "Mathf.PingPong", [v, length], [length - abs(cycle - length)])
    # Halves round to the even neighbour, as numpy rounds.
    for v in (-2.5, -1.5, -0.5, 0.5, 1.5, 2.5, 2.4, 2.6, -2.6):
        add("Mathf.Round(%g)" % v, "Mathf.Round", [v], [np.round(v)])
        add("Mathf.RoundToInt(%g)" % v, "Mathf.RoundToInt", [v], [np.round(v)])
    for v in unit:
        add("Mathf.Asin(%g)" % v, "Mathf.Asin", [v], [math.asin(v)])
        add("Mathf.Acos(%g)" % v, "Mathf.Acos", [v], [math.acos(v)])
    for v in positive:
        add("Mathf.Sqrt(%g)" % v, "Mathf.Sqrt", [v], [math.sqrt(v)])
        add("Mathf.Log(%g)" % v, "Mathf.Log", [v], [math.log(v)])
        add("Mathf.Log10(%g)" % v, "Mathf.Log10", [v], [math.log10(v)])
        add("Mathf.Log(%g, 2)" % v, "Mathf.LogBase", [v, 2], [math.log2(v)])
        add("Mathf.Pow(%g, 1.5)" % v, "Mathf.Pow", [v, 1.5], [v ** 1.5], 1e-4)
    for y, x in ((1, 1), (1, -1), (-1, -1), (0, -1), (2, 0), (-3, 0.5)):
        add("Mathf.Atan2(%g, %g)" % (y, x), "Mathf.Atan2", [y, x], [math.atan2(y, x)])
    for a, b in ((1, 2), (-3, -4), (2.5, 2.5)):
        add("Mathf.Min(%g, %g)" % (a, b), "Mathf.Min", [a, b], [min(a, b)])
        add("Mathf.Max(%g, %g)" % (a, b), "Mathf.Max", [a, b], [max(a, b)])
    many = [3.0, -1.0, 7.5, 0.0, -2.25]
    add("Mathf.Min of many", "Mathf.MinOfMany", many, [min(many)])
    add("Mathf.Max of many", "Mathf.MaxOfMany", many, [max(many)])
    add("Mathf.Min of none", "Mathf.MinOfMany", [], [0])
    for a, b, t in ((0, 10, 0.25), (0, 10, -1), (0, 10, 2), (5, -5, 0.5)):
        add("Mathf.Lerp(%g, %g, %g)" % (a, b, t), "Mathf.Lerp", [a, b, t], [a + (b - a) * np.clip(t, 0, 1)])
        add("Mathf.SmoothStep(%g, %g, %g)" % (a, b, t), "Mathf.SmoothStep", [a, b, t],
            [a + (b - a) * (lambda s: 3 * s * s - 2 * s ** 3)(np.clip(t, 0, 1))])
    for a, b, v in ((0, 10, 2.5), (0, 10, -5), (0, 10, 20), (10, 0, 2.5), (3, 3, 3)):
        expected = 0.0 if a == b else np.clip((v - a) / (b - a), 0, 1)
        add("Mathf.InverseLerp(%g, %g, %g)" % (a, b, v), "Mathf.InverseLerp", [a, b, v], [expected])
    for current, target, step in ((0, 10, 3), (0, 10, 30), (10, 0, 3), (5, 5, 1)):
        expected = target if abs(target - current) <= step else current + math.copysign(step, target - current)
        add("Mathf.MoveTowards(%g, %g, %g)" % (current, target, step), "Mathf.MoveTowards", [current, target, step], [expected])

    def shortest(a, b):
        # The difference b - a taken into (-180, 180].
        d = math.degrees(math.atan2(math.sin(math.radians(b - a)), math.cos(math.radians(b - a))))
        return 180.0 if abs(d + 180.0) < 1e-9 else d

    for a, b in ((10, 350), (350, 10), (0, 180), (-170, 170), (720, 45), (30, 60)):
        add("Mathf.DeltaAngle(%g, %g)" % (a, b), "Mathf.DeltaAngle", [a, b], [shortest(a, b)], 1e-3)
        add("Mathf.LerpAngle(%g, %g, 0.5)" % (a, b), "Mathf.LerpAngle", [a, b, 0.5], [a + shortest(a, b) * 0.5], 1e-3)
        add("Mathf.MoveTowardsAngle(%g, %g, 5)" % (a, b), "Mathf.MoveTowardsAngle", [a, b, 5],
            [a + math.copysign(min(5, abs(shortest(a, b))), shortest(a, b))], 1e-3)
    for a, b in ((1.0, 1.0 + 1e-7), (1.0, 1.0001), (0.0, 0.0), (1000.0, 1000.0001), (1000.0, 1000.01), (0.0, 1e-40)):
        expected = abs(float(f32(b)) - float(f32(a))) < max(1e-6 * max(abs(a), abs(b)), 8 * 1.401298464324817e-45)
        add("Mathf.Approximately(%g, %g)" % (a, b), "Mathf.Approximately", [a, b], [1 if expected else 0], 0)


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def colors():
    for i in range(3):
        a, b = f32(RNG.uniform(0, 1, 4)), f32(RNG.uniform(0, 1, 4))
        s = f32(RNG.uniform(0.5, 2))
        add("Color add #%d" % i, "Color.Add", [a, b], a + b)
        add("Color subtract #%d" % i, "Color.Subtract", [a, b], a - b)
        add("Color product #%d" % i, "Color.Multiply", [a, b], a * b)
        add("Color times scalar #%d" % i, "Color.MultiplyScalar", [a, s], a * s)
        add("Color divide #%d" % i, "Color.Divide", [a, s], a / s)
        add("Color grayscale #%d" % i, "Color.Grayscale", [a], [a[:3] @ [0.299, 0.587, 0.114]])
        add("Color linear #%d" % i, "Color.Linear", [a], [srgb_to_linear(c) for c in a[:3]] + [a[3]], 1e-4)
        for t in (-1.0, 0.4, 2.0):
            add("Color lerp t=%g #%d" % (t, i), "Color.Lerp", [a, b, [t]], a + (b - a) * np.clip(t, 0, 1))
    # Bytes: below 0 gives 0, above 1 gives 255, else channel * 255 rounded half up.
    channels = [-0.5, 0.0, 0.001, 0.5, 0.998, 1.0, 1.5, 0.2]
    for i in range(0, len(channels), 4):
        c = channels[i:i + 4]
        expected = [0 if v <= 0 else 255 if v > 1 else math.floor(v * 255 + 0.5) for v in c]
        add("Color to Color32 #%d" % (i // 4), "Color.ToColor32", [c], expected, 0)
    for c in ((0, 128, 255, 64), (1, 2, 3, 4)):
        add("Color32 to Color %s" % (c,), "Color32.ToColor", [c], np.array(c) / 255.0)
    for t in (0.5, 0.25, 3.0):
        a, b = np.array([0, 100, 255, 10]), np.array([255, 0, 0, 20])
        # Each channel truncated.
        add("Color32 lerp t=%g" % t, "Color32.Lerp", [a, b, [t]], np.floor(a + (b - a) * np.clip(t, 0, 1)), 0)
    a = f32(RNG.uniform(0, 1, 4))
    add("Color equal within 1e-6", "Color.Equals", [a, a + 1e-6], [1])
    add("Color different at 1e-3", "Color.Equals", [a, a + 1e-3], [0])


def rects_bounds_rays_matrices():
    for left, top, right, bottom in ((1, 2, 5, 7), (-3, -1, 2, 0.5)):
        add("Rect.MinMaxRect %g %g %g %g" % (left, top, right, bottom), "Rect.MinMaxRect", [left, top, right, bottom],
            [left, top, right - left, bottom - top])
    r = [1.0, 2.0, 4.0, 6.0]
    add("Rect centre", "Rect.Center", [r], [3, 5])
    add("Rect maximum edges", "Rect.Max", [r], [5, 8])
    add("Rect minimum edge moved keeps the maximum", "Rect.SetMin", [r, [0, 0]], [0, 0, 5, 8])
    add("Rect maximum edge moved keeps the minimum", "Rect.SetMax", [r, [10, 10]], [1, 2, 9, 8])
    add("Rect centre moved keeps the size", "Rect.SetCenter", [r, [0, 0]], [-2, -3, 4, 6])
    for point, inside in (([1, 2], 1), ([4.99, 7.99], 1), ([5, 5], 0), ([3, 8], 0), ([0.99, 3], 0)):
        add("Rect contains %s" % (point,), "Rect.Contains", [r, point], [inside], 0)
    for other, overlaps in (([4, 7, 2, 2], 1), ([5, 2, 1, 1], 0), ([-1, -1, 10, 10], 1), ([2, 8, 1, 1], 0)):
        add("Rect overlaps %s" % (other,), "Rect.Overlaps", [r, other], [overlaps], 0)

    for i in range(3):
        center, size = vec(3), f32(RNG.uniform(0.5, 4, 3))
        lo, hi = center - size / 2, center + size / 2
        add("Bounds min and max #%d" % i, "Bounds.MinMax", [center, size], np.concatenate([lo, hi]))
        new_lo, new_hi = np.minimum(vec(3), vec(3)), np.maximum(vec(3), vec(3))
        add("Bounds set min and max #%d" % i, "Bounds.SetMinMax", [center, size, new_lo, new_hi],
            np.concatenate([(new_lo + new_hi) / 2, new_hi - new_lo]))
        point = vec(3, 6)
        grown_lo, grown_hi = np.minimum(lo, point), np.maximum(hi, point)
        add("Bounds encapsulate point #%d" % i, "Bounds.EncapsulatePoint", [center, size, point],
            np.concatenate([(grown_lo + grown_hi) / 2, grown_hi - grown_lo]))
        other_center, other_size = vec(3, 6), f32(RNG.uniform(0.5, 4, 3))
        o_lo, o_hi = other_center - other_size / 2, other_center + other_size / 2
        u_lo, u_hi = np.minimum(lo, o_lo), np.maximum(hi, o_hi)
        add("Bounds encapsulate bounds #%d" % i, "Bounds.EncapsulateBounds", [center, size, other_center, other_size],
            np.concatenate([(u_lo + u_hi) / 2, u_hi - u_lo]))
        overlap = bool(np.all(lo <= o_hi) and np.all(o_lo <= hi))
        add("Bounds intersects #%d" % i, "Bounds.Intersects", [center, size, other_center, other_size], [int(overlap)], 0)
        add("Bounds expand #%d" % i, "Bounds.Expand", [center, size, [1.5]], np.concatenate([center, size + 1.5]))
    add("Bounds touching intersect", "Bounds.Intersects", [[0, 0, 0], [2, 2, 2], [2, 0, 0], [2, 2, 2]], [1], 0)
    add("Bounds apart do not intersect", "Bounds.Intersects", [[0, 0, 0], [2, 2, 2], [2.01, 0, 0], [2, 2, 2]], [0], 0)

    for i in range(3):
        origin, direction, distance = vec(3), vec(3), f32(RNG.uniform(-5, 5))
        add("Ray point #%d" % i, "Ray.GetPoint", [origin, direction, [distance]],
            origin + direction / np.linalg.norm(direction) * distance)
        add("Ray direction is unit #%d" % i, "Ray.Direction", [origin, direction], direction / np.linalg.norm(direction))

    for i in range(3):
        a, b = f32(RNG.uniform(-2, 2, (4, 4))), f32(RNG.uniform(-2, 2, (4, 4)))
        v4, v3 = vec(4), vec(3)
        add("Matrix4x4 product #%d" % i, "Matrix4x4.Multiply", [storage(a), storage(b)], storage(a @ b), 1e-4)
        add("Matrix4x4 times Vector4 #%d" % i, "Matrix4x4.MultiplyVector4", [storage(a), v4], a @ v4, 1e-4)
        homogeneous = a @ np.append(v3, 1.0)
        add("Matrix4x4 point 3x4 #%d" % i, "Matrix4x4.MultiplyPoint3x4", [storage(a), v3], homogeneous[:3], 1e-4)
        add("Matrix4x4 vector #%d" % i, "Matrix4x4.MultiplyVector", [storage(a), v3], a[:3, :3] @ v3, 1e-4)
        add("Matrix4x4 row 2 #%d" % i, "Matrix4x4.GetRow", [storage(a), [2]], a[2, :])
        add("Matrix4x4 column 1 #%d" % i, "Matrix4x4.GetColumn", [storage(a), [1]], a[:, 1])
        # A projection whose w stays well away from zero for the point.
        projection = a.copy()
        projection[3, :] = [0.1, -0.2, 0.15, 3.0]
        projected = projection @ np.append(v3, 1.0)
        add("Matrix4x4 projected point #%d" % i, "Matrix4x4.MultiplyPoint", [storage(projection), v3], projected[:3] / projected[3],
            1e-4)
        add("Matrix4x4 element (1, 3) #%d" % i, "Matrix4x4.Element", [storage(a), [1, 3]], [a[1, 3]])
        # Translation, rotation and scale composed; the rotation through the engine's TRS.
        t, q, s = vec(3), unit_quaternion(), f32(RNG.uniform(0.5, 2, 3))
        trs = np.eye(4)
        trs[:3, :3] = rotation_matrix(q) @ np.diag(s)
        trs[:3, 3] = t
        add("Matrix4x4 TRS moves a point #%d" % i, "Matrix4x4.TRSPoint", [t, q, s, v3], (trs @ np.append(v3, 1.0))[:3], 1e-4)
    s = f32([2, 3, 4])
    add("Matrix4x4 scale", "Matrix4x4.Scale", [s], storage(np.diag(np.append(s, 1.0))))
    a = f32(RNG.uniform(-2, 2, (4, 4)))
    add("Matrix4x4 equal to itself", "Matrix4x4.Equals", [storage(a), storage(a)], [1], 0)
    b = a.copy()
    b[3, 2] += 0.01
    add("Matrix4x4 different in one element", "Matrix4x4.Equals", [storage(a), storage(b)], [0], 0)


def literal(value):
    value = float(np.float32(value))
    if not math.isfinite(value):
        raise SystemExit("no literal for %s" % value)
    return "%.9gF" % value


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: ManagedMathCases.py <output .cs>")
    vectors()
    quaternions()
    mathf()
    colors()
    rects_bounds_rays_matrices()
    lines = ["// Made by ManagedMathCases.py; do not edit.", "public static partial class ManagedMathCases", "{",
             "    public static readonly Case[] All = {"]
    for label, op, inputs, expected, tolerance in CASES:
        lines.append('        new Case("%s", "%s", new float[] { %s }, new float[] { %s }, %s),' % (
            label.replace('"', "'"), op, ", ".join(literal(v) for v in inputs), ", ".join(literal(v) for v in expected),
            literal(tolerance)))
    lines += ["    };", "}", ""]
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
