#include "Runtime/Input/InputManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The largest magnitude wins; on ties the earlier axis keeps it.
template<class ValueOf>
float LargestMagnitude(const InputManager::Axes& axes, const std::string& name, ValueOf valueOf)
{
    float result = 0.0F;
    for (const InputAxis& axis : axes)
    {
        if (axis.GetName() != name)
            continue;
        const float value = valueOf(axis);
        if (std::fabs(value) > std::fabs(result))
            result = value;
    }
    return result;
}

InputAxis DefaultAnalogKeyAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
                               const char* altNegative)
{
    InputAxis axis(name);
    axis.MakeAnalogKey(StringToKey(positive), StringToKey(negative), StringToKey(altPositive), StringToKey(altNegative));
    return axis;
}

InputAxis DefaultButtonAxis(const char* name, const char* positive, const char* altPositive)
{
    InputAxis axis(name);
    axis.MakeButton(StringToKey(positive), altPositive != nullptr ? StringToKey(altPositive) : 0);
    return axis;
}
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_JoystickPos(kJoystickRowCount, std::vector<float>(kJoystickAxisCount, 0.0F))
{
    MakeDefault();
}

InputManager::~InputManager() {}

void InputManager::InitializeClass()
{
    SetupKeyNameMapping();
}

void InputManager::CleanupClass()
{
    CleanupKeyNameMapping();
}

void InputManager::MakeDefault()
{
    m_Axes.push_back(DefaultAnalogKeyAxis("Horizontal", "right", "left", "d", "a"));
    m_Axes.push_back(DefaultAnalogKeyAxis("Vertical", "up", "down", "w", "s"));
    m_Axes.push_back(DefaultButtonAxis("Fire1", "left ctrl", "mouse 0"));
    m_Axes.push_back(DefaultButtonAxis("Fire2", "left alt", "mouse 1"));
    m_Axes.push_back(DefaultButtonAxis("Fire3", "left cmd", "mouse 2"));
    m_Axes.push_back(DefaultButtonAxis("Jump", "space", nullptr));
    for (int mouseAxis = 0; mouseAxis < 3; ++mouseAxis)
    {
        static const char* const kMouseAxisNames[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
        InputAxis axis(kMouseAxisNames[mouseAxis]);
        axis.MakeMouse(mouseAxis);
        m_Axes.push_back(axis);
    }
    InputAxis horizontal("Horizontal");
    horizontal.MakeJoystick(0);
    m_Axes.push_back(horizontal);
    InputAxis vertical("Vertical");
    vertical.MakeJoystick(1);
    vertical.invert = true;
    m_Axes.push_back(vertical);
    m_Axes.push_back(DefaultButtonAxis("Fire1", "joystick button 0", nullptr));
    m_Axes.push_back(DefaultButtonAxis("Fire2", "joystick button 1", nullptr));
    m_Axes.push_back(DefaultButtonAxis("Fire3", "joystick button 2", nullptr));
    m_Axes.push_back(DefaultButtonAxis("Jump", "joystick button 3", nullptr));
}

void InputManager::Reset()
{
    Super::Reset();
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

void InputManager::SetKeyState(int key, bool down)
{
    if (down)
    {
        if (!m_CurrentKeyState.Test(key))
            m_ThisFrameKeyDown.Set(key, true);
        m_CurrentKeyState.Set(key, true);
    }
    else
    {
        if (m_CurrentKeyState.Test(key))
            m_ThisFrameKeyUp.Set(key, true);
        m_CurrentKeyState.Set(key, false);
    }
}

float InputManager::GetAxis(const std::string& name) const
{
    return LargestMagnitude(m_Axes, name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return LargestMagnitude(m_Axes, name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

bool InputManager::GetButton(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) ||
                                       GetKey(axis.altPositiveButton) || GetKey(axis.altNegativeButton)))
            return true;
    return false;
}

bool InputManager::IsKeyAxisKeyIn(const InputAxis& axis, const KeyBitSet& keys) const
{
    return axis.type == InputAxis::kKeyOrButton && (keys.Test(axis.positiveButton) || keys.Test(axis.negativeButton) ||
                                                   keys.Test(axis.altPositiveButton) || keys.Test(axis.altNegativeButton));
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && IsKeyAxisKeyIn(axis, m_ThisFrameKeyDown))
            return true;
    return false;
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && IsKeyAxisKeyIn(axis, m_ThisFrameKeyUp))
            return true;
    return false;
}

