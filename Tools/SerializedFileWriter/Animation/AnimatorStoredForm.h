#pragma once
// The animator assets are made the way the player loads them: their stored form is laid out field by
// field (the constant through its own transfer) and read back into the object by the object's own
// transfer, which rebuilds the constant in the object's allocator.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/generic/Memory.h"

// The bytes `write` transfers, with the allocator as the transfer's user data (the constants' links).
template<class Write>
SerializationByteArray AnimatorStoredBytes(gaitrix::memory::Allocator& allocator, Write write)
{
    SerializationByteArray bytes;
    MemoryCacheWriter writer(bytes);
    StreamedBinaryWrite<false> out;
    out.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    out.GetCachedWriter().InitWrite(writer);
    out.SetUserData(&allocator);
    write(out);
    out.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The object read from the bytes by its own transfer, which must take them all.
inline bool ReadAnimatorStoredBytes(Object& object, const SerializationByteArray& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> in;
    CachedReader& cache = in.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(in);
    return !cache.IsOutOfBounds() && cache.End() == bytes.size();
}
