#include "PlatformDependent/Linux/Input/WebPluginInput.h"

#include <algorithm>
#include <cmath>

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Input/InputEvent.h"

bool gKeyEventHandledByCarbon = false;
bool gKeyEventHandledByInputManager = false;

namespace
{
const int kVirtualKeyCount = 256;

// Virtual key codes to key codes: the fixed table, then the keypad.
struct VirtualKeyMap
{
    uint16_t keys[kVirtualKeyCount] = {};
    VirtualKeyMap()
    {
        static const uint16_t kFixed[][2] = {
            { 0, 97 },    { 1, 115 },   { 2, 100 },   { 3, 102 },   { 4, 104 },   { 5, 103 },   { 6, 122 },   { 7, 120 },   { 8, 99 },
            { 9, 118 },   { 11, 98 },   { 12, 113 },  { 13, 119 },  { 14, 101 },  { 15, 114 },  { 16, 121 },  { 17, 116 },  { 18, 49 },
            { 19, 50 },   { 20, 51 },   { 21, 52 },   { 22, 54 },   { 23, 53 },   { 24, 61 },   { 25, 57 },   { 26, 55 },   { 27, 45 },
            { 28, 56 },   { 29, 48 },   { 30, 93 },   { 31, 111 },  { 32, 117 },  { 33, 91 },   { 34, 105 },  { 35, 112 },  { 36, 13 },
            { 37, 108 },  { 38, 106 },  { 39, 39 },   { 40, 107 },  { 41, 59 },   { 42, 92 },   { 43, 44 },   { 44, 47 },   { 45, 110 },
            { 46, 109 },  { 47, 46 },   { 48, 9 },    { 49, 32 },   { 50, 96 },   { 51, 8 },    { 53, 27 },   { 55, 310 },  { 56, 304 },
            { 57, 301 },  { 58, 308 },  { 59, 306 },  { 71, 300 },  { 96, 286 },  { 97, 287 },  { 98, 288 },  { 99, 284 },  { 100, 289 },
            { 101, 290 }, { 103, 292 }, { 105, 294 }, { 107, 295 }, { 109, 291 }, { 111, 293 }, { 113, 296 }, { 114, 277 }, { 115, 278 },
            { 116, 280 }, { 117, 127 }, { 118, 285 }, { 119, 279 }, { 120, 283 }, { 121, 281 }, { 122, 282 }, { 123, 276 }, { 124, 275 },
            { 125, 274 }, { 126, 273 }, { 127, 320 },
            // The keypad.
            { 82, 256 },  { 83, 257 },  { 84, 258 },  { 85, 259 },  { 86, 260 },  { 87, 261 },  { 88, 262 },  { 89, 263 },  { 91, 264 },
            { 92, 265 },  { 78, 269 },  { 69, 270 },  { 65, 266 },  { 81, 272 },  { 75, 267 },  { 67, 268 },  { 76, 271 },
        };
        for (const auto& entry : kFixed)
            keys[entry[0]] = entry[1];
    }
};

void Queue(const InputEvent& event)
{
    if (IGUIManager* gui = GetIGUIManager())
        gui->QueueEvent(event);
}

std::u16string Units(const NPNSString* text)
{
    return text != nullptr && text->units != nullptr ? std::u16string(text->units, text->length) : std::u16string();
}

// The input manager's mouse position with y measured from the top.
Vector2f FlippedMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0F, 0.0F);
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0F;
    return Vector2f(position.x, height - position.y);
}

// Each unit becomes a key-down of that character; all but the last are queued, the last stays.
void DeliverCharacters(InputEvent& event, const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i)
    {
        event.type = InputEvent::kKeyDown;
        event.character = uint16_t(units[i]);
        SanitizeKeyEvent(event);
        if (i + 1 < units.size())
            Queue(event);
    }
}

std::string UTF16ToUTF8(const std::u16string& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i)
    {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[++i]) - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A Carbon mouse location snapped to whole points, in the player's view.
Vector2f CarbonMousePosition(const CarbonEventRecord& carbon)
{
    return LinuxGlobalPointToMousePos(Vector2f(std::floor(carbon.mouseLocationX + 0.5F), std::floor(carbon.mouseLocationY + 0.5F)));
}

