#include "Runtime/Mono/MonoScriptCache.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kMethodNames[kMethodCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead"
};
static_assert(sizeof(kMethodNames) / sizeof(kMethodNames[0]) == kMethodCount, "one name per life-cycle slot");

namespace
{
// The remote-procedure names the caches found (caches may be built on the loading thread).
std::mutex s_RemoteProcedureMutex;
std::set<std::string, std::less<>> s_RemoteProcedures;

void RecordRemoteProcedure(const char* name)
{
    std::lock_guard<std::mutex> lock(s_RemoteProcedureMutex);
    if (s_RemoteProcedures.find(std::string_view(name)) == s_RemoteProcedures.end())
        s_RemoteProcedures.emplace(name);
}

// Script errors go to the console against the script asset; the next assembly reload removes them.
void ScriptError(const std::string& message, Object* errorContext)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kScriptCompileError | kLog,
                      errorContext ? errorContext->GetInstanceID() : 0, manager ? manager->GetInstanceID() : 0);
}

char* CopyName(const char* name)
{
    size_t length = std::strlen(name) + 1;
    char* copy = (char*)NERIN_MALLOC(kMemScriptManager, length);
    std::memcpy(copy, name, length);
    return copy;
}

int ParameterCount(ScriptingMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature ? (int)mono_signature_get_param_count(signature) : 0;
}

std::vector<MonoClass*> ParameterClasses(ScriptingMethodPtr method)
{
    std::vector<MonoClass*> result;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    void* iterator = nullptr;
    while (MonoType* type = signature ? mono_signature_get_params(signature, &iterator) : nullptr)
        result.push_back(mono_class_from_mono_type(type));
    return result;
}

bool CheckMethodParameters(ScriptingMethodPtr method, MonoClass** expected, int count, Object* errorContext)
{
    const char* name = scripting_method_get_name(method);
    std::vector<MonoClass*> parameters = ParameterClasses(method);
    if ((int)parameters.size() != count)
    {
        ScriptError(std::string("Script error: ") + name + ".\n" + "The function must have exactly " + std::to_string(count)
                        + " parameters.\n" + "The function will be ignored.",
                    errorContext);
        return false;
    }
    MonoClass* systemObject = GetScriptingManager().GetCommonClasses().systemObject;
    for (int i = 0; i < count; i++)
    {
        MonoClass* declared = parameters[i];
        bool accepted = declared == systemObject
            || (expected[i] != nullptr && mono_class_is_subclass_of(expected[i], declared, true));
        if (accepted)
            continue;
        std::string message = std::string("Script error: ") + name + ".\n" + "The function parameters have to be of type: ";
        for (int j = 0; j < count; j++)
        {
            if (j)
                message += " and ";
            message += expected[j] ? mono_class_get_name(expected[j]) : "";
        }
        message += ".\n";
        message += "The function will be ignored.";
        ScriptError(message, errorContext);
        return false;
    }
    return true;
}

bool IsCoroutine(ScriptingMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* returnType = signature ? mono_signature_get_return_type(signature) : nullptr;
    if (returnType == nullptr || mono_type_get_type(returnType) == MONO_TYPE_VOID)
        return false;
    return mono_class_from_mono_type(returnType) == GetScriptingManager().GetCommonClasses().iEnumerator;
}

