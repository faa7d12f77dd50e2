// The dialog's view of the player's own input manager: stored bindings reach the manager's axes, the
// key states the dialog's windows feed in are what the capture sees, and the axis capture reads a
// (virtual) joystick through the player's joystick code.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/ResolutionDialog/InputConfigurationLinux.h"
#include "PlatformDependent/Linux/ResolutionDialog/ScreenSelector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Interfaces/IInputConfiguration.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Display/XvfbServer.h"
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

namespace
{
    // The player's own configuration, with something done to the devices after each of its updates (a
    // key pressed then is down until the next update, as a key the capture window feeds in).
    class DrivenInput : public IInputConfiguration
    {
    public:
        DrivenInput(IInputConfiguration& real, std::function<void(int)> afterUpdate) : m_Real(real), m_AfterUpdate(std::move(afterUpdate)) {}
        int GetAxisCount() const override { return m_Real.GetAxisCount(); }
        InputAxisBinding GetAxis(int index) const override { return m_Real.GetAxis(index); }
        void SetAxisBindings(int index, const InputAxisBinding& binding) override { m_Real.SetAxisBindings(index, binding); }
        int StringToKey(const std::string& name) const override { return m_Real.StringToKey(name); }
        std::string KeyToString(int keyCode) const override { return m_Real.KeyToString(keyCode); }
        std::string GetNiceKeyname(int keyCode) const override { return m_Real.GetNiceKeyname(keyCode); }
        std::string GetJoystickAxisName(int joyNum, int axis) const override { return m_Real.GetJoystickAxisName(joyNum, axis); }
        void SetKeyState(int keyCode, bool down) override { m_Real.SetKeyState(keyCode, down); }
        void UpdateInput() override
        {
            m_Real.UpdateInput();
            m_AfterUpdate(++m_Updates);
        }
        bool ConfigureButton(int& keyCode) const override { return m_Real.ConfigureButton(keyCode); }
        bool GetKeyDown(int keyCode) const override { return m_Real.GetKeyDown(keyCode); }
        std::vector<std::vector<float>> GetJoystickAxes() const override { return m_Real.GetJoystickAxes(); }

    private:
        IInputConfiguration& m_Real;
        std::function<void(int)> m_AfterUpdate;
        int m_Updates = 0;
    };
}

// A virtual joystick plugged in while the capture window is up: the player's joystick code opens it, and
// a move of its axis 1 by three tenths of the range binds joystick 1's axis 1; 0.29 does not, and
// Escape (fed in as the window feeds its keys) cancels.
TEST_F(InputConfigurationTest, TheAxisCaptureReadsAVirtualJoystickThroughThePlayersJoystickCode)
{
    XvfbServer server;
    std::string error;
    if (!server.Start(640, 480, error))
        GTEST_SKIP() << "no X server: " << error;
    InputInit();
    ASSERT_NE(nullptr, GetIInputConfiguration());
    ASSERT_NE(0u, SDL_WasInit(SDL_INIT_JOYSTICK));
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 0, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(nullptr, joystick) << SDL_GetError();
    // A move from the centre (0) to v scales to 2 v / 65535: 9831 is just over 0.3, 9502 is 0.29.
    const struct
    {
        Sint16 value;
        bool captured;
    } cases[] = { { 9831, true }, { -9831, true }, { 9502, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        SDL_JoystickSetVirtualAxis(joystick, 1, 0);
        const int escape = StringToKey("escape");
        DrivenInput input(*GetIInputConfiguration(), [&](int update) {
            if (update == 5)
                SDL_JoystickSetVirtualAxis(joystick, 1, c.value);
            if (update == 40)
                GetIInputConfiguration()->SetKeyState(escape, true);
            if (update == 41)
                GetIInputConfiguration()->SetKeyState(escape, false);
        });
        int joystickNumber = -1, axis = -1;
        EXPECT_EQ(c.captured, GetConfigureJoyAxis(input, "Joy", joystickNumber, axis));
        if (c.captured)
        {
            EXPECT_EQ(1, joystickNumber);
            EXPECT_EQ(1, axis);
        }
        // Let go of the axis and the key before the next case.
        SDL_JoystickSetVirtualAxis(joystick, 1, 0);
        for (int i = 0; i < 3; ++i)
            GetIInputConfiguration()->UpdateInput();
    }
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
}
