#include "Tests/Runtime/Player/Preload/PreloadTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/Player.h"

namespace PreloadTest
{
    void EventLog::Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }

    std::vector<std::string> EventLog::Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }

    void EventLog::Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.clear();
    }

    EventLog& GetEventLog()
    {
        static EventLog s_Log;
        return s_Log;
    }

    void ScriptedOperation::Perform()
    {
        GetEventLog().Add("perform " + m_Name);
        SetProgress(0.5f);
        if (!m_HasIntegrate)
            MarkDone(1.0f);
    }

    void ScriptedOperation::IntegrateMainThread()
    {
        GetEventLog().Add("integrate " + m_Name);
        MarkDone(1.0f);
    }

    namespace
    {
        class Environment : public ::testing::Environment
        {
        public:
            void SetUp() override
            {
                AddStartupClassesToRegistry();
                StartObjectModel(kObjectModelClassesOnly);
            }
        };
        const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new Environment);
    }
}
