#include "Runtime/Interfaces/IAudioScripting.h"
#include "Runtime/Mono/RiduRerereviz.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/ICameraImageFilters.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void ScriptWarning(const std::string& message, const Object* object)
{
    if (IsWorldPlaying())
        WarningStringObject(message, object);
}

DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

// Out of the per-frame call's line, so that the call itself keeps no frame of its own for the log's text.
__attribute__((noinline)) void LogUpdateException(MonoObject* exception, int instanceID)
{
    LogException(exception, instanceID);
}
}

RiduRerereviz::RiduRerereviz(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ScriptCache(nullptr), m_Methods(nullptr), m_UpdateNode(this), m_FixedUpdateNode(this),
      m_LateUpdateNode(this), m_RenderObjectNode(this), m_GUINode(this),
      m_ObjectGUIState(nullptr), m_AwakeCalled(0), m_StartCalled(0), m_UseGUILayout(1), m_IsDestroying(0), m_DisabledForUnload(0)
{
}

RiduRerereviz::~RiduRerereviz()
{
    // The audio filter unit goes first: the mixer may be inside this script's filter until then.
    if (IAudioScriptFilters* filters = GetIAudioScriptFilters())
        filters->ReleaseScriptFilter(*this);
    LockObjectCreation();
    ReleaseMonoInstance();
    StopAllCoroutines();
    UnlockObjectCreation();
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    ReleaseObjectGUIState();
    while (Coroutine* coroutine = m_Coroutines.empty() ? nullptr : m_Coroutines.front()->GetData())
    {
        coroutine->m_CoroutineListNode.RemoveFromList();
        coroutine->m_Behaviour = nullptr;
    }
}

namespace
{
// What the object model asks of script behaviours when it adds or describes components.
class RiduRererevizComponentScripting : public IComponentScripting
{
public:
    int GetScriptType(MonoScript& script) override
    {
        int kind = script.GetScriptType();
        return kind == kScriptTypeScriptableObjectDerived ? kScriptTypeNothingDerived : kind;
    }
    bool IsEditorScript(MonoScript& script) override { return script.IsEditorScript(); }
    std::string GetScriptName(MonoScript& script) override { return script.GetScriptFullClassName(); }
    // The game's scripts, then the engine's own script assets of the built-in resources (the permission
    // dialog, the skin), looked up only under the names the built-in table gives them.
    MonoScript* FindRuntimeScript(const std::string& className) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager == nullptr)
            return nullptr;
        if (MonoScript* script = manager->GetMonoScriptManager().FindRuntimeScript(className))
            return script;
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        for (const BuiltinResourceManager::Resource& entry : resources.GetEntries())
            if (entry.classID == ClassID(MonoScript) && className == entry.name)
                return dynamic_cast<MonoScript*>(resources.GetResource(ClassID(MonoScript), className));
        return nullptr;
    }
    void SetScript(Nerin::Component& behaviour, int scriptInstanceID) override
    {
        PPtr<MonoScript> script;
        script.SetInstanceID(scriptInstanceID);
        static_cast<RiduRerereviz&>(behaviour).SetScript(script);
    }
    MonoScript* GetScript(Nerin::Component& behaviour) override
    {
        Object* object = InstanceIDToObjectThreadSafe(static_cast<RiduRerereviz&>(behaviour).GetScript().GetInstanceID());
        return object && object->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(object) : nullptr;
    }
    bool IsBeingDestroyed(Nerin::Component& behaviour) override { return static_cast<RiduRerereviz&>(behaviour).IsDestroying(); }
    std::string GetScriptFullClassName(Nerin::Component& behaviour) override
    {
        return static_cast<RiduRerereviz&>(behaviour).GetScriptFullClassName();
    }
    void ForEachMissingRequiredComponent(MonoScript& script, Nerin::GameObject& go,
                                         const std::function<void(int classID, MonoScript* required)>& add) override
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager == nullptr)
            return;
        // The classes are taken out of the managed array first: the additions run scripts.
        std::vector<MonoClass*> requiredClasses;
        if (ScriptingArrayPtr types = RequiredComponentsOf(script.GetClass()))
        {
            MonoArray* array = reinterpret_cast<MonoArray*>(types);
            for (uintptr_t i = 0; i < mono_array_length(array); ++i)
                if (MonoReflectionType* type = mono_array_get(array, MonoReflectionType*, i))
                    if (MonoClass* klass = mono_class_from_mono_type(mono_reflection_type_get_type(type)))
                        requiredClasses.push_back(klass);
        }
        for (MonoClass* required : requiredClasses)
        {
            if (HasComponentOfClass(*manager, go, required))
                continue;
            const char* nameSpace = mono_class_get_namespace(required);
            if (nameSpace != nullptr && StrICmp(nameSpace, kEngineNameSpace) == 0)
            {
                int classID = Object::StringToClassID(mono_class_get_name(required));
                if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
                {
                    add(classID, nullptr);
                    continue;
                }
            }
            // A script class that no loaded scene uses has no runtime script yet: one is made for it, as
            // adding the class by type does.
            MonoScript* requiredScript = manager->GetMonoScriptManager().FindRuntimeScript(required);
            if (requiredScript == nullptr)
                requiredScript = CreateMonoScriptFromScriptingType(required);
            if (requiredScript != nullptr)
                add(ClassID(RiduRerereviz), requiredScript);
        }
    }

