// RiduRerereviz: calling script methods with an argument, and the behaviour's coroutines.
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

bool IsPrimitive(int type) { return type >= MONO_TYPE_BOOLEAN && type <= MONO_TYPE_R8; }

// Storage for a converted primitive argument.
union PrimitiveValue
{
    double d;
    float f;
    int32_t i;
};

// The pointer to hand the runtime for `argument` as a parameter of type `parameter`; null on a mismatch.
void* MatchArgument(MonoType* parameter, MonoObject* argument, PrimitiveValue& converted)
{
    int type = mono_type_get_type(parameter);
    MonoClass* parameterClass = mono_class_from_mono_type(parameter);
    if (type == MONO_TYPE_OBJECT)
        return argument;
    if (argument == nullptr)
        return IsPrimitive(type) || type == MONO_TYPE_VALUETYPE ? nullptr : (void*)nullptr;
    MonoClass* argumentClass = mono_object_get_class(argument);
    int argumentType = mono_type_get_type(mono_class_get_type(argumentClass));
    if (IsPrimitive(type))
    {
        // Only a boxed primitive may be unboxed: a string, an engine object or an array sent to a number
        // is a mismatch, which the managed invoke reports.
        if (!IsPrimitive(argumentType))
            return nullptr;
        if (argumentType == type)
            return mono_object_unbox(argument);
        void* data = mono_object_unbox(argument);
        if (type == MONO_TYPE_R8 && argumentType == MONO_TYPE_R4) { converted.d = *(float*)data; return &converted; }
        if (type == MONO_TYPE_R8 && argumentType == MONO_TYPE_I4) { converted.d = *(int32_t*)data; return &converted; }
        if (type == MONO_TYPE_R4 && argumentType == MONO_TYPE_R8) { converted.f = (float)*(double*)data; return &converted; }
        if (type == MONO_TYPE_R4 && argumentType == MONO_TYPE_I4) { converted.f = (float)*(int32_t*)data; return &converted; }
        if (type == MONO_TYPE_I4 && argumentType == MONO_TYPE_R8) { converted.i = (int32_t)*(double*)data; return &converted; }
        if (type == MONO_TYPE_I4 && argumentType == MONO_TYPE_R4) { converted.i = (int32_t)*(float*)data; return &converted; }
        return nullptr;
    }
    if (type == MONO_TYPE_STRING)
        return argumentType == MONO_TYPE_STRING ? argument : nullptr;
    if (type == MONO_TYPE_VALUETYPE)
        return argumentClass == parameterClass ? mono_object_unbox(argument) : nullptr;
    return mono_class_is_subclass_of(argumentClass, parameterClass, false) ? argument : nullptr;
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* result = signature ? mono_signature_get_return_type(signature) : nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    return result && manager && mono_class_from_mono_type(result) == manager->GetCommonClasses().iEnumerator;
}
}

ScriptingObjectPtr RiduRerereviz::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                                 ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogThreadNotAttached();
        return nullptr;
    }
    MonoMethod* native = method->monoMethod;
    MonoMethodSignature* signature = mono_method_signature(native);
    int count = signature ? (int)mono_signature_get_param_count(signature) : 0;
    MonoObject* instance = GetInstance();
    if (count == 0)
        return mono_runtime_invoke(native, instance, nullptr, exception);
    if (count > 1 || argument == nullptr)
    {
        const char* name = mono_method_get_name(native);
        std::string text = Format("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str());
        if (argument != nullptr)
            text += Format("Calling function %s with 1 parameter but the function requires %d.", name, count);
        else
            text += Format("Calling function %s with no parameters but the function requires %d.", name, count);
        ErrorStringObject(text, this);
        return nullptr;
    }
    void* iterator = nullptr;
    MonoType* parameter = mono_signature_get_params(signature, &iterator);
    PrimitiveValue converted;
    if (void* matched = MatchArgument(parameter, argument, converted))
    {
        void* arguments[1] = { matched };
        return mono_runtime_invoke(native, instance, arguments, exception);
    }
    ScriptingMethodPtr invokeMember = GetScriptingManager().GetCommonClasses().invokeMember;
    if (invokeMember == nullptr)
        return nullptr;
    void* arguments[3] = { instance, MonoStringNew(mono_method_get_name(native)), argument };
    return mono_runtime_invoke(invokeMember->monoMethod, nullptr, arguments, exception);
}

