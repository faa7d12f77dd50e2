// Component binding file. Members that work on the owning game object raise "NerinException" when the
// component has none; the shortcuts return the first component of their class (see the table).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GameObjectBindingSupport.h"
#include "Runtime/ExportGenerated/NerinEngineComponent.bindings.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptMessages.h"

// A leaf call, the hot path of every script that moves its object: the wrapper of the component's
// transform when the component, its game object and the transform are in memory and the transform
// already has its wrapper, else null. The managed side then asks through the game object, the ordinary
// way that raises, loads and makes the wrapper.
static ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ScriptingObjectPtr self)
{
    const Nerin::Component* component = ResolveLeafBindingObject<Nerin::Component>(self);
    const Nerin::GameObject* go = component != nullptr ? component->GetGameObjectPtrIfLoaded() : nullptr;
    const Transform* transform = go != nullptr ? go->QueryTransformIfLoaded() : nullptr;
    return transform != nullptr ? transform->GetCachedScriptingObject() : nullptr;
}

static ScriptingObjectPtr Component_Get_Custom_PropRigidbody(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 54, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropCamera(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 20, true);
}

static ScriptingObjectPtr Component_Get_Custom_PropLight(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 108, true);
}

static ScriptingObjectPtr Component_Get_Custom_PropAnimation(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 111, true);
}

static ScriptingObjectPtr Component_Get_Custom_PropConstantForce(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 75, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropRenderer(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 25, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropAudio(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 82, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropGuiText(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 132, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropNetworkView(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 148, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropGuiElement(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 133, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropGuiTexture(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 131, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropCollider(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 56, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropHingeJoint(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 59, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropParticleEmitter(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 88, false);
}

static ScriptingObjectPtr Component_Get_Custom_PropParticleSystem(ScriptingObjectPtr self)
{
    return GetComponentShortcut(GameObjectOfComponentOrRaise(self), 198, false);
}

// No game object gives null here, not an exception.
static ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<Nerin::Component>(self).GetGameObjectPtr());
}

static ScriptingObjectPtr Component_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return ScriptingGetComponentOfType(GameObjectOfComponentOrRaise(self), type);
}

static ScriptingArrayPtr Component_CUSTOM_GetComponents(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return ScriptingGetComponentsOfType(GameObjectOfComponentOrRaise(self), type, false, false, true);
}

static ScriptingArrayPtr Component_CUSTOM_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return ScriptingGetComponentsOfType(GameObjectOfComponentOrRaise(self), type, true, false, true);
}

static bool Component_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    Nerin::GameObject* go = ResolveBindingObjectOrRaise<Nerin::Component>(self).GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

static void Component_Set_Custom_PropActive(ScriptingObjectPtr self, unsigned char active)
{
    Nerin::GameObject& go = GameObjectOfComponentOrRaise(self);
    if (active != 0)
        go.Activate();
    else
        go.Deactivate();
}

static ScriptingStringPtr Component_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    return TagNameOrRaise(GameObjectOfComponentOrRaise(self));
}

static void Component_Set_Custom_PropTag(ScriptingObjectPtr self, ICallString name)
{
    uint32_t tag = ExtractTagThrowing(name);
    GameObjectOfComponentOrRaise(self).SetTag(tag);
}

static bool Component_CUSTOM_CompareTag(ScriptingObjectPtr self, ICallString name)
{
    uint32_t tag = ExtractTagThrowing(name);
    return GameObjectOfComponentOrRaise(self).GetTag() == tag;
}

// The options argument has no effect; nobody receiving the message is not an error.
static void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr value, int)
{
    Nerin::GameObject& go = GameObjectOfComponentOrRaise(self);
    std::string method = name.AsUTF8();
    SendMonoMessageUpwards(go, method.c_str(), value);
}

static void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr value, int)
{
    Nerin::GameObject& go = GameObjectOfComponentOrRaise(self);
    std::string method = name.AsUTF8();
    SendMonoMessage(go, method.c_str(), value);
}

static void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr value, int)
{
    Nerin::GameObject& go = GameObjectOfComponentOrRaise(self);
    std::string method = name.AsUTF8();
    BroadcastMonoMessage(go, method.c_str(), value);
}

NERIN_BINDING_FILE(NerinEngineComponent)
