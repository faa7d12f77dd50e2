#!/usr/bin/python3
"""scipy's rotations of Euler angles: input lines "x y z" in degrees, output lines "qx qy qz qw" of the
rotation Ry(y) Rx(x) Rz(z) (intrinsic Y, X, Z: about z first, then x, then y)."""
import sys

from scipy.spatial.transform import Rotation

for line in sys.stdin.read().splitlines():
    if not line.strip():
        continue
    x, y, z = (float(v) for v in line.split())
    q = Rotation.from_euler("YXZ", [y, x, z], degrees=True).as_quat()
    print("%.9g %.9g %.9g %.9g" % tuple(q))
