#pragma once
// High-level operations on game objects: creation with named components, checked addition of components
// (single-instance classes, required components first, abstract classes, script validity), whether a
// component may be removed or replaced, tag searches, sending a message to every active game object,
// describing an object as text, and destruction as scripts and level unloading ask for it.
//
// Refusals come back as null or false; the reason goes to `error` when the caller passes one (null: no
// text wanted), else to the log. Main thread only.

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/ServiceSlot.h"

class MonoScript;
class Camera;

// What the object model needs of the script runtime for script behaviours (class ID 114). Until the
// script runtime installs one, a script behaviour counts as having no script.
class IComponentScripting
{
public:
    virtual ~IComponentScripting() {}
    // 0 for a script that can be attached, else the negative code of what is wrong with it.
    virtual int GetScriptType(MonoScript& script) = 0;
    virtual bool IsEditorScript(MonoScript& script) = 0;
    virtual std::string GetScriptName(MonoScript& script) = 0;
    virtual MonoScript* FindRuntimeScript(const std::string& className) = 0;
    // Sets the behaviour's script (0: none).
    virtual void SetScript(Nerin::Component& behaviour, int scriptInstanceID) = 0;
    virtual MonoScript* GetScript(Nerin::Component& behaviour) = 0;
    // The script behaviour's WillDestroyComponent has run.
    virtual bool IsBeingDestroyed(Nerin::Component& behaviour) = 0;
    virtual std::string GetScriptFullClassName(Nerin::Component& behaviour) = 0;
    // Calls `add` for each component type that the script's class requires and the game object has no
    // instance of at that moment, in the order the class names them: an engine component class (script
    // null), or a script behaviour (class 114) with the type's runtime script, made when there is none
    // yet. Each test comes after the previous additions, which may satisfy it.
    virtual void ForEachMissingRequiredComponent(MonoScript& script, Nerin::GameObject& go,
                                                 const std::function<void(int classID, MonoScript* required)>& add) = 0;
};
NERIN_SERVICE_ACCESSORS(IComponentScripting);

// Creation.
Nerin::GameObject* CreateGameObject(const std::string& name, const char* componentName, ...);
Nerin::GameObject* CreateGameObjectWithHideFlags(const std::string& name, bool active, int hideFlags, const char* componentName, ...);
Nerin::GameObject* CreateGameObjectWithVAList(const std::string& name, const char* componentName, va_list list);
void AddComponents(Nerin::GameObject& go, const char* componentName, ...);
void AddComponentsFromVAList(Nerin::GameObject& go, const char* componentName, va_list list);
void SmartResetObject(Object& object);
void SetNameAndResetGameObject(Nerin::GameObject& go, const std::string& name);
void ActivateGameObject(Nerin::GameObject& go, const std::string& name);

// Components.
Nerin::Component* AddComponent(Nerin::GameObject& go, int classID, MonoScript* script, std::string* error);
Nerin::Component* AddComponent(Nerin::GameObject& go, const char* name, std::string* error);
Nerin::Component* AddComponentUnchecked(Nerin::GameObject& go, int classID, MonoScript* script, std::string* error);
bool CanAddComponent(Nerin::GameObject& go, int classID);
bool CheckForAbstractClass(Nerin::GameObject& go, int classID, std::string* error);
bool CanRemoveComponent(Nerin::Component& component, std::string* error);
bool CanReplaceComponent(Nerin::Component& component, int replacementClassID, std::string* error);
Nerin::Component* GetComponentWithScript(Nerin::GameObject& go, int classID, MonoScript* script);
std::string GetComponentOrScriptName(Nerin::Component& component);

// Queries and messages.
Nerin::GameObject* FindGameObjectWithTag(unsigned tag);
void FindGameObjectsWithTag(unsigned tag, std::vector<Nerin::GameObject*>& result);
// The enabled camera (exact class 20) of the first game object tagged "MainCamera".
Object* FindMainCamera();
void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);
std::string NerinObjectToString(Object* object);

// Destruction.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
void DestroyGameObjectHierarchy(Nerin::GameObject& go);
void DestroyTransformComponentAndChildHierarchy(Transform& transform);
bool UnloadGameObjectHierarchy(Nerin::GameObject& go);
void UnloadGameObjectAndComponents(Nerin::GameObject& go);
