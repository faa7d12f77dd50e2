#include "Runtime/Animation/AnimationEventFiring.h"

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A managed AnimationEvent that refers to the event; its origin says the engine made it.
MonoObject* MakeEventWrapper(MonoClass* eventClass, AnimationEvent& event)
{
    MonoObject* wrapper = mono_object_new(mono_domain_get(), eventClass);
    if (wrapper == nullptr)
        return nullptr;
    if (MonoClassField* pointer = mono_class_get_field_from_name(eventClass, "m_Ptr"))
    {
        void* record = &event;
        mono_field_set_value(wrapper, pointer, &record);
    }
    if (MonoClassField* origin = mono_class_get_field_from_name(eventClass, "m_Source"))
    {
        int32_t fromCallback = kAnimationEventFromCallback;
        mono_field_set_value(wrapper, origin, &fromCallback);
    }
    return wrapper;
}

void DetachEventWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return;
    if (MonoClassField* pointer = mono_class_get_field_from_name(mono_object_get_class(wrapper), "m_Ptr"))
    {
        void* none = nullptr;
        mono_field_set_value(wrapper, pointer, &none);
    }
}

// Fills the invocation's one argument; false when the parameter's type is not one an event can pass.
bool AddEventArgument(MonoType* type, AnimationEvent& event, ScriptingInvocation& invocation, MonoObject*& wrapper)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ScriptingArguments& arguments = invocation.Arguments();
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_R4:
        return arguments.AddFloat(event.floatParameter);
    case MONO_TYPE_I4:
        return arguments.AddInt(event.intParameter);
    case MONO_TYPE_STRING:
        return arguments.AddString(event.data);
    case MONO_TYPE_CLASS:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        if (klass != nullptr && klass == common.animationEvent)
        {
            wrapper = MakeEventWrapper(klass, event);
            return wrapper != nullptr && arguments.AddObject(wrapper);
        }
        if (klass != nullptr && common.engineObject != nullptr && mono_class_is_subclass_of(klass, common.engineObject, false))
        {
            Object* referenced = event.objectReferenceParameter;
            return arguments.AddObject(referenced != nullptr ? ObjectToScriptingObjectImpl(referenced) : nullptr);
        }
        return false;
    }
    case MONO_TYPE_VALUETYPE:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        if (klass != nullptr && mono_class_is_enum(klass))
            return arguments.AddEnum(event.intParameter);
        return false;
    }
    default:
        return false;
    }
}

void CallEventOn(RiduRerereviz& behaviour, AnimationEvent& event, AnimationState& state)
{
    ScriptingMethodPtr method = behaviour.FindMethod(event.functionName.c_str());
    if (method == nullptr || method->monoMethod == nullptr)
        return;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    const int parameterCount = signature != nullptr ? int(mono_signature_get_param_count(signature)) : 0;

    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = &behaviour;
    invocation.logException = true;
    MonoObject* wrapper = nullptr;
    bool ready = parameterCount == 0;
    if (parameterCount == 1)
    {
        void* iterator = nullptr;
        MonoType* type = mono_signature_get_params(signature, &iterator);
        ready = type != nullptr && AddEventArgument(type, event, invocation, wrapper);
    }
    if (!ready)
    {
        ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
                                 "parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                                 mono_method_get_name(method->monoMethod), behaviour.GetScriptClassName().c_str()),
                          &behaviour);
        return;
    }

    const bool previous = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    event.stateSender = &state;
    ScriptingExceptionPtr exception = nullptr;
    MonoObject* result = invocation.Invoke(&exception);
    SetDisableImmediateDestruction(previous);
    if (result != nullptr && exception == nullptr)
        behaviour.HandleCoroutineReturnValue(method, result);
    event.stateSender = nullptr;
    DetachEventWrapper(wrapper);
}
}  // namespace

bool FireEvent(AnimationEvent& event, AnimationState& state, Nerin::Component& component)
{
    Nerin::GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    // The component list is read again for every component: a handler may add or remove components.
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (go->GetComponentClassIDAtIndex(i) != ClassID(RiduRerereviz))
            continue;
        RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(go->GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        CallEventOn(*behaviour, event, state);
    }
    return true;
}