private:
    // Whether a component's script-side class (a behaviour's script class, else the managed class of its
    // engine class) is the class or derives from it.
    static bool HasComponentOfClass(ScriptingManager& manager, Nerin::GameObject& go, MonoClass* klass)
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Nerin::Component* component = go.GetComponentPtrAtIndex(i);
            if (component == nullptr)
                continue;
            ScriptingClassPtr own = component->GetClassID() == ClassID(RiduRerereviz)
                                        ? static_cast<RiduRerereviz*>(component)->GetClass()
                                        : manager.ClassIDToScriptingClass(component->GetClassID());
            if (own != nullptr && scripting_class_is_subclass_of(own, klass))
                return true;
        }
        return false;
    }
};
RiduRererevizComponentScripting s_ComponentScripting;
}

void RiduRerereviz::InitializeClass()
{
    Nerin::GameObject::RegisterAllMessagesHandler(ClassID(RiduRerereviz), &RiduRerereviz::HandleNotifications,
                                                  &RiduRerereviz::CanHandleNotifications);
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    SetIComponentScripting(&s_ComponentScripting);
}

void RiduRerereviz::CleanupClass()
{
    if (GetIComponentScripting() == &s_ComponentScripting)
        SetIComponentScripting(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Binding

ScriptingClassPtr RiduRerereviz::GetClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

bool RiduRerereviz::IsScriptableObject() const
{
    return m_ScriptCache && m_ScriptCache->scriptType == kScriptTypeScriptableObjectDerived;
}

ScriptingMethodPtr RiduRerereviz::GetMethod(int index) const
{
    if (m_Methods == nullptr || GetInstance() == nullptr || index < 0 || (size_t)index >= m_ScriptCache->methods.size())
        return nullptr;
    return m_Methods[index];
}

ScriptingMethodPtr RiduRerereviz::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return nullptr;
    return ::FindMethod(*m_ScriptCache, name);
}

bool RiduRerereviz::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    return instance != nullptr && GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

void RiduRerereviz::ReleaseMonoInstance()
{
    if (ScriptingObjectPtr instance = GetInstance())
    {
        SetInstanceIDOnScriptingWrapper(instance, 0);
        SetCachedScriptingObject(nullptr);
    }
    m_Methods = nullptr;
    if (m_ScriptCache)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void RiduRerereviz::SetInstanceNULLAndCreateBackup()
{
    if (GetInstance() == nullptr)
        return;
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelAllCallDelayed(PPtr<Object>(this));
    ReleaseMonoInstance();
}

void RiduRerereviz::RebuildMonoInstance(ScriptingObjectPtr instance)
{
    ReleaseMonoInstance();

    Object* asset = m_Script.GetInstanceID() ? InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()) : nullptr;
    MonoScript* script = asset && asset->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(asset) : nullptr;
    if (script == nullptr)
    {
        ScriptWarning("The referenced script on this Behaviour is missing!", this);
        return;
    }
    m_ScriptCache = const_cast<MonoScriptCache*>(script->GetScriptCache());
    int kind = kScriptTypeNotInitialized;
    if (m_ScriptCache)
    {
        m_ScriptCache->Retain();
        kind = m_ScriptCache->scriptType;
    }
    const std::string className = script->GetScriptClassName().c_str();
    const std::string assetName = script->GetName();
    char message[1024];
    message[0] = 0;
    switch (kind)
    {
        case kScriptTypeNotInitialized:
            std::snprintf(message, sizeof(message), "The class in script file named '%s' is not yet initialized!", className.c_str());
            break;
        case kScriptTypeNothingDerived:
            std::snprintf(message, sizeof(message), "The class defined in the script file named '%s' is not derived from RiduRerereviz or ScriptableObject!", assetName.c_str());
            break;
        case kScriptTypeClassNotFound:
            std::snprintf(message, sizeof(message), "The class defined in script file named '%s' does not match the file name!", assetName.c_str());
            break;
        case kScriptTypeClassIsAbstract:
            std::snprintf(message, sizeof(message), "The class in script file named '%s' is abstract. Change script to be not abstract!", className.c_str());
            break;
        default: break;
    }
    if (message[0])
        ScriptWarning(message, this);
    if (kind != kScriptTypeRiduRererevizDerived && kind != kScriptTypeScriptableObjectDerived)
        return;

    if (instance != nullptr)
    {
        ConnectScriptingWrapperToObject(instance, this);
    }
    else
    {
        ScriptingObjectPtr created = mono_object_new(mono_domain_get(), m_ScriptCache->klass);
        if (created == nullptr)
        {
            std::snprintf(message, sizeof(message), "The script behaviour '%s' could not be instantiated!", className.c_str());
            ScriptWarning(message, this);
            return;
        }
        ConnectScriptingWrapperToObject(created, this);
        MonoObject* exception = nullptr;
        mono_runtime_object_init_exception(created, &exception);
        if (exception)
            LogException(exception, GetInstanceID());
    }
    m_Methods = m_ScriptCache->methods.data();
}

void RiduRerereviz::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    if (m_Script != script)
    {
        m_Script = script;
        bool added = IsAddedToManager();
        if (added)
            RemoveFromManager();
        RebuildMonoInstance(instance);
        if (added)
            AddToManager();
    }
    else if (script.GetInstanceID() == 0)
        ScriptWarning("The referenced script on this Behaviour is missing!", this);
}

