// Input bindings from C#: keys by code and name, mouse buttons, axes and buttons, mouse position, text and
// the input method, and the sensors this platform does not have. The input manager's state is set here.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
enum
{
    kKeyA = 97,
    kKeyB = 98,
    kKeyD = 100,
    kKeyRight = 275,
    kKeySpace = 32,
    kKeyLeftCtrl = 306,
    kMouseButton1 = 324,
    kLastKey = 569
};

class InputBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kObjectCreateDefault));
        ASSERT_NE(nullptr, m_Input);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
    }
    InputAxis* FindAxis(const char* name)
    {
        for (InputAxis& axis : m_Input->GetAxes())
            if (axis.GetName() == name)
                return &axis;
        return nullptr;
    }

    InputManager* m_Input = nullptr;
};
}

TEST_F(InputBindings, KeysByCodeAndNameAndMouseButtons)
{
    // "a" held since an earlier frame; this frame "b" goes down and up again, 569 (mouse button 246) and
    // mouse button 1 go down.
    m_Input->SetKeyState(kKeyA, true);
    m_Input->InputEndFrame();
    m_Input->SetKeyState(kKeyB, true);
    m_Input->SetKeyState(kKeyB, false);
    m_Input->SetKeyState(kLastKey, true);
    m_Input->SetKeyState(kMouseButton1, true);

    const std::string invalid = "NerinException: Invalid KeyCode enum.";
    ExpectChecks(CallScriptString("InputScripts", "Keys"),
                 {
                     { "GetKey None", "False" },
                     { "GetKeyDown None", "False" },
                     { "GetKeyUp None", "False" },
                     { "GetKey 570", invalid },
                     { "GetKey -1", invalid },
                     { "GetKeyDown 570", invalid },
                     { "GetKeyUp -1", invalid },
                     { "GetKey 569", "True" },
                     { "GetKeyDown 569", "True" },
                     { "GetKeyUp 569", "False" },
                     { "GetKey A", "True" },
                     { "GetKeyDown A", "False" },
                     { "GetKeyUp A", "False" },
                     { "GetKey B", "True" },
                     { "GetKeyDown B", "True" },
                     { "GetKeyUp B", "True" },
                     { "GetKey a", "True" },
                     { "GetKey c", "False" },
                     { "GetKeyDown b", "True" },
                     { "GetKeyUp b", "True" },
                     { "GetKey unknown", "NerinException: Input Key named: no such key is unknown" },
                     { "GetKeyDown unknown", "NerinException: Input Key named: Space is unknown" },
                     { "GetKeyUp unknown", "NerinException: Input Key named:  is unknown" },
                     { "GetMouseButton 0", "False" },
                     { "GetMouseButton 1", "True" },
                     { "GetMouseButtonDown 1", "True" },
                     { "GetMouseButtonUp 1", "False" },
                     { "GetMouseButton 246", "True" },
                     { "GetMouseButton 247", "False" },
                     { "GetMouseButtonDown -1", "False" },
                     { "anyKey", "True" },
                     { "anyKeyDown", "True" },
                 });

    // The next frame: "b" is neither held nor pressed nor released; "a" is still held.
    m_Input->InputEndFrame();
    const std::string next = CallScriptString("InputScripts", "Keys");
    EXPECT_NE(std::string::npos, next.find("GetKey B=False\nGetKeyDown B=False\nGetKeyUp B=False\n")) << next;
    EXPECT_NE(std::string::npos, next.find("anyKey=True\nanyKeyDown=False\n")) << next;
}