void InitCarbonKeyboardEvent(InputEvent& event, const CarbonEventRecord& carbon)
{
    if (carbon.kind < 1 || carbon.kind > 3)
    {
        event.type = InputEvent::kIgnore;
        return;
    }
    event.type = carbon.kind == 3 ? InputEvent::kKeyUp : InputEvent::kKeyDown;
    event.keyCode = uint16_t(MapCocoaScancodeToSDL(int(carbon.keyCode)));
    int character = carbon.macCharCode;
    if (character == 3 || character == 13)
        character = 10;
    else if (character == 127)
        character = 8;
    event.character = uint16_t(character);
    const int key = event.keyCode;
    if (character == 0)
        event.modifiers |= InputEvent::kFunctionKey;
    else if (key == 8 || key == 127 || (key >= 273 && key <= 322))
    {
        event.modifiers |= InputEvent::kFunctionKey;
        event.character = 0;
    }
    HandleKeyEventsLikeWindows(event);
}

void InitCarbonTextEvent(InputEvent& event, const CarbonEventRecord& carbon)
{
    if (carbon.kind == 2)
    {
        event.type = InputEvent::kKeyDown;
        if (const CarbonEventRecord* raw = carbon.rawKeyboardEvent)
        {
            event.keyCode = uint16_t(MapCocoaScancodeToSDL(int(raw->keyCode)));
            event.modifiers = CarbonEventModifiersToNerinModifiers(*raw);
        }
        SanitizeKeyEvent(event);
        if ((event.modifiers & InputEvent::kCommand) == 0)
        {
            Queue(event);
            event.keyCode = 0;
            DeliverCharacters(event, carbon.text);
        }
        gKeyEventHandledByCarbon = true;
    }
    else if (carbon.kind == 1)
    {
        InputManager* input = GetInputManagerPtr();
        if (input != nullptr)
            input->SetCompositionString(std::string());
        gKeyEventHandledByInputManager = true;
        const size_t fixed = carbon.fixedLength < 0 ? carbon.text.size() : std::min(size_t(carbon.fixedLength), carbon.text.size());
        DeliverCharacters(event, carbon.text.substr(0, fixed));
        if (input != nullptr)
            input->SetCompositionString(UTF16ToUTF8(carbon.text.substr(fixed)));
    }
    else
        event.type = InputEvent::kIgnore;
}

void InitCarbonMouseEvent(InputEvent& event, const CarbonEventRecord& carbon)
{
    switch (carbon.kind)
    {
        case 1:
        case 2:
            event.type = carbon.kind == 1 ? InputEvent::kMouseDown : InputEvent::kMouseUp;
            event.button = int32_t(carbon.mouseButton) - 1;
            event.mousePosition = CarbonMousePosition(carbon);
            event.clickCount = carbon.kind == 1 ? int32_t(carbon.hasClickCount ? carbon.clickCount : 1) : 1;
            break;
        case 5:
        case 6:
            event.type = carbon.kind == 5 ? InputEvent::kMouseMove : InputEvent::kMouseDrag;
            event.button = int32_t(carbon.mouseButton) - 1;
            event.mousePosition = CarbonMousePosition(carbon);
            event.delta = Vector2f(0.25F * carbon.mouseDeltaX, 0.25F * carbon.mouseDeltaY);
            break;
        default: event.type = InputEvent::kIgnore; break;
    }
}
}

int ConvertCocoaModifierFlags(uint32_t flags)
{
    int modifiers = 0;
    if (flags & (1u << 17))
        modifiers |= InputEvent::kShift;
    if (flags & (1u << 18))
        modifiers |= InputEvent::kControl;
    if (flags & (1u << 19))
        modifiers |= InputEvent::kAlt;
    if (flags & (1u << 20))
        modifiers |= InputEvent::kCommand;
    if (flags & (1u << 23))
        modifiers |= InputEvent::kFunctionKey;
    if (flags & (1u << 16))
        modifiers |= InputEvent::kCapsLock;
    return modifiers;
}

int MapCocoaScancodeToSDL(int virtualKeyCode)
{
    static const VirtualKeyMap s_Map;
    return virtualKeyCode >= 0 && virtualKeyCode < kVirtualKeyCount ? s_Map.keys[virtualKeyCode] : 0;
}

void ProcessCocoaKeyInput(InputEvent& event, const std::u16string& characters, int virtualKeyCode)
{
    if (!characters.empty())
        event.character = uint16_t(characters[0]);
    event.keyCode = uint16_t(MapCocoaScancodeToSDL(virtualKeyCode));
    SanitizeKeyEvent(event);
}

void HandleKeyEventsLikeWindows(InputEvent& event)
{
    if (event.type == InputEvent::kKeyDown && (event.modifiers & InputEvent::kCommand) != 0)
    {
        event.character = 0;
        return;
    }
    if (event.type == InputEvent::kKeyDown && event.character != 0 && event.keyCode != 0)
    {
        InputEvent keyOnly = event;
        keyOnly.character = 0;
        Queue(keyOnly);
        event.keyCode = 0;
    }
    else if (event.keyCode != 0)
        event.character = 0;
}

