#include "Tests/Runtime/Misc/Settings/SettingsTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Serialize/PersistentManager/TransferUtility.h"

namespace
{


class SettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AddSettingsClassesToRegistry();
        StartObjectModel(kObjectModelClassesOnly);
    }
    void TearDown() override
    {
        StopObjectModel();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);
}

SerializationByteArray Bytes::Array() const
{
    SerializationByteArray array;
    for (uint8_t b : data)
        array.push_back(b);
    return array;
}

std::vector<uint8_t> ToVector(const SerializationByteArray& array) { return std::vector<uint8_t>(array.begin(), array.end()); }

bool StreamRead(Object& object, const Bytes& bytes, bool swapped)
{
    SerializationByteArray array = bytes.Array();
    MemoryCacheReader cacher(array);
    size_t end;
    bool outOfBounds;
    if (swapped)
    {
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, array.size());
        object.VirtualRedirectTransfer(reader);
        end = cache.End();
        outOfBounds = cache.IsOutOfBounds();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, array.size());
        object.VirtualRedirectTransfer(reader);
        end = cache.End();
        outOfBounds = cache.IsOutOfBounds();
    }
    return !outOfBounds && end == array.size();
}

std::vector<uint8_t> StreamWrite(Object& object)
{
    SerializationByteArray data;
    WriteObjectToVector(object, data);
    return ToVector(data);
}

bool SafeReadWithTree(Object& object, const TypeTree& stored, const Bytes& bytes, TransferInstructionFlags flags)
{
    SerializationByteArray array = bytes.Array();
    MemoryCacheReader cacher(array);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, array.size(), flags);
    cache.InitRead(cacher, 0, array.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}

bool SafeReadWithOwnTree(Object& object, const Bytes& bytes)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, kNoTransferInstructionFlags);
    return SafeReadWithTree(object, tree, bytes);
}
