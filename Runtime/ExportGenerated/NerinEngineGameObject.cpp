// GameObject binding file. Every member that resolves `this` raises for a null or dead wrapper.

#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GameObjectBindingSupport.h"
#include "Runtime/ExportGenerated/NerinEngineGameObject.bindings.h"
#include "Runtime/Filters/Misc/Primitives.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Utilities/LogAssert.h"

static Nerin::GameObject& Self(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Nerin::GameObject>(self);
}

static ScriptingObjectPtr GameObject_CUSTOM_CreatePrimitive(int type)
{
    return ObjectToScriptingObjectImpl(CreatePrimitive(type));
}

static ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return ScriptingGetComponentOfType(Self(self), type);
}

static ScriptingObjectPtr GameObject_CUSTOM_GetComponentByName(ScriptingObjectPtr self, ICallString name)
{
    Nerin::GameObject& go = Self(self);
    std::string text = name.AsUTF8();
    return GetScriptingWrapperOfComponentOfGameObject(go, text.c_str());
}

static bool GameObject_Get_Custom_PropIsStatic(ScriptingObjectPtr self)
{
    return Self(self).GetIsStatic();
}

static void GameObject_Set_Custom_PropIsStatic(ScriptingObjectPtr self, unsigned char isStatic)
{
    Self(self).SetIsStatic(isStatic != 0);
}

static bool GameObject_Get_Custom_PropIsStaticBatchable(ScriptingObjectPtr self)
{
    return Self(self).IsStaticBatchable();
}

static ScriptingArrayPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                                 unsigned char useTypeForArray, unsigned char recursive,
                                                                 unsigned char includeInactive)
{
    return ScriptingGetComponentsOfType(Self(self), type, useTypeForArray != 0, recursive != 0, includeInactive != 0);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 4, true);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropRigidbody(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 54, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropCamera(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 20, true);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropLight(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 108, true);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropAnimation(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 111, true);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropConstantForce(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 75, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropRenderer(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 25, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropAudio(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 82, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropGuiText(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 132, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropNetworkView(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 148, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropGuiElement(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 133, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropGuiTexture(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 131, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropCollider(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 56, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropHingeJoint(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 59, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropParticleEmitter(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 88, false);
}

static ScriptingObjectPtr GameObject_Get_Custom_PropParticleSystem(ScriptingObjectPtr self)
{
    return GetComponentShortcut(Self(self), 198, false);
}

static int GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self)
{
    return int(Self(self).GetLayer());
}

static void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int layer)
{
    Self(self).SetLayer(layer);
}

static bool GameObject_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    return Self(self).IsActive();
}

static void SetActive(Nerin::GameObject& go, bool active)
{
    if (active)
        go.Activate();
    else
        go.Deactivate();
}

static void GameObject_Set_Custom_PropActive(ScriptingObjectPtr self, unsigned char active)
{
    SetActive(Self(self), active != 0);
}

static void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, unsigned char active)
{
    SetActive(Self(self), active != 0);
}

static bool GameObject_Get_Custom_PropActiveSelf(ScriptingObjectPtr self)
{
    return Self(self).IsSelfActive();
}

static bool GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self)
{
    return Self(self).IsActive();
}

static void GameObject_CUSTOM_SetActiveRecursively(ScriptingObjectPtr self, unsigned char active)
{
    Self(self).SetActiveRecursively(active != 0);
}

static ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    return TagNameOrRaise(Self(self));
}

static void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ICallString name)
{
    uint32_t tag = ExtractTagThrowing(name);
    Self(self).SetTag(tag);
}

static bool GameObject_CUSTOM_CompareTag(ScriptingObjectPtr self, ICallString name)
{
    uint32_t tag = ExtractTagThrowing(name);
    return Self(self).GetTag() == tag;
}

static ScriptingObjectPtr GameObject_CUSTOM_FindGameObjectWithTag(ICallString name)
{
    uint32_t tag = ExtractTagThrowing(name);
    return ObjectToScriptingObjectImpl(FindGameObjectWithTag(tag));
}

static ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ICallString name)
{
    uint32_t tag = ExtractTagThrowing(name);
    static std::vector<Nerin::GameObject*> s_Found;
    s_Found.clear();
    FindGameObjectsWithTag(tag, s_Found);
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->ClassIDToScriptingClass(1) : nullptr;
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(s_Found.size()));
    for (size_t i = 0; i < s_Found.size(); ++i)
        mono_array_setref(array, i, ObjectToScriptingObjectImpl(s_Found[i]));
    return array;
}

// The options argument has no effect; nobody receiving the message is not an error.
static void GameObject_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr value, int)
{
    Nerin::GameObject& go = Self(self);
    std::string method = name.AsUTF8();
    SendMonoMessageUpwards(go, method.c_str(), value);
}

static void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr value, int)
{
    Nerin::GameObject& go = Self(self);
    std::string method = name.AsUTF8();
    SendMonoMessage(go, method.c_str(), value);
}

static void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr value, int)
{
    Nerin::GameObject& go = Self(self);
    std::string method = name.AsUTF8();
    BroadcastMonoMessage(go, method.c_str(), value);
}

static ScriptingObjectPtr GameObject_CUSTOM_AddComponent(ScriptingObjectPtr self, ICallString className)
{
    Nerin::GameObject& go = Self(self);
    std::string text = className.AsUTF8();
    return MonoAddComponent(go, text.c_str());
}

static ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    return MonoAddComponentWithType(Self(self), type, false);
}

// A new game object with a transform for the script's new wrapper; a null name gives "New Game Object".
static void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self, ICallString name)
{
    std::string text = name.IsNull() ? std::string("New Game Object") : name.AsUTF8();
    Nerin::GameObject* go = CreateGameObject(text, "Transform", nullptr);
    ConnectScriptingWrapperToObject(self, go);
}

// The clip is resolved first, then `this`; the clip's values at the time, wrapped by its own wrap mode,
// go into the hierarchy at once.
static void GameObject_CUSTOM_SampleAnimation(ScriptingObjectPtr self, ScriptingObjectPtr clip, float time)
{
    AnimationClip& animation = ResolveBindingObjectOrRaise<AnimationClip>(clip);
    Nerin::GameObject& go = Self(self);
    SampleAnimation(go, animation, time, animation.GetWrapMode());
}

static void GameObject_CUSTOM_PlayAnimation(ScriptingObjectPtr, ScriptingObjectPtr)
{
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

static void GameObject_CUSTOM_StopAnimation(ScriptingObjectPtr)
{
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

static ScriptingObjectPtr GameObject_CUSTOM_Find(ICallString path)
{
    std::string text = path.AsUTF8();
    Transform* transform = FindActiveTransformWithPath(text.c_str());
    return transform != nullptr ? ObjectToScriptingObjectImpl(transform->GetGameObjectPtr()) : nullptr;
}

NERIN_BINDING_FILE(NerinEngineGameObject)
