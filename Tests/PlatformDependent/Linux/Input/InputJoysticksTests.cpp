// Joysticks on SDL's virtual joysticks: numbering, axis and hat numbers, buttons under both keys, the
// 21st button, axis scaling, hat directions, and unplugging, which renumbers and zeroes the state.

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Input/InputJoysticks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Tests/PlatformDependent/Linux/Input/PlatformInputTestSupport.h"

namespace
{
class JoystickTest : public PlatformInputTest
{
protected:
    // Two gamepads of three axes, 21 buttons and one hat, routed and read once.
    void AttachTwoPads()
    {
        for (int i = 0; i < 2; ++i)
            ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 21, 1), 0) << SDL_GetError();
        Frame();
        ASSERT_EQ(2u, GetJoystickDevices().size());
    }
    // One frame tick: pump, route, read.
    void Frame()
    {
        SDL_PumpEvents();
        RouteQueuedEvents();
        InputReadJoysticks();
    }
    SDL_Joystick* Pad(int joystickNumber)
    {
        return SDL_JoystickFromInstanceID(GetJoystickDevices()[joystickNumber - 1].instanceID);
    }
    bool AnyJoystickKeyBut(std::initializer_list<int> keys)
    {
        for (int key = 330; key < kKeyCodeCount; ++key)
        {
            bool expected = false;
            for (int k : keys)
                expected = expected || k == key;
            if (!expected && Input().GetKey(key))
                return true;
        }
        return false;
    }
};
}

TEST_F(JoystickTest, TwoPadsAreJoysticksOneAndTwoWithAxesFirstThenTheHat)
{
    ASSERT_NO_FATAL_FAILURE(AttachTwoPads());
    const std::vector<JoystickDevice>& devices = GetJoystickDevices();
    EXPECT_EQ(1, devices[0].joystickNumber);
    EXPECT_EQ(2, devices[1].joystickNumber);
    int buttons = 0;
    std::vector<int> axes;
    for (const JoystickElement& element : devices[0].elements)
    {
        if (element.axis >= 0)
            axes.push_back(element.axis);
        if (element.button >= 0)
            ++buttons;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), axes) << "the hat takes 3 and 4";
    EXPECT_EQ(20, buttons);
    EXPECT_EQ(std::string("Hat 0 ") + devices[0].productName, GetJoystickAxisName(1, 3));
    EXPECT_EQ("joystick 3 axis 1", GetJoystickAxisName(3, 1));
    EXPECT_EQ("joystick axis 3", GetJoystickAxisName(0, 3));
    EXPECT_EQ(std::string("Button 1 ") + devices[0].productName, GetNiceKeyname(351));
    EXPECT_EQ("a", GetNiceKeyname(97));
    EXPECT_EQ("Right Mouse", GetNiceKeyname(324));
    std::vector<std::string> names;
    GetJoystickNames(names);
    EXPECT_EQ(2u, names.size());
}

TEST_F(JoystickTest, AButtonSetsItsJoysticksKeyAndTheAnyJoystickKey)
{
    ASSERT_NO_FATAL_FAILURE(AttachTwoPads());
    SDL_JoystickSetVirtualButton(Pad(2), 5, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(Pad(1), 20, SDL_PRESSED);
    Frame();
    const int own = StringToKey("joystick 2 button 5"), any = StringToKey("joystick button 5");
    EXPECT_TRUE(Input().GetKeyDown(own));
    EXPECT_TRUE(Input().GetKeyDown(any));
    EXPECT_FALSE(AnyJoystickKeyBut({own, any})) << "the 21st button is not read";

    // Pressed and released between two reads: seen down for one frame, released at the next read.
    Input().InputEndFrame();
    SDL_JoystickSetVirtualButton(Pad(1), 0, SDL_PRESSED);
    SDL_PumpEvents();
    SDL_JoystickSetVirtualButton(Pad(1), 0, SDL_RELEASED);
    Frame();
    EXPECT_TRUE(Input().GetKeyDown(StringToKey("joystick 1 button 0")));
    Input().InputEndFrame();
    Frame();
    EXPECT_TRUE(Input().GetKeyUp(StringToKey("joystick 1 button 0")));
    EXPECT_FALSE(Input().GetKey(StringToKey("joystick button 0")));
}

TEST_F(JoystickTest, AxesScaleToPlusMinusOneAndHatsGiveDirections)
{
    ASSERT_NO_FATAL_FAILURE(AttachTwoPads());
    const struct
    {
        int value;
        float position;
    } axes[] = {{32767, 1.0F}, {-32768, -1.0F}, {0, 1.0F / 65535.0F}, {16384, 2.0F * 49152.0F / 65535.0F - 1.0F}};
    for (const auto& c : axes)
    {
        SDL_JoystickSetVirtualAxis(Pad(1), 2, int16_t(c.value));
        Frame();
        EXPECT_NEAR(c.position, Input().GetJoystickPosition(1, 2), 1e-6F) << c.value;
    }
    const struct
    {
        uint8_t hat;
        float x, y;
    } hats[] = {{SDL_HAT_RIGHT, 1.0F, 0.0F}, {SDL_HAT_UP, 0.0F, -1.0F}, {SDL_HAT_LEFTDOWN, -1.0F, 1.0F}, {SDL_HAT_CENTERED, 0.0F, 0.0F}};
    for (const auto& c : hats)
    {
        SDL_JoystickSetVirtualHat(Pad(2), 0, c.hat);
        Frame();
        EXPECT_FLOAT_EQ(c.x, Input().GetJoystickPosition(2, 3)) << int(c.hat);
        EXPECT_FLOAT_EQ(c.y, Input().GetJoystickPosition(2, 4)) << int(c.hat);
    }
    EXPECT_EQ(0, HatValueFromSDL(SDL_HAT_UP));
    EXPECT_EQ(2, HatValueFromSDL(SDL_HAT_RIGHT));
    EXPECT_EQ(7, HatValueFromSDL(SDL_HAT_LEFTUP));
    EXPECT_EQ(8, HatValueFromSDL(SDL_HAT_CENTERED));
}

TEST_F(JoystickTest, UnpluggingRenumbersAndZeroesTheStateAtTheNextRead)
{
    ASSERT_NO_FATAL_FAILURE(AttachTwoPads());
    const int second = GetJoystickDevices()[1].instanceID;
    SDL_JoystickSetVirtualAxis(Pad(2), 0, 32767);
    SDL_JoystickSetVirtualButton(Pad(2), 3, SDL_PRESSED);
    Frame();
    EXPECT_FLOAT_EQ(1.0F, Input().GetJoystickPosition(2, 0));
    EXPECT_TRUE(Input().GetKey(StringToKey("joystick 2 button 3")));
    Input().SetKeyState(97, true);

    ASSERT_EQ(0, SDL_JoystickDetachVirtual(0));
    SDL_PumpEvents();
    RouteQueuedEvents();
    ASSERT_EQ(1u, GetJoystickDevices().size());
    EXPECT_EQ(second, GetJoystickDevices()[0].instanceID);
    EXPECT_EQ(1, GetJoystickDevices()[0].joystickNumber);
    InputReadJoysticks();
    EXPECT_FLOAT_EQ(0.0F, Input().GetJoystickPosition(2, 0));
    EXPECT_FALSE(Input().GetKey(StringToKey("joystick 2 button 3")));
    EXPECT_FALSE(Input().GetKey(97)) << "the reset covers every key";
}
