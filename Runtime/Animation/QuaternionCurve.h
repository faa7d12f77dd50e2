#pragma once
// A rotation curve of an animation clip: the transform path it animates and its quaternion curve.

#include <string>

#include "Runtime/Curves/AnimationCurve.h"

struct QuaternionCurve
{
    AnimationCurveQuat curve;
    std::string path;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};
