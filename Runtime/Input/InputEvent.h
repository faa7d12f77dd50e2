#pragma once
// InputEvent: the one record in which every keyboard, mouse, scroll, repaint, layout and command event
// travels through the player. The platform layer fills it from window-system events, the GUI queues
// copies of it, and scripts' Event objects wrap one. Plain values except `commandName`, which the record
// owns (an array of length + 1 bytes, duplicated on copy). Main thread.

#include <cstdint>
#include <string>

#include "Runtime/Math/Vector2.h"

class InputEvent
{
public:
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kTypeNameCount = 13
    };

    enum Modifiers
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64
    };

    // A cleared record, as Init leaves it.
    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Clears a fresh record: type kIgnore, every value 0, no command name (an existing one is not released).
    void Init();
    // Makes a fresh record a command event: type 14 with the flag, else 13, a copy of the name, values 0.
    InputEvent& CommandStringEvent(const std::string& name, bool isExecute);
    // Writes the description of the event to the console in one write.
    void Debug() const;
    // The text Debug writes.
    std::string DebugText() const;

    int64_t type = kIgnore;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0F;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    char* commandName = nullptr;
};

// The type-name table of the debug text: "kMouseDown" to "kUsed" for types 0 to 12; null otherwise.
const char* GetInputEventTypeName(int64_t type);

// Drag-and-drop over the player's view; the player defines no class derived from it.
class InputInterface
{
public:
    virtual ~InputInterface() {}
    virtual void ProcessEvent(InputEvent& event) = 0;
    virtual int PerformDrag(InputEvent& event) { return 0; }
    virtual int UpdateDrag(InputEvent& event) { return 0; }
};