TEST_F(InputBindings, AxesAndButtonsByName)
{
    InputAxis* horizontal = FindAxis("Horizontal");
    ASSERT_NE(nullptr, horizontal);
    horizontal->SetValue(0.25F, 1.0F);
    InputAxis named("Ger\xC3\xA4t \xE2\x86\x92");
    named.SetValue(-0.5F, -1.0F);
    m_Input->GetAxes().push_back(named);
    m_Input->SetKeyState(kKeyLeftCtrl, true);
    m_Input->SetKeyState(kKeySpace, true);
    m_Input->InputEndFrame();
    m_Input->SetKeyState(kKeySpace, false);

    ExpectChecks(CallScriptString("InputScripts", "Axes"), {
                                                               { "GetAxis Horizontal", "0.25" },
                                                               { "GetAxisRaw Horizontal", "1" },
                                                               { "GetAxis non-ASCII", "-0.5" },
                                                               { "GetAxisRaw non-ASCII", "-1" },
                                                               { "GetAxis unknown", "0" },
                                                               { "GetAxis null", "0" },
                                                               { "GetAxis long", "0" },
                                                               { "GetButton Fire1", "True" },
                                                               { "GetButtonDown Fire1", "False" },
                                                               { "GetButtonUp Fire1", "False" },
                                                               { "GetButton Jump", "False" },
                                                               { "GetButtonUp Jump", "True" },
                                                               { "GetButton unknown", "False" },
                                                           });
}

TEST_F(InputBindings, MousePositionTextAndComposition)
{
    m_Input->SetMousePosition(Vector2f(12.5F, 40.0F));
    m_Input->GetInputString() = "abc";
    m_Input->SetCompositionString("kana");
    m_Input->SetIMEIsSelected(true);
    m_Input->SetKeyState(kKeyA, true);
    FindAxis("Horizontal")->SetValue(1.0F, 1.0F);

    ExpectChecks(CallScriptString("InputScripts", "MouseTextAndComposition"),
                 {
                     { "mousePosition", "(12.5, 40, 0)" },
                     { "mousePresent", "True" },
                     { "inputString", "abc" },
                     { "compositionString", "kana" },
                     { "imeIsSelected", "True" },
                     { "joysticks", "0" },
                     { "imeCompositionMode", "On" },
                     { "compositionCursorPos", "(3.5, -7)" },
                     { "eatKeyPressOnTextFieldFocus", "False" },
                     { "simulateMouseWithTouches", "False" },
                     { "GetKey A before reset", "True" },
                     { "GetKey A after reset", "False" },
                     { "GetAxis Horizontal after reset", "0" },
                 });
    EXPECT_EQ(1, m_Input->GetIMECompositionMode());
    EXPECT_FLOAT_EQ(-7.0F, m_Input->GetTextFieldCursorPos().y);
    EXPECT_FALSE(m_Input->GetSimulateMouseWithTouches());
}

TEST_F(InputBindings, SensorsReportNoDevice)
{
    LogCapture log(LogCapture::kConsoleLines);
    const std::string outOfBounds = "NerinException: Index out of bounds.";
    ExpectChecks(CallScriptString("InputScripts", "Sensors"),
                 {
                     { "touchCount", "0" },
                     { "GetTouch 0", outOfBounds },
                     { "GetTouch -1", outOfBounds },
                     { "touches", "0" },
                     { "accelerationEventCount", "0" },
                     { "GetAccelerationEvent 0", outOfBounds },
                     { "acceleration", "(0, 0, 0)" },
                     { "deviceOrientation", "Unknown" },
                     { "isGyroAvailable", "False" },
                     { "multiTouchEnabled", "False" },
                     { "compensateSensors", "False" },
                     { "gyro rotationRate", "(0, 0, 0)" },
                     { "gyro rotationRateUnbiased", "(0, 0, 0)" },
                     { "gyro gravity", "(0, 0, 0)" },
                     { "gyro userAcceleration", "(0, 0, 0)" },
                     { "gyro attitude", "(0, 0, 0, 1)" },
                     { "gyro enabled", "False" },
                     { "gyro updateInterval", "0" },
                     { "location isEnabledByUser", "True" },
                     { "location status", "Stopped" },
                     { "location lastData", "0" },
                     { "location stop", "Stopped" },
                     { "compass magneticHeading", "0" },
                     { "compass trueHeading", "0" },
                     { "compass rawVector", "(0, 0, 0)" },
                     { "compass timestamp", "0" },
                     { "compass enabled", "False" },
                 });
    EXPECT_EQ(2, log.Count("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location."));
}

TEST_F(InputBindings, TouchPointerGivesTheObjectsWrapper)
{
    ExpectChecks(CallScriptString("InputScripts", "TouchPointerLookup"), { { "same wrapper", "True" }, { "zero", "null" } });
}
