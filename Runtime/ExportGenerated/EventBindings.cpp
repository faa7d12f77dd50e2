// Event binding file: the managed Event owns its native input event (Init, InitCopy; freed by Cleanup)
// or, after InitPtr, refers to one its creator owns. Instance members raise the null-reference exception
// for a null wrapper or event; InitPtr and Internal_SetNativeEvent refuse a null address the same way.

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/EventBindings.bindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoUtility.h"

static InputEvent& EventSelf(ScriptingObjectPtr self)
{
    InputEvent* event = static_cast<InputEvent*>(GetNativeRecordFromHolder(self));
    if (event == nullptr)
        RaiseNullException("");
    return *event;
}

// The event of a leaf call (the fields, the type, Use). The managed side raises for an event without
// its record before such a call; should one still arrive, it reads as zero and takes no writes.
static InputEvent* EventLeaf(ScriptingObjectPtr self)
{
    return static_cast<InputEvent*>(GetNativeRecordFromHolder(self));
}

static void EventCheckHolder(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullException("");
}

static void Event_CUSTOM_Init(ScriptingObjectPtr self)
{
    EventCheckHolder(self);
    InputEvent* event = NERIN_NEW(InputEvent, kMemDefault)();
    event->Init();
    SetNativeRecordOnHolder(self, event);
}

static void Event_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    InputEvent* event = static_cast<InputEvent*>(GetNativeRecordFromHolder(self));
    if (event == nullptr)
        return;
    NERIN_DELETE(event, kMemDefault);
    SetNativeRecordOnHolder(self, nullptr);
}

static void Event_CUSTOM_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const InputEvent& source = EventSelf(other);
    EventCheckHolder(self);
    SetNativeRecordOnHolder(self, NERIN_NEW(InputEvent, kMemDefault)(source));
}

static void Event_CUSTOM_InitPtr(ScriptingObjectPtr self, void* address)
{
    EventCheckHolder(self);
    if (address == nullptr)
        RaiseNullException("");
    SetNativeRecordOnHolder(self, address);
}

static int Event_Get_Custom_PropRawType(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->type : 0;
}

static int Event_Get_Custom_PropType(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? IMGUI::GetEventType(GetGUIState(), *event) : 0;
}

static void Event_Set_Custom_PropType(ScriptingObjectPtr self, int value)
{
    if (InputEvent* event = EventLeaf(self))
        event->type = value;
}

static int Event_CUSTOM_GetTypeForControl(ScriptingObjectPtr self, int controlID)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? IMGUI::GetEventTypeForControl(GetGUIState(), *event, controlID) : 0;
}

static void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(ScriptingObjectPtr self, const Vector2f& value)
{
    if (InputEvent* event = EventLeaf(self))
        event->mousePosition = value;
}

static void Event_CUSTOM_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f& value)
{
    const InputEvent* event = EventLeaf(self);
    value = event != nullptr ? event->mousePosition : Vector2f::zero;
}

static void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(ScriptingObjectPtr self, const Vector2f& value)
{
    if (InputEvent* event = EventLeaf(self))
        event->delta = value;
}

static void Event_CUSTOM_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2f& value)
{
    const InputEvent* event = EventLeaf(self);
    value = event != nullptr ? event->delta : Vector2f::zero;
}

static int Event_Get_Custom_PropButton(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->button : 0;
}

static void Event_Set_Custom_PropButton(ScriptingObjectPtr self, int value)
{
    if (InputEvent* event = EventLeaf(self))
        event->button = value;
}

static int Event_Get_Custom_PropModifiers(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->modifiers : 0;
}

static void Event_Set_Custom_PropModifiers(ScriptingObjectPtr self, int value)
{
    if (InputEvent* event = EventLeaf(self))
        event->modifiers = value;
}

static float Event_Get_Custom_PropPressure(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->pressure : 0.0f;
}

static void Event_Set_Custom_PropPressure(ScriptingObjectPtr self, float value)
{
    if (InputEvent* event = EventLeaf(self))
        event->pressure = value;
}

static int Event_Get_Custom_PropClickCount(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->clickCount : 0;
}

static void Event_Set_Custom_PropClickCount(ScriptingObjectPtr self, int value)
{
    if (InputEvent* event = EventLeaf(self))
        event->clickCount = value;
}

static uint16_t Event_Get_Custom_PropCharacter(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->character : 0;
}

static void Event_Set_Custom_PropCharacter(ScriptingObjectPtr self, uint16_t value)
{
    if (InputEvent* event = EventLeaf(self))
        event->character = value;
}

static ScriptingStringPtr Event_Get_Custom_PropCommandName(ScriptingObjectPtr self)
{
    const InputEvent& event = EventSelf(self);
    return CreateScriptingString(event.commandName != nullptr ? event.commandName : "");
}

// A null name leaves the event without one.
static void Event_Set_Custom_PropCommandName(ScriptingObjectPtr self, ICallString value)
{
    InputEvent& event = EventSelf(self);
    char* name = nullptr;
    if (!value.IsNull())
    {
        std::string text = value.AsUTF8();
        name = new char[text.size() + 1];
        std::memcpy(name, text.c_str(), text.size() + 1);
    }
    delete[] event.commandName;
    event.commandName = name;
}

static uint16_t Event_Get_Custom_PropKeyCode(ScriptingObjectPtr self)
{
    const InputEvent* event = EventLeaf(self);
    return event != nullptr ? event->keyCode : 0;
}

static void Event_Set_Custom_PropKeyCode(ScriptingObjectPtr self, uint16_t value)
{
    if (InputEvent* event = EventLeaf(self))
        event->keyCode = value;
}

static void Event_CUSTOM_Internal_SetNativeEvent(void* address)
{
    if (address == nullptr)
        RaiseNullException("");
    GetGUIState().Internal_SetManagedEvent(address);
}

static void Event_CUSTOM_Use(ScriptingObjectPtr self)
{
    if (InputEvent* event = EventLeaf(self))
        event->type = InputEvent::kUsed;
}

NERIN_BINDING_FILE(EventBindings)
