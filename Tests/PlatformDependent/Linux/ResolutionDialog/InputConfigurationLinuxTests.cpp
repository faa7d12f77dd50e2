// The dialog's view of the player's own input manager: stored bindings reach the manager's axes, and the
// key states the dialog's windows feed in are what the capture sees.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/Linux/ResolutionDialog/InputConfigurationLinux.h"
#include "PlatformDependent/Linux/ResolutionDialog/ScreenSelector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Interfaces/IInputConfiguration.h"
#include "Runtime/Misc/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
    const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
        new EngineTestEnvironment({&kPlayerModule, &kInputModule, &kResolutionDialogModule}));

    class InputConfigurationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            unsetenv("DISPLAY");
            ASSERT_EQ(0, SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
            m_Input = CreateObjectFromCode<InputManager>();
            SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        }
        void TearDown() override
        {
            InputShutdown();
            SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
            DestroySingleObject(m_Input);
            SDL_Quit();
        }
        int AxisIndex(const std::string& name) const
        {
            for (size_t i = 0; i < m_Input->GetAxes().size(); ++i)
                if (m_Input->GetAxes()[i].GetName() == name)
                    return int(i);
            return -1;
        }
        InputManager* m_Input = nullptr;
    };
}

TEST_F(InputConfigurationTest, StoredBindingsReachTheInputManagersAxes)
{
    InputInit();
    ASSERT_NE(nullptr, GetIInputConfiguration());
    const int fire = AxisIndex("Fire1");
    ASSERT_GE(fire, 0);
    const int builtIn = m_Input->GetAxes()[size_t(fire)].positiveButton;
    PlayerPrefs::SetString("__Input Key Pos Fire1", "space");
    PlayerPrefs::SetString("__Input Key Alt Pos Fire1", "no such key");
    const int altBuiltIn = m_Input->GetAxes()[size_t(fire)].altPositiveButton;
    LoadUserConfiguredInput(*GetIInputConfiguration());
    EXPECT_NE(builtIn, StringToKey("space"));
    EXPECT_EQ(StringToKey("space"), m_Input->GetAxes()[size_t(fire)].positiveButton);
    EXPECT_EQ(altBuiltIn, m_Input->GetAxes()[size_t(fire)].altPositiveButton);

    // Key states the dialog's windows feed in are what the capture sees.
    GetIInputConfiguration()->UpdateInput();
    GetIInputConfiguration()->SetKeyState(StringToKey("left shift"), true);
    int key = 0;
    EXPECT_TRUE(GetIInputConfiguration()->ConfigureButton(key));
    EXPECT_EQ(StringToKey("left shift"), key);
}