int CarbonEventModifiersToNerinModifiers(const CarbonEventRecord& event)
{
    if (!event.hasModifiers)
        return 0;
    const uint32_t bits = event.modifiers;
    int modifiers = 0;
    if (bits & (0x200 | 0x2000))
        modifiers |= InputEvent::kShift;
    if (bits & 0x100)
        modifiers |= InputEvent::kCommand;
    if (bits & (0x800 | 0x4000))
        modifiers |= InputEvent::kAlt;
    if (bits & (0x1000 | 0x8000))
        modifiers |= InputEvent::kControl;
    if (bits & 0x400)
        modifiers |= InputEvent::kCapsLock;
    return modifiers;
}

void InitWebplayerInputEventCocoa(InputEvent& event, const NPCocoaEvent& cocoa, bool ignoreCharacters)
{
    event.Init();
    switch (cocoa.type)
    {
        case NPCocoaEventMouseDown:
        case NPCocoaEventMouseUp:
        case NPCocoaEventMouseMoved:
        case NPCocoaEventMouseDragged:
        case NPCocoaEventScrollWheel:
        {
            const bool wheel = cocoa.type == NPCocoaEventScrollWheel;
            event.type = cocoa.type == NPCocoaEventMouseDown    ? InputEvent::kMouseDown
                         : cocoa.type == NPCocoaEventMouseUp    ? InputEvent::kMouseUp
                         : cocoa.type == NPCocoaEventMouseMoved ? InputEvent::kMouseMove
                         : wheel                                ? InputEvent::kScrollWheel
                                                                : InputEvent::kMouseDrag;
            event.modifiers = ConvertCocoaModifierFlags(cocoa.data.mouse.modifierFlags);
            event.button = cocoa.data.mouse.buttonNumber;
            event.mousePosition = Vector2f(float(cocoa.data.mouse.pluginX), float(cocoa.data.mouse.pluginY));
            event.clickCount = cocoa.type == NPCocoaEventMouseDown ? cocoa.data.mouse.clickCount : cocoa.type == NPCocoaEventMouseUp ? 1 : 0;
            const float sign = wheel ? -1.0F : 1.0F;
            event.delta = Vector2f(sign * float(cocoa.data.mouse.deltaX), sign * float(cocoa.data.mouse.deltaY));
            break;
        }
        case NPCocoaEventKeyDown:
        case NPCocoaEventKeyUp:
            event.type = cocoa.type == NPCocoaEventKeyDown ? InputEvent::kKeyDown : InputEvent::kKeyUp;
            event.modifiers = ConvertCocoaModifierFlags(cocoa.data.key.modifierFlags);
            event.mousePosition = FlippedMousePosition();
            ProcessCocoaKeyInput(event, Units(cocoa.data.key.characters), cocoa.data.key.keyCode);
            if (ignoreCharacters)
            {
                event.character = 0;
                break;
            }
            HandleKeyEventsLikeWindows(event);
            break;
        case NPCocoaEventTextInput:
            event.type = InputEvent::kKeyDown;
            event.mousePosition = FlippedMousePosition();
            DeliverCharacters(event, Units(cocoa.data.text.text));
            break;
        default: event.type = InputEvent::kIgnore; break;
    }
}

void InitEventFromEventRef(InputEvent& event, const CarbonEventRecord& carbon)
{
    event.Init();
    switch (carbon.eventClass)
    {
        case CarbonEventRecord::kClassKeyboard:
            event.modifiers = CarbonEventModifiersToNerinModifiers(carbon);
            InitCarbonKeyboardEvent(event, carbon);
            break;
        case CarbonEventRecord::kClassTextInput:
            event.modifiers = CarbonEventModifiersToNerinModifiers(carbon);
            InitCarbonTextEvent(event, carbon);
            break;
        case CarbonEventRecord::kClassMouse:
            event.modifiers = CarbonEventModifiersToNerinModifiers(carbon);
            InitCarbonMouseEvent(event, carbon);
            break;
        default: break;
    }
}

void InitWebplayerInputEvent(InputEvent& event, const ClassicEventRecord& record, const CarbonEventRecord* currentEvent)
{
    if (currentEvent == nullptr || currentEvent->eventClass != CarbonEventRecord::kClassMouse)
        return;
    const uint32_t kind = currentEvent->kind;
    const bool agree = (record.what == ClassicEventRecord::kMouseDown && kind == 1) || (record.what == ClassicEventRecord::kMouseUp && kind == 2) ||
                       (record.what == ClassicEventRecord::kNullEvent && kind == 6);
    if (agree)
        InitEventFromEventRef(event, *currentEvent);
}
