#!/usr/bin/python3
"""scipy's Euler angles of rotations: input lines "x y z w" (a unit quaternion), output lines "ex ey ez"
such that the rotation is Rz(ez) Ry(ey) Rx(ex) (intrinsic z, y, x)."""
import sys

from scipy.spatial.transform import Rotation

with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
    for line in f:
        q = [float(v) for v in line.split()]
        ez, ey, ex = Rotation.from_quat(q).as_euler("ZYX")
        out.write("%.9g %.9g %.9g\n" % (ex, ey, ez))
