#pragma once
// What the player's configuration dialog asks of the input manager and the joysticks: the game's input
// axes with their bindings, the key-name table, the readable names of keys and joystick axes, and the
// input state it reads while it waits for the key or joystick axis to bind. The input subsystem installs
// it; while none is installed the dialog has no input bindings to show or change, and stored bindings
// are not applied. Main thread.

#include <string>
#include <vector>

#include "Runtime/Utilities/ServiceSlot.h"

// One axis as the dialog shows and changes it. Key fields are key codes (0 no key).
struct InputAxisBinding
{
    std::string name;
    // The labels of the positive and the negative side.
    std::string positiveLabel;
    std::string negativeLabel;
    // 0 keys and mouse buttons, 1 mouse movement, 2 joystick axis.
    int type = 0;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0;
    int axis = 0;
};

class IInputConfiguration
{
public:
    virtual ~IInputConfiguration() {}

    // The input manager's axes, in order.
    virtual int GetAxisCount() const = 0;
    virtual InputAxisBinding GetAxis(int index) const = 0;
    // Replaces the axis's four key fields, joystick number and axis number.
    virtual void SetAxisBindings(int index, const InputAxisBinding& binding) = 0;

    // The key-name table: the code of a name (0 for an unknown one), the name of a code ("" for none).
    virtual int StringToKey(const std::string& name) const = 0;
    virtual std::string KeyToString(int keyCode) const = 0;
    // The readable names the dialog shows.
    virtual std::string GetNiceKeyname(int keyCode) const = 0;
    virtual std::string GetJoystickAxisName(int joyNum, int axis) const = 0;

    // A key or mouse button of the dialog's own windows went down or up.
    virtual void SetKeyState(int keyCode, bool down) = 0;
    // Ends the input frame, then reads the mouse, the keyboard and the joysticks into the manager.
    virtual void UpdateInput() = 0;
    // The lowest key code that went down since the last update; false for none.
    virtual bool ConfigureButton(int& keyCode) const = 0;
    // Whether the key went down since the last update.
    virtual bool GetKeyDown(int keyCode) const = 0;
    // The joystick axis table: row 0 all joysticks, row j joystick j.
    virtual std::vector<std::vector<float>> GetJoystickAxes() const = 0;
};

NERIN_SERVICE_ACCESSORS(IInputConfiguration);
