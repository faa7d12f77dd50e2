# Independent answers for the character controller and constant force tests: the controller's stored
# bytes packed with struct, and a body's velocities under constant forces from scipy's rotations.
import struct
import sys

import numpy as np
from scipy.spatial.transform import Rotation


def layouts(game_object):
    # Component base (the game object's reference), then height, radius, slope limit, step offset, skin
    # width, minimum move distance and the centre.
    for order in ("<", ">"):
        for label, slope, skin in (("v2", 60.0, 0.125), ("refused", 45.0, -0.1)):
            data = struct.pack(order + "ii", game_object, 0) + struct.pack(order + "6f3f", 1.5, 0.25, slope, 0.4, skin, 0.01, 0.0, 0.75, -0.5)
            print(label, "big" if order == ">" else "little", data.hex())


def constant_force(args):
    # Body of mass m, a unit cube (inertia m/6 about every axis), rotated by the rotation vector; n steps
    # of dt under a world force, a relative force and a relative torque.
    rotvec = np.array(args[0:3], dtype=float)
    force = np.array(args[3:6], dtype=float)
    relative_force = np.array(args[6:9], dtype=float)
    relative_torque = np.array(args[9:12], dtype=float)
    mass, steps, dt = float(args[12]), int(args[13]), float(args[14])
    r = Rotation.from_rotvec(rotvec).as_matrix()
    t = steps * dt
    velocity = (force + r @ relative_force) / mass * t
    angular = r @ relative_torque / (mass / 6.0) * t
    print(" ".join("%.9g" % v for v in np.concatenate([velocity, angular])))


if __name__ == "__main__":
    if sys.argv[1] == "layouts":
        layouts(int(sys.argv[2]))
    else:
        constant_force(sys.argv[2:])
