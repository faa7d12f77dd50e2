#pragma once
// The packed form of one rotation curve: key times as increments in hundredths of a second, rotations
// in 32 bits each, slopes in 6 bits over one shared range (the in-slopes of all keys, then their
// out-slopes when any differs). Lossy; plain value, any thread.

#include <cstdint>
#include <string>

#include "Runtime/Mesh/CompressedMesh.h"

struct QuaternionCurve;

class CompressedAnimationCurve
{
public:
    // Fills this (new) record from the curve.
    void CompressQuatCurve(const QuaternionCurve& curve);
    // Overwrites the curve's keys, infinity codes and path. False, with the reason and the curve
    // untouched, when the record's counts, bit sizes or data lengths do not fit together.
    bool DecompressQuatCurve(QuaternionCurve& curve, std::string* reason = nullptr) const;

    void CompressTimeKeys(const QuaternionCurve& curve);
    void DecompressTimeKeys(QuaternionCurve& curve) const;

    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 2;
    int32_t m_PostInfinity = 2;
    std::string m_Path;

    DECLARE_SERIALIZE_NO_PPTR(CompressedAnimationCurve)
};

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}