// Whether a message's single parameter may be of class `parameterClass`.
bool MessageParameterAccepted(const MessageIdentifier& message, MonoClass* parameterClass, std::string& typeName)
{
    CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    int parameterClassID = message.parameterClassId;
    typeName = message.scriptParamName ? message.scriptParamName : "";
    if (message.scriptParamName != nullptr
        && parameterClass == GetScriptingManager().GetScriptingTypeRegistry().GetType(kEngineNameSpace, message.scriptParamName))
        return true;

    if (parameterClassID != -1)
    {
        if (parameterClass == common.systemObject)
            return true;
        if (parameterClassID == kMessageParamCollision2D)
        {
            if (parameterClass == common.collision2D && parameterClass != nullptr)
                return true;
            typeName = "Collision2D";
        }
        else if (parameterClassID == kMessageParamCollision)
        {
            if (parameterClass == common.collision && parameterClass != nullptr)
                return true;
            typeName = "Collision";
        }
        else if (parameterClassID < kMaxClassID)
        {
            int classID = GetScriptingManager().ClassIDForScriptingClass(parameterClass);
            if (classID != -1 && Object::IsDerivedFromClassID(parameterClassID, classID))
                return true;
            typeName = Object::ClassIDToString(parameterClassID);
        }
    }

    int elementType = mono_type_get_type(mono_class_get_type(parameterClass));
    if (parameterClassID == kMessageParamScriptObject)
        return true;
    if (elementType == MONO_TYPE_BOOLEAN && parameterClassID == kMessageParamBool)
        return true;
    if (elementType == MONO_TYPE_I4 && parameterClassID == kMessageParamInt)
        return true;
    if (elementType == MONO_TYPE_R4 && parameterClassID == kMessageParamFloat)
        return true;
    return false;
}

void FillLifeCycleSlot(MonoScriptCache& cache, int slot, Object* errorContext)
{
    ScriptingMethodPtr method = FindMethod(cache, kMethodNames[slot]);
    if (method == nullptr)
        return;
    CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ScriptingTypeRegistry& types = GetScriptingManager().GetScriptingTypeRegistry();
    switch (slot)
    {
        case kRenderImageFilter:
        {
            MonoClass* expected[] = { common.renderTexture, common.renderTexture };
            if (CheckMethodParameters(method, expected, 2, errorContext))
                cache.methods[slot] = method;
            return;
        }
        case kSerializeNetView:
        {
            MonoClass* expected[] = { common.bitStream, common.networkMessageInfo };
            int count = ParameterCount(method) == 1 ? 1 : 2;
            if (CheckMethodParameters(method, expected, count, errorContext))
                cache.methods[slot] = method;
            return;
        }
        case kNetworkInstantiate:
        {
            MonoClass* expected[] = { common.networkMessageInfo };
            if (CheckMethodParameters(method, expected, 1, errorContext))
                cache.methods[slot] = method;
            return;
        }
        case kAudioFilterRead:
        {
            MonoClass* expected[] = { common.floatSingleArray, types.GetType("System", "Int32") };
            if (CheckMethodParameters(method, expected, 2, errorContext))
                cache.methods[slot] = method;
            return;
        }
        default: break;
    }

    const char* name = kMethodNames[slot];
    if (ParameterCount(method) != 0)
    {
        ScriptError(std::string("Script error: ") + name + "() can not take parameters.", errorContext);
        return;
    }
    if (IsCoroutine(method))
    {
        if (slot == kStart || slot == kMain)
            return;
        if (slot != kCoroutineStart && slot != kCoroutineMain)
        {
            ScriptError(std::string("Script error: ") + name + "() can not be a coroutine.", errorContext);
            return;
        }
    }
    cache.methods[slot] = method;
}

void FillMessageSlots(MonoScriptCache& cache, Object* errorContext)
{
    if (!Nerin::HasMessageHandler())
        return;
    MessageHandler& handler = Nerin::GetMessageHandler();
    for (int messageID = 0; messageID < handler.GetMessageCount(); messageID++)
    {
        MessageIdentifier message = handler.MessageIDToMessageIdentifier(messageID);
        if (!(message.options & MessageIdentifier::kSendToScripts))
            continue;
        ScriptingMethodPtr method = FindMethod(cache, message.messageName);
        if (method == nullptr)
            continue;
        std::string prefix = std::string("Script error: ") + message.messageName + "\n";
        const char* suffix = "The message will be ignored.";
        std::vector<MonoClass*> parameters = ParameterClasses(method);
        if (parameters.size() >= 2)
        {
            ScriptError(prefix + "The message must have 0 or 1 parameters.\n" + suffix, errorContext);
            continue;
        }
        if (parameters.size() == 1)
        {
            if (message.parameterClassId == 0)
            {
                ScriptError(prefix + "The message may not have any parameters.\n" + suffix, errorContext);
                continue;
            }
            std::string typeName;
            if (!MessageParameterAccepted(message, parameters[0], typeName))
            {
                ScriptError(prefix + "This message parameter has to be of type: " + typeName + "\n" + suffix, errorContext);
                continue;
            }
        }
        cache.methods[kMethodCount + messageID] = method;
    }
}
}

