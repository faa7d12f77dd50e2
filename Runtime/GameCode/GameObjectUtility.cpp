#include "Runtime/GameCode/GameObjectUtility.h"

#include <cstring>
#include <algorithm>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/BatchDeleteObjects.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ComponentRequirement.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Nerin::Component;
using Nerin::GameObject;

namespace
{
const int kScriptBehaviourClassID = ClassID(RiduRerereviz);
// The scripts whose required components are being added, outermost first (main thread).
std::vector<MonoScript*> s_ScriptsBeingAdded;

bool Refuse(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

void AddComponentsFromList(GameObject& go, const char* componentName, va_list list)
{
    for (const char* name = componentName; name != nullptr; name = va_arg(list, const char*))
    {
        std::string error;
        if (AddComponent(go, name, &error) == nullptr)
            ErrorString(error);
    }
}

GameObject* CreateGameObjectInternal(const std::string& name, bool withHideFlags, int hideFlags, bool active)
{
    GameObject* go = NERIN_NEW(GameObject, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(go);
    if (withHideFlags)
        go->SetHideFlags(hideFlags);
    go->Reset();
    go->SetName(name.c_str());
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (active)
        go->Activate();
    return go;
}

std::string ClassName(int classID) { return Object::ClassIDToString(classID); }
}

// ---------------------------------------------------------------------------------------------------
// Creation

GameObject* CreateGameObjectWithVAList(const std::string& name, const char* componentName, va_list list)
{
    GameObject* go = CreateGameObjectInternal(name, false, 0, true);
    AddComponentsFromList(*go, componentName, list);
    return go;
}

GameObject* CreateGameObject(const std::string& name, const char* componentName, ...)
{
    va_list list;
    va_start(list, componentName);
    GameObject* go = CreateGameObjectWithVAList(name, componentName, list);
    va_end(list);
    return go;
}

GameObject* CreateGameObjectWithHideFlags(const std::string& name, bool active, int hideFlags, const char* componentName, ...)
{
    GameObject* go = CreateGameObjectInternal(name, true, hideFlags, active);
    va_list list;
    va_start(list, componentName);
    AddComponentsFromList(*go, componentName, list);
    va_end(list);
    return go;
}

void AddComponentsFromVAList(GameObject& go, const char* componentName, va_list list) { AddComponentsFromList(go, componentName, list); }

void AddComponents(GameObject& go, const char* componentName, ...)
{
    va_list list;
    va_start(list, componentName);
    AddComponentsFromList(go, componentName, list);
    va_end(list);
}

void SmartResetObject(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

void SetNameAndResetGameObject(GameObject& go, const std::string& name)
{
    go.Reset();
    go.SetName(name.c_str());
    go.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void ActivateGameObject(GameObject& go, const std::string& name)
{
    SetNameAndResetGameObject(go, name);
    go.Activate();
}

// ---------------------------------------------------------------------------------------------------
// Components

bool CanAddComponent(GameObject& go, int classID)
{
    return go.CountDerivedComponents(classID) == 0 || DoesComponentAllowMultipleInclusion(classID);
}

bool CheckForAbstractClass(GameObject& go, int classID, std::string* error)
{
    Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || !rtti->isAbstract)
        return true;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, derived, true);
    std::string list;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            list += " or ";
        list += '\'';
        list += ClassName(derived[i]);
        list += '\'';
    }
    return Refuse(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                                list.c_str(), go.GetName()));
}

