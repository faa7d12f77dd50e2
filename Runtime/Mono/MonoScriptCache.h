#pragma once
// The method table of one script class, built once per class and shared (reference-counted) by the
// script asset and every behaviour of that script: the script kind, a map from method name to method
// (most derived first) and a slot array that behaviour code indexes directly: 20 life-cycle slots, then
// one slot per engine message. Building it validates the methods; rejected ones are reported once against
// the script asset and left out. Immutable once built; Retain/Release are atomic.

#include <atomic>
#include <cstring>
#include <map>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

enum MonoScriptType
{
    kScriptTypeRiduRererevizDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNothingDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsGeneric = -6
};

enum MonoScriptMethodSlot
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,
    kMain,
    kRenderObject,
    kAddToManager,
    kRemoveFromManager,
    kRemoveFromManagerInternal,
    kCoroutineStart,
    kCoroutineMain,
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kOnDestroy,
    kAudioFilterRead,
    kMethodCount
};

extern const char* const kMethodNames[kMethodCount];

struct MonoScriptCache
{
    struct CStringLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    typedef std::map<const char*, ScriptingMethodPtr, CStringLess> MethodCache;

    std::atomic<int> refCount;
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods;
    MethodCache methodCache;
    int scriptType;
    const char* className;
    // Direct native entry points of the Update, LateUpdate and FixedUpdate slots, made on first use on
    // the main thread (null until then).
    void* updateThunks[3] = {};

    MonoScriptCache();
    void Retain();
    // Frees the cache when the count reaches 0.
    void Release();

private:
    ~MonoScriptCache();
};

// A new cache with count 1. The error object (the script asset, or null) names the errors' instance ID.
MonoScriptCache* CreateMonoScriptCache(ScriptingClassPtr klass, bool isEditorScript, Object* errorContext);
ScriptingMethodPtr FindMethod(const MonoScriptCache& cache, const char* name);

// Whether a cache built so far found a method of that name with the RPC attribute: the names of the
// scripts' remote procedures, which the network manager runs on a call's view. Names stay for the
// process. Any thread.
bool IsScriptRemoteProcedure(const char* name);
