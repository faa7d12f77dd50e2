#include "Runtime/Mono/ScriptComponentQueries.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
MonoClass* ClassFromType(ScriptingSystemTypeObjectPtr type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (type == nullptr || manager == nullptr)
        return nullptr;
    return scripting_class_from_systemtypeinstance(type, manager->GetScriptingTypeRegistry());
}

// How components are matched: by engine class ID, or by script class.
struct ComponentMatch
{
    int classID = -1;
    MonoClass* scriptClass = nullptr;

    bool Matches(Nerin::GameObject& go, int index) const
    {
        int componentClassID = go.GetComponentClassIDAtIndex(index);
        if (classID != -1)
        {
            if (classID == ClassID(Transform) || classID == ClassID(Camera) || classID == ClassID(Animation))
                return componentClassID == classID;
            return Object::IsDerivedFromClassID(componentClassID, classID);
        }
        if (componentClassID != ClassID(RiduRerereviz))
            return false;
        RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(go.GetComponentPtrAtIndex(index));
        // An interface counts: a pool asks for every component that implements its interface.
        return behaviour != nullptr && scripting_class_is_subclass_of(behaviour->GetClass(), scriptClass);
    }
};

bool MakeMatch(MonoClass* klass, ComponentMatch& match)
{
    if (klass == nullptr)
        return false;
    match.classID = GetScriptingManager().ClassIDForScriptingClass(klass);
    match.scriptClass = match.classID == -1 ? klass : nullptr;
    return true;
}

void CollectComponents(Nerin::GameObject& go, const ComponentMatch& match, bool recursive, bool includeInactive,
                       std::vector<Object*>& found)
{
    if (includeInactive || go.IsActive())
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (match.Matches(go, i))
            {
                if (found.empty())
                    found.reserve(10);
                found.push_back(go.GetComponentPtrAtIndex(i));
            }
    }
    if (!recursive)
        return;
    Transform* transform = go.QueryTransform();
    for (int i = 0; transform && i < transform->GetChildrenCount(); ++i)
        if (Nerin::GameObject* child = transform->GetChildGameObjectPtr(i))
            CollectComponents(*child, match, true, includeInactive, found);
}

ScriptingArrayPtr WrappersToArray(const std::vector<ScriptingObjectPtr>& wrappers, MonoClass* elementClass)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, wrappers.size());
    for (size_t i = 0; i < wrappers.size(); ++i)
        mono_array_setref(array, i, wrappers[i]);
    return array;
}

// The script asset for a managed class that may be made as a scriptable object; null with an error.
MonoScript* FindScriptableObjectFromClass(MonoClass* klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* script = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
    const char* name = mono_class_get_name(klass);
    if (script == nullptr)
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", name));
    else if (script->GetScriptType() == kScriptTypeScriptableObjectDerived && script->GetClass() == nullptr)
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
    else if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
    else
        return script;
    return nullptr;
}

RiduRerereviz* MakeScriptableObject(MonoScript& script, ScriptingObjectPtr instance)
{
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->SetScript(PPtr<MonoScript>(&script), instance);
    ResetAndApplyDefaultReferencesOnNewRiduRerereviz(*behaviour);
    return behaviour;
}
}

ScriptingObjectPtr ScriptingGetComponentOfType(Nerin::GameObject& go, ScriptingSystemTypeObjectPtr type)
{
    ComponentMatch match;
    if (!MakeMatch(ClassFromType(type), match))
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (match.Matches(go, i))
            return ObjectToScriptingObjectImpl(go.GetComponentPtrAtIndex(i));
    return nullptr;
}

ScriptingArrayPtr ScriptingGetComponentsOfType(Nerin::GameObject& go, ScriptingSystemTypeObjectPtr type, bool useTypeForArray,
                                               bool recursive, bool includeInactive)
{
    MonoClass* klass = ClassFromType(type);
    ComponentMatch match;
    std::vector<Object*> found;
    if (MakeMatch(klass, match))
        CollectComponents(go, match, recursive, includeInactive, found);
    std::vector<ScriptingObjectPtr> wrappers;
    wrappers.reserve(found.size());
    for (Object* component : found)
        wrappers.push_back(ObjectToScriptingObjectImpl(component));
    MonoClass* elementClass = useTypeForArray && klass ? klass : GetScriptingManager().GetCommonClasses().component;
    return elementClass ? WrappersToArray(wrappers, elementClass) : nullptr;
}

ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(Nerin::GameObject& go, const char* typeName)
{
    int classID = Object::StringToClassID(typeName);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return ObjectToScriptingObjectImpl(go.QueryComponentImplementation(classID));
    MonoScript* script = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(typeName);
    MonoClass* klass = script ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), ClassID(RiduRerereviz)))
            continue;
        RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(go.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour ? behaviour->GetInstance() : nullptr;
        if (instance && mono_class_is_subclass_of(mono_object_get_class(instance), klass, false))
            return instance;
    }
    return nullptr;
}

