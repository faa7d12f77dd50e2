#include "Tests/Runtime/Misc/Startup/StartupTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerModule.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace StartupTest
{
    namespace
    {
        std::vector<std::string> s_Messages;
        void Record(const char* message, const char*, LogType) { s_Messages.push_back(message); }
    }

    LogCapture::LogCapture()
    {
        s_Messages.clear();
        RegisterLogCallback(&Record, false);
    }

    LogCapture::~LogCapture()
    {
        RegisterLogCallback(nullptr, false);
    }

    const std::vector<std::string>& LogCapture::Messages() const
    {
        return s_Messages;
    }

    int LogCapture::Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& m : s_Messages)
            n += m.find(text) != std::string::npos;
        return n;
    }

    namespace
    {
        const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kPlayerModule}));
    }
}