// ---------------------------------------------------------------------------------------------------------
// Names

const char* RiduRerereviz::GetName() const
{
    if (Nerin::GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void RiduRerereviz::SetName(const char* name)
{
    if (Nerin::GameObject* go = GetGameObjectPtr())
        go->SetName(name);
    else
        m_Name = name;
}

std::string RiduRerereviz::GetScriptClassName() const
{
    MonoScript* script = dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
    return script ? std::string(script->GetScriptClassName().c_str()) : std::string();
}

std::string RiduRerereviz::GetScriptFullClassName() const
{
    MonoScript* script = dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
    return script ? script->GetScriptFullClassName() : std::string();
}

std::string RiduRerereviz::GetDebugDescription() const
{
    char text[512];
    std::snprintf(text, sizeof(text), "id:%d, script:%s", GetInstanceID(), GetScriptClassName().c_str());
    return text;
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle

bool RiduRerereviz::InvokeChecked(ScriptingMethodPtr method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = this;
    invocation.logException = true;
    invocation.InvokeChecked();
    return invocation.exception == nullptr;
}


bool RiduRerereviz::CallMethodInactive(const char* methodName)
{
    if (GetInstance() == nullptr)
        return false;
    ScriptingMethodPtr method = GetScriptingManager().GetScriptingMethodRegistry().GetMethod(GetClass(), methodName, kScriptingMethodNoArguments);
    if (method == nullptr)
        return false;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = method->isInstance ? GetInstance() : nullptr;
    invocation.objectInstanceIDContextForException = this;
    invocation.logException = true;
    invocation.InvokeChecked();
    return true;
}

namespace
{
// A script method may destroy its own behaviour; its instance ID then finds nothing.
bool IsDestroyed(int instanceID)
{
    return Object::IDToPointerNoThreadCheck(instanceID) == nullptr;
}
} // namespace

bool RiduRerereviz::CallAwake()
{
    m_AwakeCalled = 1;
    ScriptingMethodPtr awake = GetMethod(kAwake);
    if (awake == nullptr)
        return true;
    const int instanceID = GetInstanceID();
    const bool awoke = InvokeChecked(awake);
    if (IsDestroyed(instanceID))
        return false;
    if (!awoke)
        SetEnabled(false);
    return !IsDestroyed(instanceID);
}

bool RiduRerereviz::CallStartSequence()
{
    if (m_StartCalled)
        return true;
    m_StartCalled = 1;
    const int instanceID = GetInstanceID();
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(main, nullptr);
        if (IsDestroyed(instanceID))
            return false;
    }
    if (IsInstanceAlive())
        if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
            InvokeMethodOrCoroutineChecked(start, nullptr);
    return !IsDestroyed(instanceID);
}

void RiduRerereviz::InvokeOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    if (!CallStartSequence() || !IsInstanceAlive())
        return;
    if (ScriptingMethodPtr method = GetMethod(kRenderObject))
        if (IsActive())
            InvokeChecked(method);
}

void RiduRerereviz::RenderImageFilter(Object* behaviour, RenderTexture* source, RenderTexture* destination)
{
    RiduRerereviz* self = dynamic_cast<RiduRerereviz*>(behaviour);
    if (self == nullptr || self->GetInstance() == nullptr)
        return;
    if (!self->CallStartSequence() || !self->IsInstanceAlive())
        return;
    ScriptingMethodPtr method = self->GetMethod(kRenderImageFilter);
    if (method == nullptr)
        return;
    ICameraImageFilters* filters = GetICameraImageFilters();
    if (filters == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = self->GetInstance();
    invocation.objectInstanceIDContextForException = self;
    invocation.logException = true;
    invocation.Arguments().AddObject(ObjectToScriptingObjectImpl(filters->TextureObject(source)));
    invocation.Arguments().AddObject(ObjectToScriptingObjectImpl(filters->TextureObject(destination)));
    invocation.InvokeChecked();
}

namespace
{
    bool ScriptMethodHasAttribute(ScriptingMethodPtr method, const char* attributeName)
    {
        MonoCustomAttrInfo* attrs = mono_custom_attrs_from_method(method->monoMethod);
        if (attrs == nullptr)
            return false;
        bool found = false;
        for (int i = 0; i < attrs->num_attrs && !found; ++i)
            if (attrs->attrs[i].ctor != nullptr)
                found = std::strcmp(mono_class_get_name(mono_method_get_class(attrs->attrs[i].ctor)), attributeName) == 0;
        if (!attrs->cached)
            mono_custom_attrs_free(attrs);
        return found;
    }
}

void RiduRerereviz::UpdateImageFilter(bool add)
{
    ScriptingMethodPtr method = GetMethod(kRenderImageFilter);
    ICameraImageFilters* filters = GetICameraImageFilters();
    Nerin::GameObject* go = GetGameObjectPtr();
    if (method == nullptr || filters == nullptr || go == nullptr)
        return;
    Object* camera = go->QueryComponentExactTypeImplementation(ClassID(Camera));
    if (camera == nullptr)
        return;
    ImageFilter filter;
    filter.component = this;
    filter.callback = &RiduRerereviz::RenderImageFilter;
    if (add)
    {
        filter.transformsToLDR = ScriptMethodHasAttribute(method, "ImageEffectTransformsToLDR");
        filter.afterOpaque = ScriptMethodHasAttribute(method, "ImageEffectOpaque");
        filters->AddImageFilter(*camera, filter);
    }
    else
        filters->RemoveImageFilter(*camera, filter);
}

void RiduRerereviz::DelayedStartCall(Object* o, void*)
{
    static_cast<RiduRerereviz*>(o)->CallStartSequence();
}

// Every script's every frame comes through here: the checks are the inline forms of GetInstance,
// IsInstanceAlive and GetMethod.
void RiduRerereviz::CallUpdateMethod(int index)
{
    if (GetInstance() == nullptr)
        return;
    if (!m_StartCalled && !CallStartSequence())
        return;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || GetCachedPtrFromScriptingWrapper(instance) == nullptr)
        return;
    if (m_Methods == nullptr || (size_t)index >= m_ScriptCache->methods.size())
        return;
    ScriptingMethodPtr method = m_Methods[index];
    if (method == nullptr || !IsActive())
        return;
    // The per-frame slots are called through the method's native entry point, which skips the
    // runtime's generic invoke.
    typedef void (*UpdateThunk)(MonoObject* self, MonoObject** exception);
    void*& thunk = m_ScriptCache->updateThunks[index];
    if (thunk == nullptr && method->isInstance)
        thunk = mono_method_get_unmanaged_thunk(method->monoMethod);
    if (thunk == nullptr)
    {
        InvokeChecked(method);
        return;
    }
    MonoObject* exception = nullptr;
    const int instanceID = GetInstanceID();  // the method may destroy the behaviour and then throw
    reinterpret_cast<UpdateThunk>(thunk)(GetInstance(), &exception);
    if (exception != nullptr)
        LogUpdateException(exception, instanceID);
}

void RiduRerereviz::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (Nerin::GameObject* go = GetGameObjectPtr())
        go->SetSupportedMessagesDirty();
    if (GetInstance() != nullptr && !(GetEnabled() && IsActive()) && !m_AwakeCalled)
    {
        Nerin::GameObject* go = GetGameObjectPtr();
        if ((go && go->IsActive()) || IsScriptableObject())
        {
            if (!CallAwake() || !IsInstanceAlive())
                return;
            if (IsScriptableObject())
            {
                const int instanceID = GetInstanceID();
                if (ScriptingMethodPtr onEnable = GetMethod(kAddToManager))
                    InvokeChecked(onEnable);
                if (IsDestroyed(instanceID) || !IsInstanceAlive())
                    return;
            }
        }
    }
    Super::AwakeFromLoad(mode);
}

