// The input manager: key transitions within a frame, lookups by axis and button name, the any-key and
// key-binding queries, the joystick table, frame end and reset, typed characters and the IME mode.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
class InputManagerTest : public InputManagerFixture
{
protected:
    InputAxis* FindAxis(const std::string& name, int type)
    {
        for (InputAxis& axis : Input().GetAxes())
            if (axis.m_Name == name && axis.type == type)
                return &axis;
        return nullptr;
    }
};
}

TEST_F(InputManagerTest, TheFifteenDefaultAxesAnswerTheirKeys)
{
    const InputManager::Axes& axes = Input().GetAxes();
    ASSERT_EQ(15u, axes.size());
    const struct
    {
        const char* name;
        int type, positive, negative, altPositive, altNegative;
    } expected[] = {
        {"Horizontal", 0, 275, 276, 100, 97}, {"Vertical", 0, 273, 274, 119, 115}, {"Fire1", 0, 306, 0, 323, 0},
        {"Fire2", 0, 308, 0, 324, 0},         {"Fire3", 0, 310, 0, 325, 0},        {"Jump", 0, 32, 0, 0, 0},
        {"Mouse X", 1, 0, 0, 0, 0},           {"Mouse Y", 1, 0, 0, 0, 0},          {"Mouse ScrollWheel", 1, 0, 0, 0, 0},
        {"Horizontal", 2, 0, 0, 0, 0},        {"Vertical", 2, 0, 0, 0, 0},         {"Fire1", 0, 330, 0, 0, 0},
        {"Fire2", 0, 331, 0, 0, 0},           {"Fire3", 0, 332, 0, 0, 0},          {"Jump", 0, 333, 0, 0, 0},
    };
    for (size_t i = 0; i < axes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].name, axes[i].m_Name);
        EXPECT_EQ(expected[i].type, axes[i].type);
        EXPECT_EQ(expected[i].positive, axes[i].positiveButton);
        EXPECT_EQ(expected[i].negative, axes[i].negativeButton);
        EXPECT_EQ(expected[i].altPositive, axes[i].altPositiveButton);
        EXPECT_EQ(expected[i].altNegative, axes[i].altNegativeButton);
    }
    EXPECT_TRUE(axes[10].invert);
    EXPECT_FALSE(axes[9].invert);

    // Reset brings the defaults back in place of whatever the list held.
    Input().GetAxes().resize(2);
    Input().SetCompositionString("ka");
    Input().Reset();
    EXPECT_EQ(15u, Input().GetAxes().size());
    EXPECT_EQ("", Input().GetCompositionString());
}

TEST_F(InputManagerTest, APressReleasedWithinTheFrameCountsForThatFrame)
{
    Input().SetKeyState(32, true);
    Input().SetKeyState(32, false);
    EXPECT_TRUE(Input().GetButton("Jump"));
    EXPECT_TRUE(Input().GetButtonDown("Jump"));
    EXPECT_TRUE(Input().GetButtonUp("Jump"));
    EXPECT_TRUE(Input().GetAnyKey());
    // The key axis moves as if the key were held.
    InputAxis* jump = FindAxis("Jump", 0);
    ASSERT_NE(nullptr, jump);
    jump->Update(0.02F);
    EXPECT_FLOAT_EQ(1.0F, jump->GetValue());

    Input().InputEndFrame();
    EXPECT_FALSE(Input().GetButton("Jump"));
    EXPECT_FALSE(Input().GetButtonDown("Jump"));
    EXPECT_FALSE(Input().GetAnyKey());

    // A repeated report makes no second press, and a held key stays down over the frame end.
    Input().SetKeyState(32, true);
    Input().InputEndFrame();
    Input().SetKeyState(32, true);
    EXPECT_FALSE(Input().GetButtonDown("Jump"));
    EXPECT_TRUE(Input().GetButton("Jump"));
    EXPECT_FALSE(Input().GetAnyKeyThisFrame());
    EXPECT_TRUE(Input().GetAnyKey());
    // Joystick and mouse axes share names but answer no button.
    EXPECT_FALSE(Input().GetButtonDown("Horizontal"));
}