bool InputManager::HasAxisOrButton(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name)
            return true;
    return false;
}

bool InputManager::GetAnyKey() const
{
    return m_CurrentKeyState.Any() || m_ThisFrameKeyDown.Any();
}

bool InputManager::GetAnyKeyThisFrame() const
{
    return m_ThisFrameKeyDown.Any();
}

bool InputManager::ConfigureButton(int& key) const
{
    // The any-joystick buttons are skipped, so that a binding names one joystick.
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (code == kFirstJoystickButtonKey)
            code += kJoystickButtonsPerJoystick;
        if (m_ThisFrameKeyDown.Test(code))
        {
            key = code;
            return true;
        }
    }
    return false;
}

void InputManager::SetJoystickPosition(int row, int axisIndex, float value)
{
    if (row >= 0 && row < int(m_JoystickPos.size()) && axisIndex >= 0 && axisIndex < int(m_JoystickPos[row].size()))
        m_JoystickPos[row][axisIndex] = value;
}

float InputManager::GetJoystickPosition(int row, int axisIndex) const
{
    if (row >= 0 && row < int(m_JoystickPos.size()) && axisIndex >= 0 && axisIndex < int(m_JoystickPos[row].size()))
        return m_JoystickPos[row][axisIndex];
    return 0.0F;
}

void InputManager::ProcessInput()
{
    if (!m_JoystickPos.empty())
    {
        std::vector<float>& all = m_JoystickPos[0];
        std::fill(all.begin(), all.end(), 0.0F);
        for (size_t row = 1; row < m_JoystickPos.size(); ++row)
        {
            const std::vector<float>& joystick = m_JoystickPos[row];
            const size_t count = std::min(all.size(), joystick.size());
            for (size_t i = 0; i < count; ++i)
                if (std::fabs(joystick[i]) > std::fabs(all[i]))
                    all[i] = joystick[i];
        }
    }
    for (InputAxis& axis : m_Axes)
        axis.Update();
}

void InputManager::InputEndFrame()
{
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    m_MouseDelta = Vector3f(0.0F, 0.0F, 0.0F);
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.SetValue(0.0F, 0.0F);
    m_CurrentKeyState.Clear();
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    for (std::vector<float>& row : m_JoystickPos)
        std::fill(row.begin(), row.end(), 0.0F);
    m_MouseDelta = Vector3f(0.0F, 0.0F, 0.0F);
}

bool InputManager::GetEnableIMEComposition() const
{
    switch (m_IMECompositionMode)
    {
        case kIMEAuto: return m_TextFieldInput;
        case kIMEOn: return true;
        default: return false;
    }
}

bool InputManager::GetEatKeyPressOnTextFieldFocus() const
{
    if (m_EatKeyPressOnTextFieldFocus)
        return true;
    IGUIManager* gui = GetIGUIManager();
    return gui != nullptr && gui->IsShowingModalWindow();
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    // A stand-in manager of a build without this class carries the same class ID, so the type decides.
    return dynamic_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

char InputUnicodeToChar(uint16_t unit)
{
    if (unit >= 256)
        return 0;
    if (unit == 3 || unit == 13)
        return 10;
    if (unit == 8 || unit == 127)
        return 8;
    return char(unit);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)
NERIN_IMPLEMENT_CLASS(InputManager, &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass)
