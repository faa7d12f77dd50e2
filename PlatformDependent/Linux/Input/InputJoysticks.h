#pragma once
// Joysticks and gamepads through SDL's joystick API. The device list holds every open joystick, numbered
// 1, 2, 3 ... in SDL's device order at each build of the list; SDL's device added and removed events
// (routed on the main thread) rebuild the whole list, so numbers change when devices come and go, and
// make the next read reset input. On each device the axes are numbered first, from 0, then each hat
// switch takes the next two numbers (x then y) while its first stays at 18 or below; at most 20 buttons
// are read. The route queues each device's axis, hat and button events; InputReadJoysticks drains them
// once per frame into the input manager: axes scaled from -32768..32767 to -1..1, hats as x and y, each
// button under both its joystick's key and the any-joystick key. A button press is applied when it is
// read and its release one read later, so a press released between two reads is seen for one frame.
// Main thread.

#include <string>
#include <vector>

union SDL_Event;

struct JoystickElement
{
    enum Kind
    {
        kAxis,
        kHatSwitch,
        kButton
    };
    Kind kind = kAxis;
    // SDL's index of the axis, hat or button on its joystick.
    int index = 0;
    // Axis number on the joystick (a hat's first of two), -1 when none.
    int axis = -1;
    // Button number on the joystick, -1 when none.
    int button = -1;
    // Set once an event of the element has been applied to the key state.
    bool pressed = false;
    // The last raw value reported.
    int value = 0;
    // Made from the kind and SDL's index ("Axis 2", "Hat 0", "Button 5").
    std::string name;
};

struct JoystickDevice
{
    int instanceID = -1;
    int joystickNumber = -1;
    std::string productName;
    std::vector<JoystickElement> elements;
    // Queued (element index, value) pairs, drained by the next read.
    std::vector<std::pair<int, int>> queue;
};

// Opens the joystick subsystem and builds the list; InputShutdownJoysticks closes every device.
void InputInitJoysticks();
void InputShutdownJoysticks();
// Closes and reopens every joystick, numbers them and marks input for a reset at the next read.
void RebuildJoystickDeviceList();
// Device events rebuild the list; axis, hat and button events are queued. True when the event was a
// joystick event.
bool InputRouteJoystickEvent(const SDL_Event& event);
void InputReadJoysticks();
// Drops every device's queued events.
void ClearJoystickEvents();

const std::vector<JoystickDevice>& GetJoystickDevices();
void GetJoystickNames(std::vector<std::string>& names);
// The element's name, a blank and the product name; "joystick %d axis %d" (or "joystick axis %d" for
// joystick 0) when the joystick has no such axis.
std::string GetJoystickAxisName(int joystickNumber, int axis);
// The name the input-configuration table shows for a key code.
std::string GetNiceKeyname(int key);

// 2 (v - min) / (max - min) - 1 over SDL's axis range.
float ScaleJoystickAxisValue(int value);
// SDL's hat bits as the hat values 0 (up) clockwise to 7 (up-left), 8 centred.
int HatValueFromSDL(int sdlHat);
