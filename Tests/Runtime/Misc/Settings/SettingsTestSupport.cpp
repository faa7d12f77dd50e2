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
std::vector<std::string>* s_Captured = nullptr;

void CaptureLog(const char* message, const char*, LogType) { s_Captured->push_back(message ? message : ""); }

class SettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        BaseObjectManager::StaticInitialize();
        EventManager::StaticInitialize();
        AddSettingsClassesToRegistry();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Nerin::InitializeMessageIdentifiers();
        ManagerContextInitializeClasses();
        Object::CallInitializeClass();
    }
    void TearDown() override
    {
        Nerin::CleanupMessageHandlers();
        Object::CleanupAllClasses();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);
}

SettingsLogCapture::SettingsLogCapture()
{
    s_Captured = new std::vector<std::string>();
    RegisterLogCallback(&CaptureLog, true);
}

SettingsLogCapture::~SettingsLogCapture()
{
    RegisterLogCallback(nullptr, true);
    delete s_Captured;
    s_Captured = nullptr;
}

const std::vector<std::string>& SettingsLogCapture::Messages() const { return *s_Captured; }

int SettingsLogCapture::Count(const std::string& text) const
{
    return (int)std::count_if(s_Captured->begin(), s_Captured->end(),
                              [&](const std::string& m) { return m.find(text) != std::string::npos; });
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
