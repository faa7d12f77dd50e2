#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartObjectModel(kObjectModelClassesOnly);
    }
    void TearDown() override
    {
        StopObjectModel();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}

Object* RecordingPersistentManager::ReadObject(int instanceID)
{
    m_ReadRequests.push_back(instanceID);
    if (std::find(m_Loadable.begin(), m_Loadable.end(), instanceID) == m_Loadable.end())
        return nullptr;
    Object* object = Object::Produce(ClassID(EditorExtension), instanceID, kMemBaseObject, kObjectCreateDefault);
    object->SetIsPersistent(true);
    return object;
}

bool RecordingPersistentManager::IsObjectAvailable(int instanceID)
{
    return std::find(m_Loadable.begin(), m_Loadable.end(), instanceID) != m_Loadable.end();
}

ObjectScope::~ObjectScope()
{
    for (int id : m_IDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            UnloadObject(object);
}
