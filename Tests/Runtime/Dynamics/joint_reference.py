#!/usr/bin/python3
"""Reference answers of the joint tests, written without the engine's code.

  joint_reference.py layouts -> one line per stored joint, "kind order hexbytes", packed with struct
  joint_reference.py drive   -> for each line "rx ry rz rw ax ay az sx sy sz tx ty tz tw" on standard
                                input (the Transform's world rotation, the joint axis, the swing axis
                                and a target rotation), the drive orientation the kit receives,
                                F * T^-1 * F^-1 with F the joint frame's rotation (rows: axis, swing
                                axis, their cross product, all in world space) times R^-1, from scipy
"""
import struct
import sys

import numpy as np
from scipy.spatial.transform import Rotation


def layouts():
    for order, name in (("<", "little"), (">", "big")):
        # Component part (m_GameObject file 0, path 0), m_ConnectedBody (file 0, path 0), m_Anchor, m_Axis.
        pre = struct.pack(order + "iiii3f3f", 0, 0, 0, 0, 0.5, 1.5, -2.0, 0.0, 0.0, 1.0)
        brk = struct.pack(order + "ff", 250.0, 125.0)
        # m_UseSpring, align, m_Spring (spring, damper, targetPosition), m_UseMotor, align, m_Motor
        # (targetVelocity, force, freeSpin), m_UseLimits, align, m_Limits (min, max, minBounce, maxBounce).
        hinge = pre + struct.pack(order + "?xxx3f?xxxffi?xxx4f", True, 10.0, 1.0, 45.0, False, 90.0, 20.0, 1, True,
                                  -30.0, 60.0, 0.25, 0.5) + brk
        # No anchor, no axis.
        fixed = struct.pack(order + "iiii", 0, 0, 0, 0) + brk
        # Anchor but no axis; m_Spring, m_Damper, m_MinDistance, m_MaxDistance.
        spring = struct.pack(order + "iiii3f", 0, 0, 0, 0, 0.5, 1.5, -2.0) + struct.pack(order + "4f", 8.0, 0.75, 0.25, 1.25) + brk
        # m_SwingAxis, the four soft limits (limit, bounciness, spring, damper).
        character = pre + struct.pack(order + "3f16f", 0.0, 0.0, 1.0,
                                      -15.0, 0.1, 1.0, 2.0,
                                      35.0, 0.2, 3.0, 4.0,
                                      25.0, 0.3, 5.0, 6.0,
                                      12.0, 0.4, 7.0, 8.0) + brk
        drive = lambda m, s, d, f: struct.pack(order + "i3f", m, s, d, f)
        configurable = pre + struct.pack(order + "3f6i", 0.0, 1.0, 0.0, 0, 1, 2, 1, 0, 2)
        configurable += struct.pack(order + "20f", 0.5, 0.1, 1.0, 2.0,  # linear limit
                                    -10.0, 0.2, 3.0, 4.0,             # low angular x
                                    20.0, 0.3, 5.0, 6.0,              # high angular x
                                    30.0, 0.4, 7.0, 8.0,              # angular y
                                    40.0, 0.5, 9.0, 10.0)             # angular z
        configurable += struct.pack(order + "3f3f", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0)  # target position, velocity
        configurable += drive(1, 11.0, 12.0, 13.0) + drive(2, 14.0, 15.0, 16.0) + drive(3, 17.0, 18.0, 19.0)
        configurable += struct.pack(order + "4f3fi", 0.0, 0.0, 0.6, 0.8, 7.0, 8.0, 9.0, 1)  # target rotation, angular velocity, mode
        configurable += drive(2, 21.0, 22.0, 23.0) + drive(1, 24.0, 25.0, 26.0) + drive(3, 27.0, 28.0, 29.0)
        configurable += struct.pack(order + "iff??xx", 2, 0.5, 10.0, True, True) + brk
        for kind, data in (("hinge", hinge), ("fixed", fixed), ("spring", spring), ("character", character),
                           ("configurable", configurable)):
            print(kind, name, data.hex())


def drive():
    for line in sys.stdin:
        v = [float(x) for x in line.split()]
        if not v:
            continue
        rotation = Rotation.from_quat(v[0:4])
        axis = np.array(v[4:7])
        if axis @ axis < 1e-5:
            axis = np.array([1.0, 0.0, 0.0])
        axis = axis / np.linalg.norm(axis)
        swing = np.array(v[7:10])
        swing = swing - axis * (axis @ swing)
        swing = swing / np.linalg.norm(swing)
        a = rotation.apply(axis)
        n = rotation.apply(swing)
        frame = Rotation.from_matrix(np.array([a, n, np.cross(a, n)])) * rotation.inv()
        target = Rotation.from_quat(v[10:14])
        print(" ".join("%.9f" % x for x in (frame * target.inv() * frame.inv()).as_quat()))


if __name__ == "__main__":
    {"layouts": layouts, "drive": drive}[sys.argv[1]]()