void RiduRerereviz::SmartReset()
{
    if (GetInstance() != nullptr && !IsWorldPlaying())
        CallMethodInactive("Reset");
}

void RiduRerereviz::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    if (GetMethod(kCoroutineStart) || GetMethod(kCoroutineMain))
        if (DelayedCallManager* calls = DelayedCalls())
            calls->CallDelayed(&RiduRerereviz::DelayedStartCall, PPtr<Object>(this), -10.0F, nullptr, 0.0F, nullptr, 7);

    MonoScript* script = dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
    int order = script ? script->GetExecutionOrder() : 0;
    if (GetMethod(kUpdate))
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdate))
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdate))
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kRenderObject))
        if (IRenderManager* renderManager = GetIRenderManager())
            renderManager->AddOnRenderObject(m_RenderObjectNode);
    JoinGUI();
    UpdateImageFilter(true);
    if (GetMethod(kAudioFilterRead))
        if (IAudioScriptFilters* filters = GetIAudioScriptFilters())
            filters->SetScriptFilterEnabled(*this, true);

    if (!m_AwakeCalled)
    {
        if (!CallAwake() || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kAddToManager))
        if (IsActive())
            InvokeChecked(onEnable);
}

void RiduRerereviz::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    if (GetInstance() != nullptr)
        UpdateImageFilter(false);
    if (IAudioScriptFilters* filters = GetIAudioScriptFilters())
        filters->SetScriptFilterEnabled(*this, false);
    if (IsInstanceAlive() && m_AwakeCalled)
    {
        const int instanceID = GetInstanceID();
        if (ScriptingMethodPtr onDisable = GetMethod(kRemoveFromManager))
            InvokeChecked(onDisable);
        if (IsDestroyed(instanceID))
            return;
        if (IsInstanceAlive())
            if (ScriptingMethodPtr onDisableInternal = GetMethod(kRemoveFromManagerInternal))
                InvokeChecked(onDisableInternal);
        if (IsDestroyed(instanceID))
            return;
    }
    if (IsInstanceAlive() && (GetMethod(kCoroutineStart) || GetMethod(kCoroutineMain)))
        if (DelayedCallManager* calls = DelayedCalls())
            calls->CancelCallDelayed(PPtr<Object>(this), &RiduRerereviz::DelayedStartCall, nullptr, nullptr);
}

