#include "Tests/Support/Engine/ObjectBytes.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

std::vector<uint8_t> WriteObjectBytes(Object& object)
{
    SerializationByteArray bytes;
    WriteObjectToVector(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    if (swap)
    {
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(kFlagSwapBytes);
        cache.InitRead(cacher, 0, bytes.size());
        object.VirtualRedirectTransfer(reader);
        cache.End();
        return !cache.IsOutOfBounds();
    }
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}

bool SafeReadObjectBytes(Object& object, const TypeTree& storedTree, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(storedTree, 0, bytes.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}