TEST_F(InputManagerTest, NamesAreMatchedExactlyAndTheLargestMagnitudeWins)
{
    FindAxis("Horizontal", 0)->SetValue(0.5F, 1.0F);
    FindAxis("Horizontal", 2)->SetValue(-0.7F, -0.7F);
    EXPECT_FLOAT_EQ(-0.7F, Input().GetAxis("Horizontal"));
    EXPECT_FLOAT_EQ(1.0F, Input().GetAxisRaw("Horizontal"));
    FindAxis("Horizontal", 2)->SetValue(-0.5F, -0.5F);
    EXPECT_FLOAT_EQ(0.5F, Input().GetAxis("Horizontal")) << "on equal magnitudes the first axis wins";

    Input().SetKeyState(275, true);
    for (const char* name : {"horizontal", "Horizontal ", "", "Nothing"})
    {
        EXPECT_FLOAT_EQ(0.0F, Input().GetAxis(name)) << name;
        EXPECT_FALSE(Input().GetButton(name)) << name;
        EXPECT_FALSE(Input().HasAxisOrButton(name)) << name;
    }
    EXPECT_TRUE(Input().GetButton("Horizontal"));
    EXPECT_TRUE(Input().HasAxisOrButton("Mouse ScrollWheel"));
}

TEST_F(InputManagerTest, ConfigureButtonNamesOneJoystickAndSkipsTheAnyJoystickButtons)
{
    int key = -1;
    EXPECT_FALSE(Input().ConfigureButton(key));
    Input().SetKeyState(332, true);
    EXPECT_FALSE(Input().ConfigureButton(key)) << "button 2 of any joystick is no binding";
    Input().SetKeyState(372, true);
    ASSERT_TRUE(Input().ConfigureButton(key));
    EXPECT_EQ(372, key);
    Input().SetKeyState(97, true);
    ASSERT_TRUE(Input().ConfigureButton(key));
    EXPECT_EQ(97, key);
    Input().InputEndFrame();
    Input().SetKeyState(569, true);
    ASSERT_TRUE(Input().ConfigureButton(key));
    EXPECT_EQ(569, key);
}

TEST_F(InputManagerTest, JoystickRowZeroTakesTheLargestMagnitudeOfAllJoysticks)
{
    const struct
    {
        int row, axis;
    } outside[] = {{12, 0}, {-1, 0}, {1, 20}, {1, -1}};
    for (const auto& c : outside)
    {
        Input().SetJoystickPosition(c.row, c.axis, 0.9F);
        EXPECT_FLOAT_EQ(0.0F, Input().GetJoystickPosition(c.row, c.axis));
    }
    Input().SetJoystickPosition(1, 0, 0.4F);
    Input().SetJoystickPosition(2, 0, -0.4F);
    Input().SetJoystickPosition(3, 0, 0.3F);
    Input().SetJoystickPosition(2, 19, -0.8F);
    Input().SetJoystickPosition(11, 19, 0.7F);
    Input().SetJoystickPosition(0, 5, 0.9F);
    Input().ProcessInput();
    EXPECT_FLOAT_EQ(0.4F, Input().GetJoystickPosition(0, 0)) << "the lower joystick wins a tie";
    EXPECT_FLOAT_EQ(-0.8F, Input().GetJoystickPosition(0, 19));
    EXPECT_FLOAT_EQ(0.0F, Input().GetJoystickPosition(0, 5)) << "row 0 is rebuilt each frame";
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(0.0F, Input().GetJoystickPosition(row, 5));
}

