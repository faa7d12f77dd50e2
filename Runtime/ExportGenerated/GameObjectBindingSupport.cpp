#include "Runtime/ExportGenerated/GameObjectBindingSupport.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/Mono/MonoUtility.h"

ScriptingObjectPtr GetComponentShortcut(Nerin::GameObject& go, int classID, bool exactClass)
{
    Nerin::Component* component =
        exactClass ? go.QueryComponentExactTypeImplementation(classID) : go.QueryComponentImplementation(classID);
    return ObjectToScriptingObjectImpl(component);
}

uint32_t ExtractTagThrowing(ICallString name)
{
    char undefined[256];
    undefined[0] = '\0';
    uint32_t tag = 0;
    {
        std::string text = name.AsUTF8();
        tag = StringToTag(text);
        if (tag == uint32_t(-1))
        {
            std::strncpy(undefined, text.c_str(), sizeof(undefined) - 1);
            undefined[sizeof(undefined) - 1] = '\0';
        }
    }
    if (tag == uint32_t(-1))
        RaiseMonoException("Tag: %s is not defined!", undefined);
    return tag;
}

ScriptingStringPtr TagNameOrRaise(Nerin::GameObject& go)
{
    const std::string& name = TagToString(go.GetTag());
    if (name.empty())
        RaiseMonoException("GameObject has undefined tag!");
    return CreateScriptingString(name.c_str());
}

Nerin::GameObject& GameObjectOfComponentOrRaise(ScriptingObjectPtr component)
{
    Nerin::Component& self = ResolveBindingObjectOrRaise<Nerin::Component>(component);
    Nerin::GameObject* go = self.GetGameObjectPtr();
    if (go == nullptr)
        RaiseMonoException("The component is not attached to any game object!");
    return *go;
}