Coroutine* RiduRerereviz::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    // Taken before the call: the method may destroy the behaviour (and then throw).
    const int instanceID = GetInstanceID();
    ScriptingObjectPtr result = InvokeMethodOrCoroutineChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        LogException(exception, instanceID);
        return nullptr;
    }
    if (Object::IDToPointerNoThreadCheck(instanceID) == nullptr)
        return nullptr;
    return HandleCoroutineReturnValue(method, result);
}

Coroutine* RiduRerereviz::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    if (result == nullptr || !ReturnsEnumerator(method))
        return nullptr;
    return CreateCoroutine(result, method);
}

Coroutine* RiduRerereviz::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    Coroutine::FreeCollectedRecords();
    ScriptingManager& manager = GetScriptingManager();
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    MonoMethod* moveNext = common.iEnumeratorMoveNext ? mono_object_get_virtual_method(enumerator, common.iEnumeratorMoveNext->monoMethod) : nullptr;
    MonoMethod* current = common.iEnumeratorCurrent ? mono_object_get_virtual_method(enumerator, common.iEnumeratorCurrent->monoMethod) : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        if (method)
            NERIN_LOG_AT(Format("Coroutine '%s' couldn't be started!", mono_method_get_name(method->monoMethod)).c_str(), kLog, GetInstanceID());
        else
            NERIN_LOG_AT("Coroutine couldn't be started!", kLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = NERIN_NEW(Coroutine, kMemScriptManager)();
    coroutine->m_EnumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->m_Enumerator = enumerator;
    coroutine->m_CreatingMethod = method;
    coroutine->SetMoveNextMethod(manager.GetScriptingMethodRegistry().GetMethod(moveNext));
    coroutine->SetCurrentMethod(manager.GetScriptingMethodRegistry().GetMethod(current));
    coroutine->m_Behaviour = this;
    coroutine->m_RefCount = 1;
    m_Coroutines.push_back(coroutine->m_CoroutineListNode);

    coroutine->Run();
    int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count >= 2 ? coroutine : nullptr;
}

Coroutine* RiduRerereviz::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()), this);
        return nullptr;
    }
    if (ScriptingMethodPtr method = FindMethod(name))
        return InvokeMethodOrCoroutineChecked(method, argument);
    ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), this);
    return nullptr;
}

ScriptingObjectPtr RiduRerereviz::MakeManagedCoroutineHandle(Coroutine* coroutine)
{
    MonoClass* handleClass = GetScriptingManager().GetCommonClasses().coroutine;
    if (coroutine == nullptr || handleClass == nullptr)
        return nullptr;
    coroutine->m_IsReferencedByManaged = 1;
    MonoObject* handle = mono_object_new(mono_domain_get(), handleClass);
    if (handle)
        *(Coroutine**)((char*)handle + sizeof(void*) * 2) = coroutine;
    return handle;
}

ScriptingObjectPtr RiduRerereviz::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return MakeManagedCoroutineHandle(StartCoroutine(name, argument));
}

ScriptingObjectPtr RiduRerereviz::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), this);
        return nullptr;
    }
    return MakeManagedCoroutineHandle(CreateCoroutine(enumerator, nullptr));
}

void RiduRerereviz::StopCoroutine(const char* name)
{
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineMethodName, (void*)name);
}

void RiduRerereviz::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr, nullptr);
    while (!m_Coroutines.empty())
    {
        Coroutine* coroutine = m_Coroutines.front()->GetData();
        coroutine->m_CoroutineListNode.RemoveFromList();
        coroutine->m_Behaviour = nullptr;
        if (Coroutine* waited = coroutine->m_WaitingFor)
        {
            coroutine->m_WaitingFor = nullptr;
            waited->m_ContinueWhenFinished = nullptr;
            Coroutine::CleanupCoroutine(coroutine);
        }
        else if (AsyncOperation* operation = coroutine->m_AsyncOperation)
            operation->CleanupCoroutine();  // runs the clean-up, dropping the operation's reference
    }
}

void RiduRerereviz::GetCoroutineEnumerators(std::vector<ScriptingObjectPtr>& out) const
{
    for (const ListNode<Coroutine>* node = m_Coroutines.begin(); node != m_Coroutines.end(); node = node->GetNext())
        if (const Coroutine* coroutine = node->GetData(); coroutine != nullptr && coroutine->m_Enumerator != nullptr)
            out.push_back(coroutine->m_Enumerator);
}

