#include "PlatformDependent/Linux/Input/InputJoysticks.h"

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::vector<JoystickDevice> s_JoystickDevices;
std::vector<SDL_Joystick*> s_OpenJoysticks;
bool s_InputForceReset = false;
bool s_JoystickSubsystem = false;

const int kMaxJoystickButtons = 20;
const int kJoystickAxisNumbers = 20;

JoystickDevice* FindJoystickDevice(int instanceID)
{
    for (JoystickDevice& device : s_JoystickDevices)
        if (device.instanceID == instanceID)
            return &device;
    return nullptr;
}

void CloseJoysticks()
{
    for (SDL_Joystick* joystick : s_OpenJoysticks)
        SDL_JoystickClose(joystick);
    s_OpenJoysticks.clear();
    s_JoystickDevices.clear();
}

void BuildJoystickDevice(SDL_Joystick* joystick, int joystickNumber)
{
    JoystickDevice device;
    device.instanceID = SDL_JoystickInstanceID(joystick);
    device.joystickNumber = joystickNumber;
    const char* name = SDL_JoystickName(joystick);
    device.productName = name != nullptr ? name : "";
    int nextAxis = 0;
    for (int i = 0; i < SDL_JoystickNumAxes(joystick); ++i)
    {
        JoystickElement element;
        element.kind = JoystickElement::kAxis;
        element.index = i;
        element.axis = nextAxis < kJoystickAxisNumbers ? nextAxis++ : -1;
        element.name = Format("Axis %d", i);
        device.elements.push_back(element);
    }
    for (int i = 0; i < SDL_JoystickNumHats(joystick); ++i)
    {
        JoystickElement element;
        element.kind = JoystickElement::kHatSwitch;
        element.index = i;
        // Both numbers of a hat stay within 0 to 19.
        if (nextAxis <= kJoystickAxisNumbers - 2)
        {
            element.axis = nextAxis;
            nextAxis += 2;
        }
        element.name = Format("Hat %d", i);
        device.elements.push_back(element);
    }
    for (int i = 0; i < SDL_JoystickNumButtons(joystick) && i < kMaxJoystickButtons; ++i)
    {
        JoystickElement element;
        element.kind = JoystickElement::kButton;
        element.index = i;
        element.button = i;
        element.name = Format("Button %d", i);
        device.elements.push_back(element);
    }
    s_JoystickDevices.push_back(device);
}

int FindElement(const JoystickDevice& device, JoystickElement::Kind kind, int index)
{
    for (size_t i = 0; i < device.elements.size(); ++i)
        if (device.elements[i].kind == kind && device.elements[i].index == index)
            return int(i);
    return -1;
}

void SetJoystickButtonKeys(InputManager& input, int joystickNumber, int button, bool down)
{
    const int own = StringToKey(Format("joystick %d button %d", joystickNumber, button));
    const int any = StringToKey(Format("joystick button %d", button));
    if (own != 0)
        input.SetKeyState(own, down);
    if (any != 0)
        input.SetKeyState(any, down);
}

const JoystickDevice* FindJoystickByNumber(int joystickNumber)
{
    for (const JoystickDevice& device : s_JoystickDevices)
        if (device.joystickNumber == joystickNumber)
            return &device;
    return nullptr;
}
}

float ScaleJoystickAxisValue(int value)
{
    const float minimum = -32768.0F, maximum = 32767.0F;
    return 2.0F * (float(value) - minimum) / (maximum - minimum) - 1.0F;
}

int HatValueFromSDL(int sdlHat)
{
    switch (sdlHat)
    {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 1;
        case SDL_HAT_RIGHT: return 2;
        case SDL_HAT_RIGHTDOWN: return 3;
        case SDL_HAT_DOWN: return 4;
        case SDL_HAT_LEFTDOWN: return 5;
        case SDL_HAT_LEFT: return 6;
        case SDL_HAT_LEFTUP: return 7;
        default: return 8;
    }
}

void InputInitJoysticks()
{
    if (!s_JoystickSubsystem)
        s_JoystickSubsystem = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    RebuildJoystickDeviceList();
}

void InputShutdownJoysticks()
{
    CloseJoysticks();
    if (s_JoystickSubsystem)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    s_JoystickSubsystem = false;
    s_InputForceReset = false;
}

void RebuildJoystickDeviceList()
{
    CloseJoysticks();
    int joystickNumber = 1;
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
    {
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (joystick == nullptr)
            continue;
        s_OpenJoysticks.push_back(joystick);
        BuildJoystickDevice(joystick, joystickNumber++);
    }
    s_InputForceReset = true;
}

