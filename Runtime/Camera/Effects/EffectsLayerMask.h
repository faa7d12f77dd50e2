#pragma once
// A layer mask as projectors and lens flares store it: a "BitField" of version 2 holding "m_Bits".

#include <cstdint>

#include "Runtime/Utilities/SerializationMetaFlags.h"

struct EffectsLayerMask
{
    uint32_t m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
    }
};