int RiduRerereviz::GetCoroutineCount() const
{
    int n = 0;
    for (const ListNode<Coroutine>* node = m_Coroutines.begin(); node != m_Coroutines.end(); node = node->GetNext())
        ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// Engine messages

bool RiduRerereviz::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(receiver);
    return behaviour->GetInstance() != nullptr && behaviour->GetMethod(kMethodCount + messageID) != nullptr;
}

void RiduRerereviz::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(receiver);
    ScriptingMethodPtr method = behaviour->GetInstance() ? behaviour->GetMethod(kMethodCount + messageID) : nullptr;
    if (method == nullptr)
        return;
    MessageIdentifier message = Nerin::GameObject::GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kSkipWhenBehaviourDisabled))
        return;

    MonoMethod* native = method->monoMethod;
    MonoMethodSignature* signature = mono_method_signature(native);
    int parameterCount = signature ? (int)mono_signature_get_param_count(signature) : 0;
    void* arguments[1] = { nullptr };
    PrimitiveValue value;
    switch (data.type)
    {
        case kMessageParamNone: break;
        case kMessageParamInt: value.i = data.data.intValue; arguments[0] = &value; break;
        case kMessageParamBool: value.i = data.data.intValue != 0 ? 1 : 0; arguments[0] = &value; break;
        case kMessageParamFloat: value.f = data.data.floatValue; arguments[0] = &value; break;
        case kMessageParamScriptObject:
        {
            MonoObject* object = data.scriptData;
            void* iterator = nullptr;
            MonoType* parameter = parameterCount > 0 ? mono_signature_get_params(signature, &iterator) : nullptr;
            MonoClass* expected = parameter ? mono_class_from_mono_type(parameter) : nullptr;
            if (object && expected && !mono_class_is_subclass_of(mono_object_get_class(object), expected, false))
            {
                ErrorStringObject(Format("%s couldn't be called because the expected parameter %s doesn't match %s.", mono_method_get_name(native),
                                         mono_class_get_name(expected), mono_class_get_name(mono_object_get_class(object))), behaviour);
                return;
            }
            arguments[0] = object;
            break;
        }
        case kMessageParamCollision:
        {
            // The record's managed form comes from physics; without it no collision message reaches scripts.
            IPhysics* contacts = GetIPhysics();
            MonoObject* collision = contacts && data.data.pointer ? contacts->ConvertContactToMono(*static_cast<const Collision*>(data.data.pointer)) : nullptr;
            if (collision == nullptr)
                return;
            arguments[0] = collision;
            break;
        }
        case kMessageParamCollision2D:
            // Two-dimensional physics is not part of this build.
            return;
        default:
            arguments[0] = ObjectToScriptingObjectImpl(static_cast<Object*>(data.data.pointer));
            break;
    }
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(native, behaviour->GetInstance(), parameterCount > 0 ? arguments : nullptr, &exception);
    if (exception != nullptr)
    {
        LogException(exception, behaviour->GetInstanceID());
        return;
    }
    behaviour->HandleCoroutineReturnValue(method, result);
}

int RiduRerereviz::CalculateSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    int mask = 0;
    if (FindMethod("OnCollisionStay")) mask |= 1;
    if (FindMethod("OnCollisionEnter") || FindMethod("OnCollisionExit")) mask |= 2;
    if (FindMethod("OnWillRenderObject")) mask |= 16;
    if (FindMethod("OnAnimatorMove")) mask |= 64;
    if (FindMethod("OnAnimatorIK")) mask |= 128;
    if (FindMethod("OnCollision2DEnter") || FindMethod("OnCollision2DExit") || FindMethod("OnCollision2DStay")) mask |= 256;
    return mask;
}

// ---------------------------------------------------------------------------------------------------------
// Required components

ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingMethodPtr method = manager ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (klass == nullptr || method == nullptr)
        return nullptr;
    void* arguments[1] = { mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method->monoMethod, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        LogException(exception);
        return nullptr;
    }
    return (ScriptingArrayPtr)result;
}

ScriptingArrayPtr RequiredComponentsOf(const RiduRerereviz& behaviour)
{
    return RequiredComponentsOf(behaviour.GetClass());
}
