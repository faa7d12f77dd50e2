#include "Tests/Runtime/Player/Startup/StartupTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace StartupTest
{
    namespace
    {
        const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kPlayerModule}));
    }
}