void RiduRerereviz::Deactivate(DeactivateOperation operation)
{
    if ((int)operation != 1)
        StopAllCoroutines();
    Super::Deactivate(operation);
}

void RiduRerereviz::WillDestroyComponent()
{
    if (m_IsDestroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a RiduRerereviz", this);
        return;
    }
    m_IsDestroying = 1;
    if (GetInstance() == nullptr || !m_AwakeCalled)
        return;
    if (IsScriptableObject() && !m_DisabledForUnload)
    {
        if (ScriptingMethodPtr onDisable = GetMethod(kRemoveFromManager))
            InvokeChecked(onDisable);
        if (IsInstanceAlive())
            if (ScriptingMethodPtr onDisableInternal = GetMethod(kRemoveFromManagerInternal))
                InvokeChecked(onDisableInternal);
    }
    if (IsInstanceAlive())
        if (ScriptingMethodPtr onDestroy = GetMethod(kOnDestroy))
            InvokeChecked(onDestroy);
}

void RiduRerereviz::WillUnloadScriptableObject()
{
    if (m_DisabledForUnload || GetInstance() == nullptr || !m_AwakeCalled || !IsScriptableObject())
        return;
    m_DisabledForUnload = 1;
    if (ScriptingMethodPtr onDisable = GetMethod(kRemoveFromManager))
        InvokeChecked(onDisable);
    if (IsInstanceAlive())
        if (ScriptingMethodPtr onDisableInternal = GetMethod(kRemoveFromManagerInternal))
            InvokeChecked(onDisableInternal);
}