Component* AddComponentUnchecked(GameObject& go, int classID, MonoScript* script, std::string* error)
{
    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    Component* component = produced && produced->IsDerivedFrom(ClassID(Component)) ? static_cast<Component*>(produced) : nullptr;
    if (component == nullptr)
    {
        if (produced)
            DestroySingleObject(produced);
        Refuse(error, Format("Can't add component because the component '%s' can't be produced.", ClassName(classID).c_str()));
        return nullptr;
    }
    component->Reset();
    go.AddComponentInternal(component);
    if (classID == kScriptBehaviourClassID)
    {
        int instanceID = component->GetInstanceID();
        if (IComponentScripting* scripting = GetIComponentScripting())
            scripting->SetScript(*component, script ? ((Object*)script)->GetInstanceID() : 0);
        if (Object::IDToPointerNoThreadCheck(instanceID) == nullptr)
            return nullptr;
    }
    component->Reset();
    component->SmartReset();
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

Component* AddComponent(GameObject& go, int classID, MonoScript* script, std::string* error)
{
    const std::string& name = ClassName(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        Refuse(error, Format("Can't add component because '%s' is not derived from Component.", name.c_str()));
        return nullptr;
    }
    // A game object that is being destroyed takes no further components: its batch is already counted.
    if (go.IsDestroying())
    {
        Refuse(error, Format("Can't add component '%s' to %s because the game object is being destroyed.", name.c_str(), go.GetName()));
        return nullptr;
    }
    if (!CanAddComponent(go, classID))
    {
        Refuse(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                             name.c_str(), go.GetName()));
        return nullptr;
    }
    if (go.IsPersistent() && (go.GetHideFlags() & 8))
    {
        Refuse(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                             name.c_str(), go.GetName()));
        return nullptr;
    }
    ComponentClassIDSet required = FindRequiredComponentsForComponent(classID);
    for (int requiredID : required)
    {
        if (go.CountDerivedComponents(requiredID) != 0)
            continue;
        std::string requiredError;
        if (!CheckForAbstractClass(go, requiredID, &requiredError) || AddComponent(go, requiredID, nullptr, &requiredError) == nullptr)
        {
            ErrorString(requiredError);
            return nullptr;
        }
    }
    if (classID == kScriptBehaviourClassID)
    {
        IComponentScripting* scripting = GetIComponentScripting();
        if (script == nullptr || scripting == nullptr)
        {
            Refuse(error, "Can't add script behaviour because the script couldn't be found.");
            return nullptr;
        }
        int type = scripting->GetScriptType(*script);
        if (type != 0)
        {
            std::string scriptName = scripting->GetScriptName(*script);
            const char* text;
            if (type == -3)
                text = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
            else if (scripting->IsEditorScript(*script))
                text = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
            else if (type == -5)
                text = "Can't add script behaviour %s. The script can't be an interface!";
            else if (type == -4)
                text = "Can't add script behaviour %s. The script class can't be abstract!";
            else if (type == -1)
                text = "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
            else if (type == -6)
                text = "Can't add script behaviour %s. Generic RiduRererevizs are not supported!";
            else
                text = "Can't add script behaviour %s. The script needs to derive from RiduRerereviz!";
            Refuse(error, Format(text, scriptName.c_str()));
            return nullptr;
        }
        // The components the script requires come first, so that its Awake finds them. A script that
        // is being added further up (scripts that require each other, or themselves) is not added again.
        s_ScriptsBeingAdded.push_back(script);
        scripting->ForEachMissingRequiredComponent(*script, go, [&](int requiredID, MonoScript* requiredScript) {
            if (requiredScript != nullptr &&
                std::find(s_ScriptsBeingAdded.begin(), s_ScriptsBeingAdded.end(), requiredScript) != s_ScriptsBeingAdded.end())
                return;
            std::string requiredError;
            if (!CheckForAbstractClass(go, requiredID, &requiredError) || AddComponent(go, requiredID, requiredScript, &requiredError) == nullptr)
                ErrorString(requiredError);
        });
        s_ScriptsBeingAdded.pop_back();
    }
    Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti && rtti->isAbstract)
    {
        Refuse(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                             name.c_str(), name.c_str()));
        return nullptr;
    }
    return AddComponentUnchecked(go, classID, script, error);
}

Component* AddComponent(GameObject& go, const char* name, std::string* error)
{
    if (std::strncmp(name, "NerinEngine.", 12) == 0)
        name += 12;
    int classID = Object::StringToClassID(name);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return AddComponent(go, classID, nullptr, error);
    if (IComponentScripting* scripting = GetIComponentScripting())
        if (MonoScript* script = scripting->FindRuntimeScript(name))
            return AddComponent(go, kScriptBehaviourClassID, script, error);
    if (classID == -1)
        Refuse(error, Format("Can't add component because class '%s' doesn't exist!", name));
    else
        Refuse(error, Format("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

bool CanReplaceComponent(Component& component, int replacementClassID, std::string* error)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || go->GetComponentIndex(&component) == -1)
        return false;
    if (component.GetClassID() == ClassID(Transform))
        return Refuse(error, "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");

    std::vector<std::string> dependants;
    int kin = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* other = go->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        int otherClassID = go->GetComponentClassIDAtIndex(i);
        if (FindRequiredComponentsForComponent(otherClassID).count(component.GetClassID()))
            dependants.push_back(ClassName(otherClassID));
        if (otherClassID == component.GetClassID())
            ++kin;
    }
    if (!dependants.empty() && kin < 2)
    {
        if (error)
        {
            std::string list;
            for (size_t i = 0; i < dependants.size(); ++i)
                list += (i ? ", " : "") + dependants[i];
            *error = Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(), list.c_str());
        }
        return false;
    }
    if (error)
        error->clear();
    return true;
}

