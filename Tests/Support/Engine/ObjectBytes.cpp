#include "Tests/Support/Engine/ObjectBytes.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
TransferInstructionFlags ReadFlags(bool swap, uint32_t flags)
{
    return TransferInstructionFlags(flags | (swap ? uint32_t(kFlagSwapBytes) : 0u));
}

template<bool kSwap>
bool StreamRead(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags, size_t& end)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(ReadFlags(kSwap, flags));
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    end = cache.End();
    return !cache.IsOutOfBounds();
}

bool StreamRead(Object& object, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags, size_t& end)
{
    return swap ? StreamRead<true>(object, bytes, flags, end) : StreamRead<false>(object, bytes, flags, end);
}
} // namespace

std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t flags)
{
    SerializationByteArray bytes;
    WriteObjectToVector(object, bytes, TransferInstructionFlags(flags));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags)
{
    size_t end = 0;
    return StreamRead(object, bytes, swap, flags, end);
}

bool ReadAllObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags)
{
    size_t end = 0;
    return StreamRead(object, bytes, swap, flags, end) && end == bytes.size();
}

bool SafeReadObjectBytes(Object& object, const TypeTree& storedTree, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(storedTree, 0, bytes.size(), ReadFlags(swap, flags));
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}
