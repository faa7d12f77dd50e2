// Input binding file: keys, mouse buttons, virtual axes and buttons, the mouse position, typed text and
// the input method's state, joystick names, and the handheld sensors, which this platform does not have
// (their calls answer through the inert device services). Without an input manager every query reads
// "nothing pressed" and the setters are dropped.
//
// The per-frame polls (axes, buttons, mouse buttons, mouse position, any key) are leaf calls registered
// raw: they read the managed name string in place and neither log, raise nor touch the runtime. The
// key-code and key-name forms raise on a bad key and stay ordinary calls.

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Input/InputJoysticks.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineInput.bindings.h"
#include "Runtime/Input/InputDeviceServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchPhaseEmulation.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A managed string as the runtime lays it out: the object header (two pointers), the number of UTF-16
// units, then the units.
struct InputManagedString
{
    void* vtable;
    void* synchronisation;
    int32_t length;
    uint16_t units[1];
};

// The UTF-8 text of a managed string without calling the runtime; empty for null and for text that is
// not valid UTF-16 (the runtime's own conversion rejects it alike).
std::string InputNameFromManaged(MonoString* managed)
{
    if (managed == nullptr)
        return std::string();
    const InputManagedString* text = reinterpret_cast<const InputManagedString*>(managed);
    const int length = text->length;
    std::string result(size_t(length), '\0');
    if (FastTestAndConvertUtf16ToAscii(result.data(), text->units, length))
        return result;
    result.assign(size_t(length) * 4, '\0');
    int byteCount = 0;
    if (!ConvertUTF16toUTF8(text->units, length, result.data(), byteCount))
        return std::string();
    result.resize(size_t(byteCount));
    return result;
}

int InputKeyFromName(ICallString name)
{
    const std::string text = name.AsUTF8();
    const int key = StringToKey(text);
    if (key == 0)
        RaiseMonoException("Input Key named: %s is unknown", text.c_str());
    return key;
}

// Mouse button b is key code 323 + b; a button whose code lies outside the key codes reads false.
int InputMouseButtonKey(int button)
{
    return button >= 0 && button < kKeyCodeCount - kFirstMouseButtonKey ? kFirstMouseButtonKey + button : -1;
}
} // namespace

// Touch

static ScriptingObjectPtr Touch_CUSTOM_Internal_GetPtr(void* pointer)
{
    return ObjectToScriptingObjectImpl(static_cast<Object*>(pointer));
}

// Gyroscope: the index is the platform's business; this one has no gyroscope.

static Vector3f Gyroscope_CUSTOM_rotationRate_Internal(int index)
{
    return GetGyroRotationRate(index);
}

static Vector3f Gyroscope_CUSTOM_rotationRateUnbiased_Internal(int index)
{
    return GetGyroRotationRateUnbiased(index);
}

static Vector3f Gyroscope_CUSTOM_gravity_Internal(int index)
{
    return GetGravity(index);
}

static Vector3f Gyroscope_CUSTOM_userAcceleration_Internal(int index)
{
    return GetUserAcceleration(index);
}

static Quaternionf Gyroscope_CUSTOM_attitude_Internal(int index)
{
    return GetAttitude(index);
}

static bool Gyroscope_CUSTOM_getEnabled_Internal(int index)
{
    return IsGyroEnabled(index);
}

static void Gyroscope_CUSTOM_setEnabled_Internal(int index, unsigned char enabled)
{
    SetGyroEnabled(index, enabled != 0);
}

static float Gyroscope_CUSTOM_getUpdateInterval_Internal(int index)
{
    return GetGyroUpdateInterval(index);
}

static void Gyroscope_CUSTOM_setUpdateInterval_Internal(int index, float seconds)
{
    SetGyroUpdateInterval(index, seconds);
}

// LocationService and Compass: the managed object is not used.

static bool LocationService_Get_Custom_PropIsEnabledByUser(ScriptingObjectPtr)
{
    return LocationService::IsServiceEnabledByUser();
}

static int LocationService_Get_Custom_PropStatus(ScriptingObjectPtr)
{
    return LocationService::GetLocationStatus();
}

static LocationService::LocationInfo LocationService_Get_Custom_PropLastData(ScriptingObjectPtr)
{
    enum { kLocationServiceRunning = 2 };
    if (LocationService::GetLocationStatus() != kLocationServiceRunning)
        printf_console("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location.\n");
    return LocationService::GetLastLocation();
}

static void LocationService_CUSTOM_Start(ScriptingObjectPtr, float desiredAccuracy, float updateDistance)
{
    LocationService::SetDesiredAccuracy(desiredAccuracy);
    LocationService::SetDistanceFilter(updateDistance);
    LocationService::StartUpdatingLocation();
}

static void LocationService_CUSTOM_Stop(ScriptingObjectPtr)
{
    LocationService::StopUpdatingLocation();
}

static float Compass_Get_Custom_PropMagneticHeading(ScriptingObjectPtr)
{
    return LocationService::GetLastHeading().magneticHeading;
}

static float Compass_Get_Custom_PropTrueHeading(ScriptingObjectPtr)
{
    return LocationService::GetLastHeading().trueHeading;
}

static Vector3f Compass_Get_Custom_PropRawVector(ScriptingObjectPtr)
{
    return LocationService::GetLastHeading().raw;
}

static double Compass_Get_Custom_PropTimestamp(ScriptingObjectPtr)
{
    return LocationService::GetLastHeading().timestamp;
}

static bool Compass_Get_Custom_PropEnabled(ScriptingObjectPtr)
{
    return LocationService::IsHeadingUpdatesEnabled();
}

