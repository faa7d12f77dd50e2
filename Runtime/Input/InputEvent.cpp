#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kInputEventTypeNames[InputEvent::kTypeNameCount] = {
    "kMouseDown", "kMouseUp", "kMouseMove", "kMouseDrag", "kKeyDown", "kKeyUp", "kScrollWheel",
    "kRepaint", "kLayout", "kDragUpdated", "kDragPerform", "kIgnore", "kUsed"};

char* DuplicateCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

const struct
{
    int bit;
    const char* word;
} kInputEventModifierWords[] = {
    {InputEvent::kShift, "shift "},     {InputEvent::kControl, "ctrl "}, {InputEvent::kAlt, "alt "},
    {InputEvent::kCommand, "cmd "},     {InputEvent::kNumeric, "num "},  {InputEvent::kCapsLock, "capslock "},
    {InputEvent::kFunctionKey, "fkey "},
};
}

const char* GetInputEventTypeName(int64_t type)
{
    return type >= 0 && type < InputEvent::kTypeNameCount ? kInputEventTypeNames[type] : nullptr;
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type)
    , mousePosition(other.mousePosition)
    , delta(other.delta)
    , button(other.button)
    , modifiers(other.modifiers)
    , pressure(other.pressure)
    , clickCount(other.clickCount)
    , character(other.character)
    , keyCode(other.keyCode)
    , commandName(DuplicateCommandName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    delete[] commandName;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = DuplicateCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

void InputEvent::Init()
{
    type = kIgnore;
    mousePosition = Vector2f(0.0F, 0.0F);
    delta = Vector2f(0.0F, 0.0F);
    button = 0;
    modifiers = 0;
    pressure = 0.0F;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    commandName = nullptr;
}

InputEvent& InputEvent::CommandStringEvent(const std::string& name, bool isExecute)
{
    mousePosition = Vector2f(0.0F, 0.0F);
    delta = Vector2f(0.0F, 0.0F);
    button = 0;
    modifiers = 0;
    pressure = 0.0F;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    type = isExecute ? kExecuteCommand : kValidateCommand;
    commandName = DuplicateCommandName(name.c_str());
    return *this;
}

std::string InputEvent::DebugText() const
{
    std::string text;
    const char* name = GetInputEventTypeName(type);
    if (name != nullptr)
        text += Format("Event: %s\n", name);
    else if (type == kValidateCommand || type == kExecuteCommand)
        text += Format("Event: command %s\n", commandName != nullptr ? commandName : "");
    else
        text += Format("Event: type %d\n", int(type));
    if (type >= kMouseDown && type <= kMouseDrag)
    {
        text += Format("  Pos (%f, %f) \t   Delta: (%f, %f)\n", mousePosition.x, mousePosition.y, delta.x, delta.y);
        text += Format("  Button: %d", button);
        text += Format("  Click count: %d", clickCount);
    }
    else if (type >= kKeyDown && type <= kScrollWheel)
    {
        if (character >= 32 && character <= 127)
            text += Format("  character: '%c'\n", char(character));
        else
            text += Format("  character: code %d\n", int(character));
        text += Format("  keycode: '%d'\n", int(keyCode));
    }
    text += "  Mod: ";
    if (modifiers == 0)
        text += "none ";
    for (const auto& entry : kInputEventModifierWords)
        if ((modifiers & entry.bit) != 0)
            text += entry.word;
    text += "\n";
    return text;
}

void InputEvent::Debug() const
{
    printf_console("%s", DebugText().c_str());
}
