#!/usr/bin/python3
"""The 134 muscle-clip curve names, written from their own table, each with the CRC-32 that zlib
computes for it: one line per curve, "name<TAB>id" in curve order."""
import zlib

TQ = ["T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"]
GOALS = ["LeftFoot", "RightFoot", "LeftHand", "RightHand"]
PARTS = [("Spine", ["Front-Back", "Left-Right", "Twist Left-Right"]),
         ("Chest", ["Front-Back", "Left-Right", "Twist Left-Right"]),
         ("Neck", ["Nod Down-Up", "Tilt Left-Right", "Turn Left-Right"]),
         ("Head", ["Nod Down-Up", "Tilt Left-Right", "Turn Left-Right"])]
SIDE = {
    "eyes": ["Eye Down-Up", "Eye In-Out"],
    "leg": ["Upper Leg Front-Back", "Upper Leg In-Out", "Upper Leg Twist In-Out", "Lower Leg Stretch",
            "Lower Leg Twist In-Out", "Foot Up-Down", "Foot Twist In-Out", "Toes Up-Down"],
    "arm": ["Shoulder Down-Up", "Shoulder Front-Back", "Arm Down-Up", "Arm Front-Back", "Arm Twist In-Out",
            "Forearm Stretch", "Forearm Twist In-Out", "Hand Down-Up", "Hand In-Out"],
}
FINGERS = ["Thumb", "Index", "Middle", "Ring", "Little"]
FINGER_DOFS = ["1 Stretched", "Spread", "2 Stretched", "3 Stretched"]

names = ["Motion" + c for c in TQ] + ["Root" + c for c in TQ]
names += [g + c for g in GOALS for c in TQ]
names += ["%s %s" % (part, m) for part, muscles in PARTS for m in muscles]
names += ["%s %s" % (side, m) for side in ("Left", "Right") for m in SIDE["eyes"]]
names += ["Jaw Close", "Jaw Left-Right"]
names += ["%s %s" % (side, m) for side in ("Left", "Right") for m in SIDE["leg"]]
names += ["%s %s" % (side, m) for side in ("Left", "Right") for m in SIDE["arm"]]
names += ["%sHand.%s.%s" % (side, f, d) for side in ("Left", "Right") for f in FINGERS for d in FINGER_DOFS]
assert len(names) == 134
for name in names:
    print("%s\t%d" % (name, zlib.crc32(name.encode())))