bool InputRouteJoystickEvent(const SDL_Event& event)
{
    switch (event.type)
    {
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            RebuildJoystickDeviceList();
            return true;
        case SDL_JOYAXISMOTION:
            if (JoystickDevice* device = FindJoystickDevice(event.jaxis.which))
                if (int element = FindElement(*device, JoystickElement::kAxis, event.jaxis.axis); element >= 0)
                    device->queue.emplace_back(element, event.jaxis.value);
            return true;
        case SDL_JOYHATMOTION:
            if (JoystickDevice* device = FindJoystickDevice(event.jhat.which))
                if (int element = FindElement(*device, JoystickElement::kHatSwitch, event.jhat.hat); element >= 0)
                    device->queue.emplace_back(element, HatValueFromSDL(event.jhat.value));
            return true;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (JoystickDevice* device = FindJoystickDevice(event.jbutton.which))
                if (int element = FindElement(*device, JoystickElement::kButton, event.jbutton.button); element >= 0)
                    device->queue.emplace_back(element, event.jbutton.state == SDL_PRESSED ? 1 : 0);
            return true;
        default:
            return false;
    }
}

void InputReadJoysticks()
{
    if (s_InputForceReset)
    {
        ResetInput();
        s_InputForceReset = false;
    }
    InputManager* input = GetInputManagerPtr();
    for (JoystickDevice& device : s_JoystickDevices)
        for (JoystickElement& element : device.elements)
            if (element.pressed && element.value == 0)
            {
                element.pressed = false;
                if (input != nullptr)
                    SetJoystickButtonKeys(*input, device.joystickNumber, element.button, false);
            }
    for (JoystickDevice& device : s_JoystickDevices)
    {
        for (const std::pair<int, int>& queued : device.queue)
        {
            JoystickElement& element = device.elements[queued.first];
            const int value = queued.second;
            element.value = value;
            if (input == nullptr)
                continue;
            if (element.axis >= 0)
            {
                if (element.kind == JoystickElement::kHatSwitch)
                {
                    static const int kHatDirections[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
                    if (value < 0)
                        continue;
                    const float x = value < 8 ? float(kHatDirections[value][0]) : 0.0F;
                    const float y = value < 8 ? float(kHatDirections[value][1]) : 0.0F;
                    input->SetJoystickPosition(device.joystickNumber, element.axis, x);
                    input->SetJoystickPosition(device.joystickNumber, element.axis + 1, y);
                }
                else
                    input->SetJoystickPosition(device.joystickNumber, element.axis, ScaleJoystickAxisValue(value));
            }
            else if (element.button >= 0 && !element.pressed)
            {
                SetJoystickButtonKeys(*input, device.joystickNumber, element.button, value != 0);
                element.pressed = true;
            }
        }
        device.queue.clear();
    }
}

void ClearJoystickEvents()
{
    for (JoystickDevice& device : s_JoystickDevices)
        device.queue.clear();
}

const std::vector<JoystickDevice>& GetJoystickDevices()
{
    return s_JoystickDevices;
}

void GetJoystickNames(std::vector<std::string>& names)
{
    names.clear();
    for (const JoystickDevice& device : s_JoystickDevices)
        if (device.joystickNumber > 0)
            names.push_back(device.productName);
}

std::string GetJoystickAxisName(int joystickNumber, int axis)
{
    if (const JoystickDevice* device = FindJoystickByNumber(joystickNumber))
        for (const JoystickElement& element : device->elements)
            if (element.axis == axis)
                return element.name + " " + device->productName;
    return joystickNumber == 0 ? Format("joystick axis %d", axis) : Format("joystick %d axis %d", joystickNumber, axis);
}

std::string GetNiceKeyname(int key)
{
    switch (key)
    {
        case 323: return "Left Mouse";
        case 324: return "Right Mouse";
        case 325: return "Middle Mouse";
        default: break;
    }
    if (key >= kFirstJoystickButtonKey && key < kKeyCodeCount)
    {
        const int joystickNumber = (key - kFirstJoystickButtonKey) / kJoystickButtonsPerJoystick;
        const int button = (key - kFirstJoystickButtonKey) % kJoystickButtonsPerJoystick;
        if (const JoystickDevice* device = FindJoystickByNumber(joystickNumber))
            for (const JoystickElement& element : device->elements)
                if (element.button == button)
                    return element.name + " " + device->productName;
    }
    return KeyToString(key);
}
