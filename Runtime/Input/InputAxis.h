#pragma once
// InputAxis: one named virtual axis or button of the input settings. Up to four keys, a mouse movement or
// a joystick axis drive a value between -1 and 1 (mouse axes are not clamped) that moves smoothly over
// time; several axes may share a name, and the input manager answers by name over all of them. Keys are
// stored by name (KeyToString when written, StringToKey when read, so an unknown name reads as no key).
// Main thread.

#include <string>

#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/SerializeUtility.h"

class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name) : m_Name(name) {}
    virtual ~InputAxis() {}
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Presets; each sets only its own fields.
    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int mouseAxis);
    void MakeJoystick(int joystickAxis);

    // The per-frame step over the time manager's frame delta (0 without one).
    virtual void Update();
    // The same step over `deltaTime` seconds.
    void Update(float deltaTime);
    // Moves the value toward 0 by gravity x deltaTime without crossing 0.
    void DoGravity(float deltaTime);

    float GetValue() const { return m_Value; }
    // Key axes: the unsmoothed -1, 0 or 1; mouse and joystick axes: the processed value.
    float GetValueRaw() const { return type == kKeyOrButton ? m_RawValue : m_Value; }
    void SetValue(float value, float rawValue)
    {
        m_Value = value;
        m_RawValue = rawValue;
    }
    // The label of one side of the axis for the input-configuration table.
    std::string GetDescriptiveName(bool negativeSide) const;

    const std::string& GetName() const { return m_Name; }

    DECLARE_SERIALIZE_NO_PPTR(InputAxis)

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0;
    int type = kKeyOrButton;

private:
    float m_Value = 0.0F;
    float m_RawValue = 0.0F;

public:
    int axis = 0;
    float gravity = 0.0F;
    float dead = 0.001F;
    float sensitivity = 0.1F;
    bool snap = false;
    bool invert = false;
};

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    // Keys travel as names; a field the stored type lacks keeps the key the axis had.
    std::string negative = KeyToString(negativeButton);
    std::string positive = KeyToString(positiveButton);
    std::string altNegative = KeyToString(altNegativeButton);
    std::string altPositive = KeyToString(altPositiveButton);
    transfer.Transfer(negative, "negativeButton", TransferMetaFlags(2048));
    transfer.Transfer(positive, "positiveButton", TransferMetaFlags(2048));
    transfer.Transfer(altNegative, "altNegativeButton");
    transfer.Transfer(altPositive, "altPositiveButton");
    if (transfer.IsReading())
    {
        negativeButton = StringToKey(negative);
        positiveButton = StringToKey(positive);
        altNegativeButton = StringToKey(altNegative);
        altPositiveButton = StringToKey(altPositive);
    }
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", TransferMetaFlags(2048));
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", TransferMetaFlags(2048));
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