TEST_F(InputManagerTest, FrameEndClearsTheFrameAndResetClearsAllState)
{
    Input().SetKeyState(97, true);
    Input().SetMouseDelta(Vector3f(1.0F, 2.0F, 3.0F));
    Input().SetMousePosition(Vector2f(10.0F, 20.0F));
    Input().GetInputString() = "ab";
    Input().SetCompositionString("ka");
    Input().SetJoystickPosition(1, 1, 0.5F);
    FindAxis("Horizontal", 0)->SetValue(0.5F, 1.0F);

    Input().InputEndFrame();
    EXPECT_EQ("", Input().GetInputString());
    EXPECT_FLOAT_EQ(0.0F, Input().GetMouseDelta().z);
    EXPECT_FLOAT_EQ(20.0F, Input().GetMousePosition().y);
    EXPECT_TRUE(Input().GetKey(97));
    EXPECT_FALSE(Input().GetKeyDown(97));
    EXPECT_EQ("ka", Input().GetCompositionString());
    EXPECT_FLOAT_EQ(0.5F, Input().GetJoystickPosition(1, 1));

    Input().GetInputString() = "c";
    Input().SetMouseDelta(Vector3f(1.0F, 2.0F, 3.0F));
    Input().ResetInputAxes();
    EXPECT_FALSE(Input().GetKey(97));
    EXPECT_FALSE(Input().GetKeyUp(97)) << "a reset releases without a key-up";
    EXPECT_FLOAT_EQ(0.0F, Input().GetAxis("Horizontal"));
    EXPECT_FLOAT_EQ(0.0F, Input().GetJoystickPosition(1, 1));
    EXPECT_FLOAT_EQ(0.0F, Input().GetMouseDelta().x);
    EXPECT_EQ("c", Input().GetInputString());
    EXPECT_EQ("ka", Input().GetCompositionString());
}

TEST(InputManager, TypedUnitsBecomeEightBitCharacters)
{
    const struct
    {
        uint16_t unit;
        char expected;
    } cases[] = {{'a', 'a'}, {0xE9, char(0xE9)}, {0xFF, char(0xFF)}, {0x100, 0}, {0x3042, 0},
                 {13, 10},   {3, 10},           {8, 8},             {127, 8},    {10, 10}, {9, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, InputUnicodeToChar(c.unit)) << c.unit;
}

TEST_F(InputManagerTest, CompositionFollowsTheModeAndTheTextField)
{
    const struct
    {
        int mode;
        bool textField, enabled;
    } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {7, true, false}};
    for (const auto& c : cases)
    {
        Input().SetIMECompositionMode(c.mode);
        Input().SetTextFieldInput(c.textField);
        EXPECT_EQ(c.enabled, Input().GetEnableIMEComposition()) << c.mode << " " << c.textField;
    }
    EXPECT_TRUE(Input().GetEatKeyPressOnTextFieldFocus());
    Input().SetEatKeyPressOnTextFieldFocus(false);
    EXPECT_FALSE(Input().GetEatKeyPressOnTextFieldFocus());
}

TEST_F(InputManagerTest, TheServiceAnswersFromTheManagerAndKeepsTheQuitFlagWithoutOne)
{
    IInputManager* service = GetIInputManager();
    ASSERT_NE(nullptr, service);
    Input().SetMousePosition(Vector2f(3.0F, 4.0F));
    Input().SetTextFieldInput(true);
    float x = 0.0F, y = 0.0F;
    service->GetMousePosition(x, y);
    EXPECT_FLOAT_EQ(3.0F, x);
    EXPECT_FLOAT_EQ(4.0F, y);
    EXPECT_TRUE(service->GetTextFieldInput());
    service->SetQuitRequested(true);
    EXPECT_TRUE(Input().GetQuitRequested());
    Input().SetKeyState(97, true);
    service->ResetInputAxes();
    EXPECT_FALSE(Input().GetKey(97));

    SetManagerPtrInContext(1, nullptr);
    EXPECT_FALSE(service->IsQuitRequested());
    service->SetQuitRequested(true);
    EXPECT_TRUE(service->IsQuitRequested());
    service->SetQuitRequested(false);
    SetManagerPtrInContext(1, &Input());
}