ScriptingArrayPtr ScriptingFindObjectsOfType(ScriptingSystemTypeObjectPtr type, FindMode mode)
{
    MonoClass* klass = ClassFromType(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    int classID = GetClassIDFromScriptingClass(klass);
    if (classID == -1)
    {
        ErrorString(Format("FindAllObjectsOfType: The type has to be derived from NerinEngine.Object. Type is %s.", mono_class_get_name(klass)));
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, true);
    std::sort(ids.begin(), ids.end());
    std::vector<ScriptingObjectPtr> kept;
    kept.reserve(ids.size());
    for (int id : ids)
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr)
            continue;
        if (mode != kFindAnything && (object->GetHideFlags() & 4))
            continue;
        if (mode == kFindActiveSceneObjects)
        {
            if (object->IsPersistent())
                continue;
            if (object->IsDerivedFrom(ClassID(GameObject)))
            {
                if (!static_cast<Nerin::GameObject*>(object)->IsActive())
                    continue;
            }
            else if (object->IsDerivedFrom(ClassID(Component)))
            {
                bool scriptable = object->GetClassID() == ClassID(RiduRerereviz) && static_cast<RiduRerereviz*>(object)->IsScriptableObject();
                Nerin::GameObject* go = static_cast<Nerin::Component*>(object)->GetGameObjectPtr();
                if (!scriptable && (go == nullptr || !go->IsActive()))
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = ObjectToScriptingObjectImpl(object);
        if (wrapper == nullptr)
            continue;
        if ((object->GetClassID() == ClassID(RiduRerereviz) || object->GetClassID() == ClassID(Cubemap))
            && !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
            continue;
        kept.push_back(wrapper);
    }
    return WrappersToArray(kept, klass);
}

void DisableBehaviours(Nerin::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), ClassID(Behaviour)))
            if (Behaviour* behaviour = static_cast<Behaviour*>(go.GetComponentPtrAtIndex(i)))
                behaviour->SetEnabled(false);
}

void DestroyObjectFromScripting(Object* object, float delaySeconds)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    if (object == nullptr)
        return;
    if (delaySeconds <= 0.0F)
    {
        if (object->IsDerivedFrom(ClassID(Behaviour)))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(ClassID(GameObject)))
        {
            Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
            DisableBehaviours(go);
            Transform* transform = go.QueryTransform();
            for (int i = 0; transform && i < transform->GetChildrenCount(); ++i)
                if (Nerin::GameObject* child = transform->GetChildGameObjectPtr(i))
                    DisableBehaviours(*child);
        }
    }
    DestroyObjectDelayed(object, delaySeconds);
}

ScriptingObjectPtr MonoAddComponent(Nerin::GameObject& go, const char* className)
{
    std::string error;
    Nerin::Component* component = AddComponent(go, className, &error);
    if (component == nullptr)
    {
        NERIN_LOG_AT(error.c_str(), kLog, go.GetInstanceID());
        return nullptr;
    }
    return ObjectToScriptingObjectImpl(component);
}

ScriptingObjectPtr MonoAddComponentWithType(Nerin::GameObject& go, ScriptingSystemTypeObjectPtr type, bool force)
{
    MonoClass* klass = ClassFromType(type);
    if (klass == nullptr)
        return nullptr;
    std::string error;
    Nerin::Component* component = nullptr;
    if (IsNonRiduRererevizNerinEngineType(klass))
        component = AddComponent(go, mono_class_get_name(klass), &error);
    else
    {
        MonoScript* script = force ? nullptr : GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
        if (script == nullptr)
            script = CreateMonoScriptFromScriptingType(klass);
        if (script == nullptr)
            return nullptr;
        component = AddComponent(go, ClassID(RiduRerereviz), script, &error);
    }
    if (component == nullptr)
    {
        NERIN_LOG_AT(error.c_str(), kLog, go.GetInstanceID());
        return nullptr;
    }
    return ObjectToScriptingObjectImpl(component);
}

void ResetAndApplyDefaultReferencesOnNewRiduRerereviz(RiduRerereviz& behaviour)
{
    behaviour.Reset();
    behaviour.SmartReset();
    behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObjectPtr CreateScriptableObject(const char* className)
{
    MonoScript* script = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(className);
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", className));
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", className));
        return nullptr;
    }
    return MakeScriptableObject(*script, nullptr)->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type)
{
    MonoClass* klass = ClassFromType(type);
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = FindScriptableObjectFromClass(klass);
    return script ? MakeScriptableObject(*script, nullptr)->GetInstance() : nullptr;
}

void CreateEngineScriptableObject(ScriptingObjectPtr instance)
{
    if (instance == nullptr || GetInstanceIDFromScriptingWrapper(instance) != 0)
        return;
    MonoClass* klass = mono_object_get_class(instance);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    WarningString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.", nameSpace,
                         nameSpace[0] ? "." : "", name, name));
    MonoScript* script = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
    if (script == nullptr)
        return;
    MakeScriptableObject(*script, instance);
}
