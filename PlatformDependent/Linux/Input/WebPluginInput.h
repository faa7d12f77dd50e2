#pragma once
// Input records from a browser plug-in host: the plug-in interface's Cocoa event records (NPCocoaEvent,
// laid out as that interface publishes them) and Carbon events, turned into InputEvent records of the
// same shape the player's own events give. The stand-alone player never calls these; a plug-in host
// calls one with each event and then queues the resulting record itself. Records split on the way (a
// key-down that carries a key code and a character, text of several units) have their earlier parts
// queued on the GUI manager at once; the last part stays in the record. Main thread only.

#include <cstdint>
#include <string>

class InputEvent;

// The plug-in interface's string object. Browsers hand an opaque object; on this platform it holds
// UTF-16 units.
struct NPNSString
{
    const char16_t* units;
    uint32_t length;
};

enum NPCocoaEventType
{
    NPCocoaEventDrawRect = 1,
    NPCocoaEventMouseDown,
    NPCocoaEventMouseUp,
    NPCocoaEventMouseMoved,
    NPCocoaEventMouseEntered,
    NPCocoaEventMouseExited,
    NPCocoaEventMouseDragged,
    NPCocoaEventKeyDown,
    NPCocoaEventKeyUp,
    NPCocoaEventFlagsChanged,
    NPCocoaEventFocusChanged,
    NPCocoaEventWindowFocusChanged,
    NPCocoaEventScrollWheel,
    NPCocoaEventTextInput
};

struct NPCocoaEvent
{
    NPCocoaEventType type;
    uint32_t version;
    union
    {
        struct
        {
            uint32_t modifierFlags;
            double pluginX;  // plug-in coordinates, origin at the plug-in's top left
            double pluginY;
            int32_t buttonNumber;
            int32_t clickCount;
            double deltaX;
            double deltaY;
            double deltaZ;
        } mouse;
        struct
        {
            uint32_t modifierFlags;
            NPNSString* characters;
            NPNSString* charactersIgnoringModifiers;
            uint8_t isARepeat;
            uint16_t keyCode;  // virtual key code
        } key;
        struct
        {
            void* context;
            double x, y, width, height;
        } draw;
        struct
        {
            uint8_t hasFocus;
        } focus;
        struct
        {
            NPNSString* text;
        } text;
    } data;
};

// A Carbon event as the host reads it: its class, kind and the parameters the conversion uses, each
// with a flag telling whether the event carries it.
struct CarbonEventRecord
{
    static constexpr uint32_t kClassKeyboard = 0x6B657962;   // 'keyb'
    static constexpr uint32_t kClassMouse = 0x6D6F7573;      // 'mous'
    static constexpr uint32_t kClassTextInput = 0x74657874;  // 'text'

    uint32_t eventClass = 0;
    uint32_t kind = 0;
    bool hasModifiers = false;
    uint32_t modifiers = 0;          // 'kmod'
    uint32_t keyCode = 0;            // 'kcod', virtual key code
    uint8_t macCharCode = 0;         // 'kchr'
    uint16_t mouseButton = 1;        // 'mbtn', 1 the primary button
    float mouseLocationX = 0.0F;     // 'mloc', global coordinates
    float mouseLocationY = 0.0F;
    bool hasClickCount = false;
    uint32_t clickCount = 1;         // 'ccnt'
    float mouseDeltaX = 0.0F;        // 'mdta'
    float mouseDeltaY = 0.0F;
    std::u16string text;             // 'tstx'
    int32_t fixedLength = -1;        // 'tsfx', UTF-16 units from the start; -1 all of the text
    const CarbonEventRecord* rawKeyboardEvent = nullptr;  // 'tske'
};

// Set when a Carbon text event delivered the typed text, and when an input-method update went to the
// input manager's composition string.
extern bool gKeyEventHandledByCarbon;
extern bool gKeyEventHandledByInputManager;

// AppKit modifier flags to InputEvent modifier bits.
int ConvertCocoaModifierFlags(uint32_t flags);
// Virtual key code (0 to 255) to key code; 0 for unknown codes.
int MapCocoaScancodeToSDL(int virtualKeyCode);
// character = the first unit of the characters, keyCode = the mapped key code, then SanitizeKeyEvent.
void ProcessCocoaKeyInput(InputEvent& event, const std::u16string& characters, int virtualKeyCode);
// A key-down without "cmd" carrying both a key code and a character: a copy with the key code only is
// queued, the record keeps the character. With "cmd" the character goes; other records with a key code
// lose their character.
void HandleKeyEventsLikeWindows(InputEvent& event);
// Carbon 'kmod' bits of the event to InputEvent modifier bits; 0 without the parameter.
int CarbonEventModifiersToNerinModifiers(const CarbonEventRecord& event);

void InitWebplayerInputEventCocoa(InputEvent& event, const NPCocoaEvent& cocoaEvent, bool ignoreCharacters);
void InitEventFromEventRef(InputEvent& event, const CarbonEventRecord& carbonEvent);

// The classic event record a plug-in host hands over with a mouse event: only its kind is read.
struct ClassicEventRecord
{
    static constexpr uint16_t kNullEvent = 0;
    static constexpr uint16_t kMouseDown = 1;
    static constexpr uint16_t kMouseUp = 2;
    uint16_t what = kNullEvent;
};
// The host's current Carbon event (null when it has none) converted with InitEventFromEventRef, only when
// it is a mouse event whose kind agrees with the record's: mouse-down (1) with kind 1, mouse-up (2) with
// kind 2, a null event (0) with kind 6 (dragged). Otherwise the record is left as it was.
void InitWebplayerInputEvent(InputEvent& event, const ClassicEventRecord& record, const CarbonEventRecord* currentEvent);
