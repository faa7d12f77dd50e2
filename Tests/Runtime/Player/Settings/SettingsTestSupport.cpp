#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Support/Engine/ObjectBytes.h"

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

bool StreamRead(Object& object, const Bytes& bytes, bool swapped)
{
    return ReadAllObjectBytes(object, bytes.data(), swapped);
}

std::vector<uint8_t> StreamWrite(Object& object)
{
    return WriteObjectBytes(object);
}

bool SafeReadWithTree(Object& object, const TypeTree& stored, const Bytes& bytes, TransferInstructionFlags flags)
{
    return SafeReadObjectBytes(object, stored, bytes.data(), false, flags);
}

bool SafeReadWithOwnTree(Object& object, const Bytes& bytes)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, kNoTransferInstructionFlags);
    return SafeReadWithTree(object, tree, bytes);
}