static void Compass_Set_Custom_PropEnabled(ScriptingObjectPtr, unsigned char enabled)
{
    LocationService::SetHeadingUpdatesEnabled(enabled != 0);
}

// Input

static int Input_CUSTOM_mainGyroIndex_Internal()
{
    return GetGyro();
}

// The key-code polls are leaf calls: the managed side raises for a code outside 0..569 before calling,
// and a code outside the table reads false here. 0 ("no key") reads false.
static bool Input_CUSTOM_GetKeyInt(int key)
{
    const InputManager* input = GetInputManagerPtr();
    return key != 0 && input != nullptr && input->GetKey(key);
}

static bool Input_CUSTOM_GetKeyString(ICallString name)
{
    const int key = InputKeyFromName(name);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(key);
}

static bool Input_CUSTOM_GetKeyUpInt(int key)
{
    const InputManager* input = GetInputManagerPtr();
    return key != 0 && input != nullptr && input->GetKeyUp(key);
}

static bool Input_CUSTOM_GetKeyUpString(ICallString name)
{
    const int key = InputKeyFromName(name);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(key);
}

static bool Input_CUSTOM_GetKeyDownInt(int key)
{
    const InputManager* input = GetInputManagerPtr();
    return key != 0 && input != nullptr && input->GetKeyDown(key);
}

static bool Input_CUSTOM_GetKeyDownString(ICallString name)
{
    const int key = InputKeyFromName(name);
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(key);
}

static float Input_CUSTOM_GetAxis(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxis(InputNameFromManaged(name)) : 0.0F;
}

static float Input_CUSTOM_GetAxisRaw(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(InputNameFromManaged(name)) : 0.0F;
}

static bool Input_CUSTOM_GetButton(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButton(InputNameFromManaged(name));
}

static bool Input_Get_Custom_PropCompensateSensors()
{
    return IsCompensatingSensors();
}

static void Input_Set_Custom_PropCompensateSensors(unsigned char compensate)
{
    SetCompensatingSensors(compensate != 0);
}

static bool Input_Get_Custom_PropIsGyroAvailable()
{
    return IsGyroAvailable();
}

static bool Input_CUSTOM_GetButtonDown(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonDown(InputNameFromManaged(name));
}

static bool Input_CUSTOM_GetButtonUp(MonoString* name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetButtonUp(InputNameFromManaged(name));
}

static ScriptingArrayPtr Input_CUSTOM_GetJoystickNames()
{
    std::vector<std::string> names;
    GetJoystickNames(names);
    return StringVectorToMono(names);
}

static bool Input_CUSTOM_GetMouseButton(int button)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKey(InputMouseButtonKey(button));
}

static bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyDown(InputMouseButtonKey(button));
}

static bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetKeyUp(InputMouseButtonKey(button));
}

static void Input_CUSTOM_ResetInputAxes()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

static Vector3f Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    const Vector2f& position = input->GetMousePosition();
    return Vector3f(position.x, position.y, 0.0F);
}

static bool Input_Get_Custom_PropMousePresent()
{
    return true;
}

static bool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetSimulateMouseWithTouches();
}

static void Input_Set_Custom_PropSimulateMouseWithTouches(unsigned char simulate)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(simulate != 0);
}

static bool Input_Get_Custom_PropAnyKey()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetAnyKey();
}

static bool Input_Get_Custom_PropAnyKeyDown()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetAnyKeyThisFrame();
}

static ScriptingStringPtr Input_Get_Custom_PropInputString()
{
    const InputManager* input = GetInputManagerPtr();
    return CreateScriptingString(input != nullptr ? input->GetInputString().c_str() : "");
}

static Vector3f Input_Get_Custom_PropAcceleration()
{
    return GetAcceleration(0);
}

static Acceleration Input_CUSTOM_GetAccelerationEvent(int index)
{
    if (index < 0 || index >= GetAccelerationCount())
        RaiseMonoException("Index out of bounds.");
    Acceleration event;
    GetAcceleration(index, event);
    return event;
}

static int Input_Get_Custom_PropAccelerationEventCount()
{
    return GetAccelerationCount();
}

static Touch Input_CUSTOM_GetTouch(int index)
{
    if (index < 0 || index >= GetTouchCount())
        RaiseMonoException("Index out of bounds.");
    Touch touch;
    touch.pos = Vector2f(0.0F, 0.0F);
    touch.deltaPos = Vector2f(0.0F, 0.0F);
    if (!GetTouch(index, touch))
        RaiseMonoException("Internal error.");
    return touch;
}

static int Input_Get_Custom_PropTouchCount()
{
    return GetTouchCount();
}

static bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetEatKeyPressOnTextFieldFocus();
}

static void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(unsigned char eat)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetEatKeyPressOnTextFieldFocus(eat != 0);
}

static bool Input_Get_Custom_PropMultiTouchEnabled()
{
    return IsMultiTouchEnabled();
}

static void Input_Set_Custom_PropMultiTouchEnabled(unsigned char enabled)
{
    SetMultiTouchEnabled(enabled != 0);
}

static int Input_Get_Custom_PropDeviceOrientation()
{
    return GetOrientation();
}

static int Input_Get_Custom_PropImeCompositionMode()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

static void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

static ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return CreateScriptingString(input != nullptr ? input->GetCompositionString().c_str() : "");
}

static bool Input_Get_Custom_PropImeIsSelected()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetIMEIsSelected();
}

static void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f& value)
{
    const InputManager* input = GetInputManagerPtr();
    value = input != nullptr ? input->GetTextFieldCursorPos() : Vector2f(0.0F, 0.0F);
}

static void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldCursorPos(value);
}

NERIN_BINDING_FILE(NerinEngineInput)
