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
    return int(EventSelf(self).type);
}

static int Event_Get_Custom_PropType(ScriptingObjectPtr self)
{
    return IMGUI::GetEventType(GetGUIState(), EventSelf(self));
}

static void Event_Set_Custom_PropType(ScriptingObjectPtr self, int value)
{
    EventSelf(self).type = value;
}

static int Event_CUSTOM_GetTypeForControl(ScriptingObjectPtr self, int controlID)
{
    return IMGUI::GetEventTypeForControl(GetGUIState(), EventSelf(self), controlID);
}

static void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(ScriptingObjectPtr self, const Vector2f& value)
{
    EventSelf(self).mousePosition = value;
}

static void Event_CUSTOM_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f& value)
{
    value = EventSelf(self).mousePosition;
}

static void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(ScriptingObjectPtr self, const Vector2f& value)
{
    EventSelf(self).delta = value;
}

static void Event_CUSTOM_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2f& value)
{
    value = EventSelf(self).delta;
}

static int Event_Get_Custom_PropButton(ScriptingObjectPtr self)
{
    return EventSelf(self).button;
}

static void Event_Set_Custom_PropButton(ScriptingObjectPtr self, int value)
{
    EventSelf(self).button = value;
}

static int Event_Get_Custom_PropModifiers(ScriptingObjectPtr self)
{
    return EventSelf(self).modifiers;
}

static void Event_Set_Custom_PropModifiers(ScriptingObjectPtr self, int value)
{
    EventSelf(self).modifiers = value;
}

static float Event_Get_Custom_PropPressure(ScriptingObjectPtr self)
{
    return EventSelf(self).pressure;
}

static void Event_Set_Custom_PropPressure(ScriptingObjectPtr self, float value)
{
    EventSelf(self).pressure = value;
}

static int Event_Get_Custom_PropClickCount(ScriptingObjectPtr self)
{
    return EventSelf(self).clickCount;
}

static void Event_Set_Custom_PropClickCount(ScriptingObjectPtr self, int value)
{
    EventSelf(self).clickCount = value;
}

static uint16_t Event_Get_Custom_PropCharacter(ScriptingObjectPtr self)
{
    return EventSelf(self).character;
}

static void Event_Set_Custom_PropCharacter(ScriptingObjectPtr self, uint16_t value)
{
    EventSelf(self).character = value;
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
    return EventSelf(self).keyCode;
}

static void Event_Set_Custom_PropKeyCode(ScriptingObjectPtr self, uint16_t value)
{
    EventSelf(self).keyCode = value;
}

static void Event_CUSTOM_Internal_SetNativeEvent(void* address)
{
    if (address == nullptr)
        RaiseNullException("");
    GetGUIState().Internal_SetManagedEvent(address);
}

static void Event_CUSTOM_Use(ScriptingObjectPtr self)
{
    EventSelf(self).type = InputEvent::kUsed;
}

NERIN_BINDING_FILE(EventBindings)