bool CanRemoveComponent(Component& component, std::string* error) { return CanReplaceComponent(component, -1, error); }

Component* GetComponentWithScript(GameObject& go, int classID, MonoScript* script)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), classID))
            continue;
        Component* component = go.GetComponentPtrAtIndex(i);
        if (classID != kScriptBehaviourClassID)
            return component;
        IComponentScripting* scripting = GetIComponentScripting();
        if (component && scripting && scripting->GetScript(*component) == script)
            return component;
    }
    return nullptr;
}

std::string GetComponentOrScriptName(Component& component)
{
    IComponentScripting* scripting = GetIComponentScripting();
    if (component.GetClassID() == kScriptBehaviourClassID && scripting)
        if (MonoScript* script = scripting->GetScript(component))
            return scripting->GetScriptName(*script) + " (Script)";
    return component.GetClassName();
}

// ---------------------------------------------------------------------------------------------------
// Queries and messages

GameObject* FindGameObjectWithTag(unsigned tag)
{
    if (!Nerin::HasGameObjectManager())
        return nullptr;
    List<GameObject>& list = Nerin::GetGameObjectManager().m_TaggedNodes;
    for (ListNode<GameObject>* node = list.begin(); node != list.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == (tag & 0xFFFFu))
            return node->GetData();
    return nullptr;
}

void FindGameObjectsWithTag(unsigned tag, std::vector<GameObject*>& result)
{
    if (!Nerin::HasGameObjectManager())
        return;
    List<GameObject>& list = Nerin::GetGameObjectManager().m_TaggedNodes;
    for (ListNode<GameObject>* node = list.begin(); node != list.end(); node = node->GetNext())
        if (node->GetData()->GetTag() == (tag & 0xFFFFu))
            result.push_back(node->GetData());
}

Object* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    for (GameObject* go : tagged)
    {
        Component* camera = go->QueryComponentExactTypeImplementation(ClassID(Camera));
        if (camera && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(GameObject), &objects);
    // The walk goes in the ID map's order; every ID is there once.
    std::vector<int> activeIDs;
    activeIDs.reserve(objects.size());
    for (Object* object : objects)
        if (static_cast<GameObject*>(object)->IsActive())
            activeIDs.push_back(object->GetInstanceID());
    std::sort(activeIDs.begin(), activeIDs.end());
    for (int instanceID : activeIDs)
    {
        GameObject* go = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(instanceID));
        if (go && go->IsActive())
            go->SendMessageAny(message, data);
    }
}