// ---------------------------------------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
PPtr<MonoScript> RiduRerereviz::TransferEngineData(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    return script;
}

template<class TransferFunction>
void RiduRerereviz::TransferEngineAndInstance(TransferFunction& transfer)
{
    PPtr<MonoScript> script = TransferEngineData(transfer);
    if constexpr (TransferFunction::IsReading())
        SetScript(script);
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (transfer.IsWritingBack())
            SetScript(script);
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (GetInstance() == nullptr || manager == nullptr)
        return;
    TransferScriptInstance level;
    level.instance = GetInstance();
    level.klass = GetClass();
    level.commonClasses = &manager->GetCommonClasses();
    level.serializePrivate = ClassDeclaresSerializePrivateVariables(level.klass, *level.commonClasses);
    level.depth = 0;
    TransferScriptData(level, transfer);
}

void RiduRerereviz::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { TransferEngineAndInstance(transfer); }
void RiduRerereviz::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { TransferEngineAndInstance(transfer); }
void RiduRerereviz::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) { TransferEngineAndInstance(transfer); }
void RiduRerereviz::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { TransferEngineAndInstance(transfer); }

void RiduRerereviz::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", "RiduRerereviz", reinterpret_cast<char*>(this), kNoTransferFlags);
    TransferEngineAndInstance(transfer);
    transfer.EndTransfer();
}

void RiduRerereviz::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    SafeBinaryRead::ConversionFunction converter = nullptr;
    int root = transfer.BeginTransfer("Base", "RiduRerereviz", &converter);
    if (root == 0)
        return;
    PPtr<MonoScript> script = m_Script;
    Behaviour::Transfer(transfer);
    transfer.TransferWithTypeString(script, "m_Script", "PPtr<MonoScript>");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    SetScript(script);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (GetInstance() != nullptr && manager != nullptr)
    {
        transfer.OverrideRootTypeName(mono_class_get_name(GetClass()));
        TransferScriptInstance level;
        level.instance = GetInstance();
        level.klass = GetClass();
        level.commonClasses = &manager->GetCommonClasses();
        level.serializePrivate = ClassDeclaresSerializePrivateVariables(level.klass, *level.commonClasses);
        TransferScriptData(level, transfer);
    }
    transfer.EndTransfer();
}

NERIN_IMPLEMENT_CLASS(RiduRerereviz, &RiduRerereviz::InitializeClass, nullptr, &RiduRerereviz::CleanupClass)

void AddScriptingClassesToRegistry()
{
    AddImplementedClass(ClassID(TextAsset), &TextAsset::RegisterClass, &RegisterClass_TextAsset);
    AddImplementedClass(ClassID(MonoScript), &MonoScript::RegisterClass, &RegisterClass_MonoScript);
    AddImplementedClass(ClassID(MonoManager), &MonoManager::RegisterClass, &RegisterClass_MonoManager);
    AddImplementedClass(ClassID(RiduRerereviz), &RiduRerereviz::RegisterClass, &RegisterClass_RiduRerereviz);
}