MonoScriptCache::MonoScriptCache()
    : refCount(1), klass(nullptr), methods(kMemDynamicArray), scriptType(kScriptTypeNotInitialized), className(nullptr)
{
}

MonoScriptCache::~MonoScriptCache()
{
    for (auto& entry : methodCache)
        NERIN_FREE(kMemScriptManager, (void*)entry.first);
}

void MonoScriptCache::Retain()
{
    refCount.fetch_add(1, std::memory_order_seq_cst);
}

void MonoScriptCache::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        this->~MonoScriptCache();
        NERIN_FREE(kMemScriptManager, this);
    }
}

ScriptingMethodPtr FindMethod(const MonoScriptCache& cache, const char* name)
{
    MonoScriptCache::MethodCache::const_iterator found = cache.methodCache.find(name);
    return found == cache.methodCache.end() ? nullptr : found->second;
}

bool IsScriptRemoteProcedure(const char* name)
{
    if (name == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_RemoteProcedureMutex);
    return s_RemoteProcedures.find(std::string_view(name)) != s_RemoteProcedures.end();
}

MonoScriptCache* CreateMonoScriptCache(ScriptingClassPtr klass, bool, Object* errorContext)
{
    MonoScriptCache* cache = NERIN_NEW(MonoScriptCache, kMemScriptManager)();
    cache->klass = klass;
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeClassNotFound;
        return cache;
    }
    cache->className = mono_class_get_name(klass);
    if (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT)
    {
        cache->scriptType = kScriptTypeClassIsAbstract;
        return cache;
    }
    // Generic definitions and their instances carry the arity after a backquote in their name.
    if (std::strchr(cache->className, '`') != nullptr)
    {
        cache->scriptType = kScriptTypeClassIsGeneric;
        return cache;
    }

    // The records taken from the registries stay valid only while nobody invalidates them: the whole
    // build (possibly on the loading thread) holds the registries' lock.
    Mutex::AutoLock lock(ScriptingRegistryLock());
    ScriptingManager& manager = GetScriptingManager();
    CommonScriptingClasses& common = manager.GetCommonClasses();
    if (common.riduRerereviz && mono_class_is_subclass_of(klass, common.riduRerereviz, false))
        cache->scriptType = kScriptTypeRiduRererevizDerived;
    else if (common.scriptableObject && mono_class_is_subclass_of(klass, common.scriptableObject, false))
        cache->scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->scriptType = kScriptTypeNothingDerived;
        return cache;
    }

    ScriptingMethodRegistry::VectorOfMethods methods;
    manager.GetScriptingMethodRegistry().AllMethodsIn(klass, methods, kScriptingMethodInstanceOnly);
    for (ScriptingMethodPtr method : methods)
    {
        const char* name = scripting_method_get_name(method);
        if (cache->methodCache.find(name) == cache->methodCache.end())
            cache->methodCache.insert(std::make_pair(CopyName(name), method));
    }

    int messageCount = Nerin::HasMessageHandler() ? Nerin::GetMessageHandler().GetMessageCount() : 0;
    cache->methods.resize_initialized(kMethodCount + messageCount, nullptr);
    for (int slot = 0; slot < kMethodCount; slot++)
        FillLifeCycleSlot(*cache, slot, errorContext);
    FillMessageSlots(*cache, errorContext);

    if (common.rpc != nullptr)
        for (auto& entry : cache->methodCache)
            if (scripting_method_has_attribute(entry.second, common.rpc))
                RecordRemoteProcedure(entry.first);
    return cache;
}