std::string NerinObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    IComponentScripting* scripting = GetIComponentScripting();
    if (object->GetClassID() == kScriptBehaviourClassID && scripting)
        type = scripting->GetScriptFullClassName(*static_cast<Component*>(object));
    else
        type = "NerinEngine." + object->GetClassName();
    return Format("%s (%s)", object->GetName(), type.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Destruction

namespace
{
const char* const kDestroyMultipleTimes = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kCannotDestroyActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

bool IsScriptBehaviourBeingDestroyed(Component& component)
{
    IComponentScripting* scripting = GetIComponentScripting();
    return component.GetClassID() == kScriptBehaviourClassID && scripting && scripting->IsBeingDestroyed(component);
}

void DestroyComponentHighLevel(Component* component, bool forceDestroy)
{
    if (IsScriptBehaviourBeingDestroyed(*component))
    {
        ErrorString(kDestroyMultipleTimes);
        return;
    }
    GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
    {
        component->WillDestroyComponent();
        DestroySingleObject(component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        ErrorStringWithID("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                          component->GetInstanceID());
        return;
    }
    if (go->IsDestroying())
    {
        ErrorString(kDestroyMultipleTimes);
        return;
    }
    if (go->IsActivating())
    {
        ErrorStringWithID("Cannot destroy Component while GameObject is being activated or deactivated.", go->GetInstanceID());
        return;
    }
    if (!forceDestroy)
    {
        std::string error;
        if (!CanRemoveComponent(*component, &error))
        {
            ErrorStringWithID(error, component->GetInstanceID());
            return;
        }
    }
    int instanceID = component->GetInstanceID();
    if (go->IsActive())
    {
        component->Deactivate(kWillDestroySingleComponentDeactivate);
        if (Object::IDToPointerNoThreadCheck(instanceID) == nullptr)
            return;
    }
    component->WillDestroyComponent();
    if (Object::IDToPointerNoThreadCheck(instanceID) == nullptr)
        return;
    int index = go->GetComponentIndex(component);
    if (index != -1)
        go->RemoveComponentAtIndex(index);
    else
        ErrorString("Component Removing internal failure");
    DestroySingleObject(component);
}

void DestroyGameObjectHighLevel(GameObject* go)
{
    if (GetDisableImmediateDestruction())
    {
        ErrorStringWithID("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                          go->GetInstanceID());
        return;
    }
    if (go->IsDestroying())
    {
        ErrorString(kDestroyMultipleTimes);
        return;
    }
    bool activating = go->IsActivating();
    if (Transform* transform = go->QueryTransform())
        if (Transform* parent = transform->GetParent())
            if (GameObject* parentGO = parent->GetGameObjectPtr())
                activating = activating || parentGO->IsActivating();
    if (activating)
    {
        ErrorStringWithID(kCannotDestroyActivating, go->GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(*go);
}
}

void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(ClassID(Component)))
        DestroyComponentHighLevel(static_cast<Component*>(object), forceDestroy);
    else if (object->GetClassID() == ClassID(GameObject))
        DestroyGameObjectHighLevel(static_cast<GameObject*>(object));
    else if (object->GetClassID() == ClassID(AssetBundle))
        ErrorStringWithID("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
                          object->GetInstanceID());
    else
        DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& go)
{
    go.Deactivate(kWillDestroyGameObjectDeactivate);
    int count = 0;
    PreDestroyRecursive(go, count);
    if (Transform* transform = go.QueryTransform())
        transform->RemoveFromParent();
    BatchDelete batch = CreateBatchDelete(count);
    DestroyGameObjectRecursive(go, batch);
    CommitBatchDelete(batch);
}

void DestroyTransformComponentAndChildHierarchy(Transform& transform)
{
    int count = 0;
    std::vector<int> children;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (GameObject* childGO = transform.GetChildGameObjectPtr(i))
        {
            children.push_back(childGO->GetInstanceID());
            childGO->Deactivate(kWillDestroyGameObjectDeactivate);
            PreDestroyRecursive(*childGO, count);
        }
    transform.RemoveFromParent();
    BatchDelete batch = CreateBatchDelete(count);
    for (int instanceID : children)
        if (GameObject* childGO = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(instanceID)))
            DestroyGameObjectRecursive(*childGO, batch);
    CommitBatchDelete(batch);
    // The children are gone: keep no references to them. A child that survived (it was being activated)
    // detached itself already.
    transform.GetChildrenInternal().clear();
}

namespace
{
void CollectHierarchyChildrenFirst(GameObject& go, std::vector<Object*>& out)
{
    if (Transform* transform = go.QueryTransform())
    {
        transform->DetachChildrenWithoutGameObject();
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* childGO = transform->GetChildGameObjectPtr(i))
                CollectHierarchyChildrenFirst(*childGO, out);
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Component* component = go.GetComponentPtrAtIndex(i))
            out.push_back(component);
    out.push_back(&go);
}
}

bool UnloadGameObjectHierarchy(GameObject& go)
{
    std::vector<Object*> objects;
    CollectHierarchyChildrenFirst(go, objects);
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
    return true;
}

void UnloadGameObjectAndComponents(GameObject& go)
{
    std::vector<Object*> objects;
    GameObject::Container& pairs = go.GetComponentContainerInternal();
    for (auto& pair : pairs)
        if (pair.second.IsLoaded() && (Component*)pair.second)
            objects.push_back((Component*)pair.second);
    objects.push_back(&go);
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
}
