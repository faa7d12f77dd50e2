#include "Runtime/Input/InputAxis.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/TimeManager.h"

void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrButton;
    sensitivity = 3.0F;
    gravity = 3.0F;
    snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    type = kKeyOrButton;
    sensitivity = 1000.0F;
    gravity = 1000.0F;
    snap = false;
}

void InputAxis::MakeMouse(int mouseAxis)
{
    type = kMouseMovement;
    axis = mouseAxis;
    dead = 0.0F;
    sensitivity = 0.1F;
}

void InputAxis::MakeJoystick(int joystickAxis)
{
    type = kJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0F;
    dead = 0.19F;
    gravity = 0.0F;
    snap = false;
    invert = false;
}

void InputAxis::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    Update(time != nullptr ? time->GetDeltaTime() : 0.0F);
}

void InputAxis::DoGravity(float deltaTime)
{
    if (gravity == 0.0F)
        return;
    if (m_Value > 0.0F)
        m_Value = std::max(m_Value - gravity * deltaTime, 0.0F);
    else if (m_Value < 0.0F)
        m_Value = std::min(m_Value + gravity * deltaTime, 0.0F);
}

void InputAxis::Update(float deltaTime)
{
    // The stored value is kept inverted between frames; undo that first.
    if (invert)
        m_Value = -m_Value;

    InputManager* input = GetInputManagerPtr();
    switch (type)
    {
        case kJoystickAxis:
        {
            const float position = input != nullptr ? input->GetJoystickPosition(joyNum, axis) : 0.0F;
            m_RawValue = position;
            const float v = position * sensitivity;
            if (v > 1.0F)
                m_Value = 1.0F;
            else if (v < -1.0F)
                m_Value = -1.0F;
            else if (v > -dead && v < dead)
                m_Value = 0.0F;
            else if (v > 0.0F)
                m_Value = (v - dead) / (1.0F - dead);
            else
                m_Value = -((-v - dead) / (1.0F - dead));
            break;
        }
        case kMouseMovement:
        {
            float movement = 0.0F;
            if (input != nullptr)
            {
                const Vector3f& mouse = input->GetMouseDelta();
                movement = axis == 0 ? mouse.x : axis == 1 ? mouse.y : mouse.z;
            }
            m_RawValue = movement;
            m_Value = movement * sensitivity;
            break;
        }
        case kKeyOrButton:
        {
            auto isDown = [input](int key) { return input != nullptr && input->GetKey(key); };
            const bool positive = isDown(positiveButton) || isDown(altPositiveButton);
            const bool negative = isDown(negativeButton) || isDown(altNegativeButton);
            m_RawValue = 0.0F;
            if (positive && negative)
                break;
            if (positive)
            {
                if (snap && m_Value < 0.0F)
                    m_Value = 0.0F;
                else
                {
                    m_Value += sensitivity * deltaTime;
                    if (m_Value < 0.0F)
                        m_Value += gravity * deltaTime;
                }
                m_Value = std::min(m_Value, 1.0F);
                m_RawValue = 1.0F;
            }
            else if (negative)
            {
                if (snap && m_Value > 0.0F)
                    m_Value = 0.0F;
                else
                {
                    m_Value -= sensitivity * deltaTime;
                    if (m_Value > 0.0F)
                        m_Value -= gravity * deltaTime;
                }
                m_Value = std::max(m_Value, -1.0F);
                m_RawValue = -1.0F;
            }
            else
                DoGravity(deltaTime);
            break;
        }
        default:
            break;
    }

    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

std::string InputAxis::GetDescriptiveName(bool negativeSide) const
{
    if (negativeSide)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        return (descriptiveName.empty() ? m_Name : descriptiveName) + " (-)";
    }
    if (descriptiveName.empty())
        return negativeButton != 0 ? m_Name + " (+)" : m_Name;
    return negativeButton != 0 && descriptiveNegativeName.empty() ? descriptiveName + " (+)" : descriptiveName;
}
