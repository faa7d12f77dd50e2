#!/usr/bin/python3
"""The synthetic humanoid rig of the animation tests: a root node, the 24 body bones and both hands
(15 phalanges each) standing in a T-pose, every global rotation identity, y up, facing +z, the
character's left at -x, arms and legs straight (each hand and foot on the line of its forearm or lower
leg, so that a hand's or foot's twist axis is its limb's). One row per node: name, parent, global position, the body bone or hand bone it
is (-1 for none), and whether the bone is optional (a rig with only the required bones drops those,
each child taking the nearest kept ancestor as parent).

  humanoid_rig.py table             the rows, one node per line:
                                    "name parent x y z bone leftHandBone rightHandBone optional"
  humanoid_rig.py masscenter FILE   for each line of FILE (the 24 body bone positions, x y z each, "nan"
                                    for an absent bone) the body mass centre, by the bone mass-centre
                                    rules and default masses folded as for absent bones, in float64
"""
import math
import sys

import numpy as np

BONES = ["Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot",
         "Spine", "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
         "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye",
         "Jaw"]
OPTIONAL = {"Chest", "Neck", "LeftShoulder", "RightShoulder", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw"}
MASSES = [12, 10, 10, 4, 4, 0.8, 0.8, 2.5, 24, 1, 4, 0.5, 0.5, 2, 2, 1.5, 1.5, 0.5, 0.5, 0.2, 0.2, 0, 0, 0]
FINGERS = ["Thumb", "Index", "Middle", "Ring", "Little"]
PHALANGES = ["Proximal", "Intermediate", "Distal"]

# Left side (x <= 0) and the middle; the right side mirrors x.
LEFT_BODY = [
    # name, parent, position
    ("Hips", "Root", (0.0, 1.0, 0.0)),
    ("LeftUpperLeg", "Hips", (-0.1, 0.95, 0.0)),
    ("LeftLowerLeg", "LeftUpperLeg", (-0.1, 0.5, 0.0)),
    ("LeftFoot", "LeftLowerLeg", (-0.1, 0.09, 0.0)),
    ("LeftToes", "LeftFoot", (-0.1, 0.02, 0.14)),
    ("Spine", "Hips", (0.0, 1.1, 0.0)),
    ("Chest", "Spine", (0.0, 1.3, 0.0)),
    ("Neck", "Chest", (0.0, 1.55, 0.0)),
    ("Head", "Neck", (0.0, 1.65, 0.0)),
    ("LeftEye", "Head", (-0.03, 1.72, 0.08)),
    ("Jaw", "Head", (0.0, 1.62, 0.05)),
    ("LeftShoulder", "Chest", (-0.05, 1.48, 0.0)),
    ("LeftUpperArm", "LeftShoulder", (-0.18, 1.48, 0.0)),
    ("LeftLowerArm", "LeftUpperArm", (-0.45, 1.48, -0.01)),
    ("LeftHand", "LeftLowerArm", (-0.7, 1.48, 0.0)),
]
# Per finger: the proximal, intermediate and distal positions of the left hand.
LEFT_FINGERS = [
    [(-0.73, 1.47, 0.04), (-0.76, 1.46, 0.06), (-0.78, 1.45, 0.07)],
    [(-0.79, 1.48, 0.03), (-0.83, 1.48, 0.03), (-0.86, 1.48, 0.03)],
    [(-0.8, 1.48, 0.01), (-0.845, 1.48, 0.01), (-0.875, 1.48, 0.01)],
    [(-0.79, 1.48, -0.01), (-0.83, 1.48, -0.01), (-0.86, 1.48, -0.01)],
    [(-0.78, 1.48, -0.03), (-0.81, 1.48, -0.03), (-0.83, 1.48, -0.03)],
]


def mirrored(name):
    return name.replace("Left", "Right") if name.startswith("Left") else name


def rows():
    """(name, parent, (x, y, z), bone, left hand bone, right hand bone, optional), parents first."""
    out = [("Root", "-", (0.0, 0.0, 0.0), -1, -1, -1, 0)]
    for name, parent, p in LEFT_BODY:
        out.append((name, parent, p, BONES.index(name), -1, -1, int(name in OPTIONAL)))
        if name.startswith("Left"):
            right = mirrored(name)
            out.append((right, mirrored(parent), (-p[0], p[1], p[2]), BONES.index(right), -1, -1, int(right in OPTIONAL)))
    for side in ("Left", "Right"):
        sign = 1.0 if side == "Left" else -1.0
        for f, finger in enumerate(FINGERS):
            parent = side + "Hand"
            for k, phalange in enumerate(PHALANGES):
                name = "%s%s%s" % (side, finger, phalange)
                p = LEFT_FINGERS[f][k]
                hand_bone = f * 3 + k
                out.append((name, parent, (sign * p[0], p[1], p[2]), -1,
                            hand_bone if side == "Left" else -1, hand_bone if side == "Right" else -1, 0))
                parent = name
    return out


def bone_mass_center(p, bone, present):
    third = 0.33333334
    rules = {
        0: lambda: (p[1] + p[2] + p[7]) * third,
        1: lambda: (p[1] + p[3]) * 0.5, 2: lambda: (p[2] + p[4]) * 0.5,
        3: lambda: (p[3] + p[5]) * 0.5, 4: lambda: (p[4] + p[6]) * 0.5,
        7: lambda: (p[7] + p[8]) * 0.5 if present[8] else p[7] * 0.1 + (p[13] + p[14]) * 0.45,
        8: lambda: (p[8] + p[9] + p[11] + p[12]) * 0.25 if present[9] and present[11] and present[12]
        else (p[8] + p[13] + p[14]) * third,
        9: lambda: (p[9] + p[10]) * 0.5, 11: lambda: (p[11] + p[13]) * 0.5, 12: lambda: (p[12] + p[14]) * 0.5,
        13: lambda: (p[13] + p[15]) * 0.5, 14: lambda: (p[14] + p[16]) * 0.5,
        15: lambda: (p[13] + p[17]) * 0.5, 16: lambda: (p[16] + p[18]) * 0.5,
    }
    return rules[bone]() if bone in rules else p[bone]


def folded_masses(present):
    m = [x / 82.5 for x in MASSES]
    for absent, into in ((9, 8), (11, 8), (12, 8), (8, 7), (19, 5), (20, 6)):
        if not present[absent]:
            m[into] += m[absent]
            m[absent] = 0.0
    return m


def mass_center(p):
    present = [not math.isnan(v[0]) for v in p]
    m = folded_masses(present)
    total = np.zeros(3)
    weight = 0.0
    for b in range(24):
        if present[b]:
            total += m[b] * bone_mass_center(p, b, present)
            weight += m[b]
    return total / weight


def main():
    if sys.argv[1] == "table":
        for name, parent, p, bone, left, right, optional in rows():
            print("%s %s %.9g %.9g %.9g %d %d %d %d" % (name, parent, p[0], p[1], p[2], bone, left, right, optional))
    elif sys.argv[1] == "masscenter":
        with open(sys.argv[2]) as f:
            for line in f:
                v = [float(x) for x in line.split()]
                p = [np.array(v[3 * i:3 * i + 3], dtype=np.float64) for i in range(24)]
                print(" ".join("%.9g" % x for x in mass_center(p)))


main()
