#!/usr/bin/python3
"""zlib.crc32 of texts, one hex-encoded text per input line, one decimal CRC per output line. With
--keywords the texts are the reserved keywords of the animation core library, in their order, written
here from the library's documentation, each output line being "<crc> <text>"."""
import sys
import zlib

KEYWORDS = (
    "T Q S A B C D E X Y Z W Result Min Max Value MinMin MinMax MaxMin MaxMax In Out RangeA RangeB RangeC "
    "RangeD RangeE WeightA WeightB WeightC WeightD WeightE OutA OutB OutC OutD OutE Num Den Rem DampTime "
    "DeltaTime PreviousValue GravityWeight SrcRefX DstRefX SrcPivotX DstPivotX RefWeight PivotWeight XI XO "
    "Condition StateTime StateSpeed StateExitTime DoTransition NextStateStartTime TransitionDuration "
    "TransitionOffset TransitionStartTime StateMachineWeight TransitionTime BlendWeight StateWeight "
    "StabilizeFeet RootX LeftFoot.WeightT LeftFoot.WeightR RightFoot.WeightT RightFoot.WeightR ComputeSource "
    "LookAt LeftFootX RightFootX LeftFootSpeedT LeftFootSpeedQ RightFootSpeedT RightFootSpeedQ "
    "LeftFootStableT LeftFootStableQ RightFootStableT RightFootStableQ RootSpeedT RootSpeedQ RootStableT "
    "RootStableQ LeftFootProjX RightFootProjX PlantFeet LeftFootSafeX RightFootSafeX PositionX PositionY "
    "PositionZ QuaternionX QuaternionY QuaternionZ QuaternionW ScaleX ScaleY ScaleZ"
).split()

def main():
    if sys.argv[1] == "--keywords":
        assert len(KEYWORDS) == 102
        with open(sys.argv[2], "w") as out:
            for k in KEYWORDS:
                out.write("%d %s\n" % (zlib.crc32(k.encode()), k))
        return
    with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
        for line in f:
            out.write("%d\n" % zlib.crc32(bytes.fromhex(line.strip())))

main()
