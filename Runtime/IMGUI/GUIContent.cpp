#include "Runtime/IMGUI/GUIContent.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUIContent s_TempGUIContent;
// Strong (pinning) handles of the two script strings the shared content borrows.
uint32_t s_TempTextPin = 0;
uint32_t s_TempTooltipPin = 0;

void ContentReleasePins()
{
    if (s_TempTextPin != 0)
        scripting_gchandle_free(s_TempTextPin);
    if (s_TempTooltipPin != 0)
        scripting_gchandle_free(s_TempTooltipPin);
    s_TempTextPin = s_TempTooltipPin = 0;
}

MonoObject* ContentField(MonoObject* object, const char* name)
{
    MonoClass* klass = mono_object_get_class(object);
    MonoClassField* field = klass ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (field == nullptr)
        return nullptr;
    MonoObject* value = nullptr;
    mono_field_get_value(object, field, &value);
    return value;
}
}

Texture* GUIContentImageFromInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_instanceID_cast<Texture*>(instanceID);
}

Texture* GUIContent::GetImage() const
{
    return GUIContentImageFromInstanceID(m_Image);
}

GUIContent& MonoGUIContentToCPP(ScriptingObjectPtr content)
{
    ContentReleasePins();
    s_TempGUIContent.Clear();
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return s_TempGUIContent;
    }
    MonoString* text = reinterpret_cast<MonoString*>(ContentField(content, "m_Text"));
    MonoString* tooltip = reinterpret_cast<MonoString*>(ContentField(content, "m_Tooltip"));
    if (text != nullptr)
        s_TempTextPin = scripting_gchandle_new(reinterpret_cast<MonoObject*>(text));
    if (tooltip != nullptr)
        s_TempTooltipPin = scripting_gchandle_new(reinterpret_cast<MonoObject*>(tooltip));
    s_TempGUIContent.m_Text.BorrowString(text);
    s_TempGUIContent.m_Tooltip.BorrowString(tooltip);
    if (MonoObject* image = ContentField(content, "m_Image"))
    {
        Texture* texture = dynamic_cast<Texture*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(image)));
        if (texture == nullptr)
            texture = GUIContentImageFromInstanceID(GetInstanceIDFromScriptingWrapper(image));
        s_TempGUIContent.m_Image = texture ? texture->GetInstanceID() : 0;
    }
    return s_TempGUIContent;
}

void ReleaseTempGUIContent()
{
    ContentReleasePins();
    s_TempGUIContent.Clear();
}
