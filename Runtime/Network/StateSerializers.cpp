#include "Runtime/Network/StateSerializers.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"

namespace
{
constexpr float kPositionDelta = 0.00001f;
constexpr float kRotationDelta = 0.0001f;
constexpr float kScaleDelta = 0.00001f;
constexpr float kVelocityDelta = 0.00001f;
constexpr float kAnimationDelta = 0.01f;
}

bool PackTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kScaleDelta);
    return packer.HasChanged();
}

bool UnpackTransform(Transform& transform, BitstreamPacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kScaleDelta);
    transform.SetLocalTRS(position, rotation, scale);
    return packer.HasChanged();
}

bool SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer)
{
    Vector3f position = body.GetPosition();
    Quaternionf rotation = body.GetRotation();
    Vector3f velocity = body.GetVelocity();
    Vector3f angularVelocity = body.GetAngularVelocity();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(velocity, kVelocityDelta);
    packer.Serialize(angularVelocity, kVelocityDelta);
    if (packer.IsReading())
    {
        body.SetPosition(position);
        body.SetRotation(rotation);
        body.SetVelocity(velocity);
        body.SetAngularVelocity(angularVelocity);
    }
    return packer.HasChanged();
}

bool SerializeAnimation(Animation& animation, BitstreamPacker& packer)
{
    animation.BuildAnimationStates();
    for (AnimationState* state : animation.GetStates())
    {
        bool enabled = state->GetEnabled();
        float weight = state->GetWeight();
        float time = float(state->GetTime());
        packer.Serialize(enabled);
        packer.Serialize(weight, kAnimationDelta);
        packer.Serialize(time, kAnimationDelta);
        if (packer.IsReading())
        {
            state->SetEnabled(enabled);
            state->SetWeight(weight);
            state->SetTime(time);
        }
    }
    return packer.HasChanged();
}

bool SerializeMono(RiduRerereviz& behaviour, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    Nerin::GameObject* object = behaviour.GetGameObjectPtr();
    ScriptingMethodPtr method = behaviour.GetMethod(kSerializeNetView);
    if (!object || !object->IsActive() || behaviour.GetInstance() == nullptr || method == nullptr)
        return packer.HasChanged();
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return packer.HasChanged();
    }
    MonoClass* klass = GetScriptingManager().GetCommonClasses().bitStream;
    MonoClassField* field = klass ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
    if (field == nullptr)
        return packer.HasChanged();
    MonoObject* stream = mono_object_new(mono_domain_get(), klass);
    BitstreamPacker** native = reinterpret_cast<BitstreamPacker**>(reinterpret_cast<char*>(stream) + mono_field_get_offset(field));
    *native = &packer;
    void* arguments[2] = { stream, &info };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method->monoMethod, behaviour.GetInstance(), arguments, &exception);
    if (exception != nullptr)
        LogException(exception, behaviour.GetInstanceID());
    // A script that kept the stream finds it empty from now on.
    *native = nullptr;
    return packer.HasChanged();
}

int SerializeObserved(Nerin::Component& observed, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    if (observed.IsDerivedFrom(ClassID(Rigidbody)))
        return SerializeRigidbody(static_cast<Rigidbody&>(observed), packer) ? 1 : 0;
    if (observed.IsDerivedFrom(ClassID(Transform)))
    {
        Transform& transform = static_cast<Transform&>(observed);
        return (packer.IsReading() ? UnpackTransform(transform, packer) : PackTransform(transform, packer)) ? 1 : 0;
    }
    if (observed.IsDerivedFrom(ClassID(Animation)))
        return SerializeAnimation(static_cast<Animation&>(observed), packer) ? 1 : 0;
    if (observed.IsDerivedFrom(ClassID(RiduRerereviz)))
        return SerializeMono(static_cast<RiduRerereviz&>(observed), packer, info) ? 1 : 0;
    return -1;
}
