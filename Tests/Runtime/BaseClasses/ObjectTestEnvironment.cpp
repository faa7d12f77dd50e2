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
std::vector<std::string>* s_Captured = nullptr;

void CaptureLog(const char* message, const char*, LogType) { s_Captured->push_back(message ? message : ""); }

class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        BaseObjectManager::StaticInitialize();
        EventManager::StaticInitialize();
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

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}

LogCapture::LogCapture()
{
    s_Captured = new std::vector<std::string>();
    RegisterLogCallback(&CaptureLog, true);
}

LogCapture::~LogCapture()
{
    RegisterLogCallback(nullptr, true);
    delete s_Captured;
    s_Captured = nullptr;
}

const std::vector<std::string>& LogCapture::Messages() const { return *s_Captured; }

int LogCapture::Count(const std::string& text) const
{
    return (int)std::count_if(s_Captured->begin(), s_Captured->end(),
                              [&](const std::string& m) { return m.find(text) != std::string::npos; });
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
