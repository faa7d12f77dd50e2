#pragma once
// Managed methods as the engine sees them. Engine code asks the method registry for a ScriptingMethod
// record (by class and name, or by runtime method) instead of holding raw runtime handles; records are
// made by the method factory, cached, and freed only by InvalidateCache (every assembly reload), after
// which holders look them up again.
//
// The method and type registries share one lock (ScriptingRegistryLock): a script asset may build its
// method cache on the loading thread while the main thread looks methods up.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

class Mutex;

// One managed method: the runtime handle and whether its signature has an implicit target object.
struct ScriptingMethod
{
    BackendNativeMethod monoMethod = nullptr;
    bool isInstance = false;
};

// Search options, combined as bits.
enum ScriptingMethodSearchOptions
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoArguments = 4,
    kScriptingMethodDontSearchBaseClasses = 8
};

// True when a method with that instance flag and parameter count passes bits 1, 2 and 4 of the options.
bool MethodDescriptionMatchesSearchFilter(int searchOptions, bool isInstance, int argumentCount);

// Makes and frees method records; the runtime's implementation is ScriptingMethodFactory_Mono.
class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() {}
    // The first method the class itself declares with that exact name passing the options; null when none.
    virtual ScriptingMethod* Produce(ScriptingTypePtr klass, const char* name, int searchOptions) = 0;
    virtual ScriptingMethod* Produce(BackendNativeMethod nativeMethod) = 0;
    virtual void Release(ScriptingMethod* method) = 0;
};

// The process-wide lock of the method and type registries (recursive).
Mutex& ScriptingRegistryLock();

class ScriptingMethodRegistry
{
public:
    typedef std::vector<ScriptingMethod*> VectorOfMethods;
    typedef std::map<std::string, VectorOfMethods> MethodsByName;

    // Borrows both; they must outlive the registry.
    ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* typeRegistry);
    ~ScriptingMethodRegistry();

    // Searches the class, then (unless option 8) its bases; hits and misses are cached under the asking
    // class and under every class the search passed.
    ScriptingMethod* GetMethod(ScriptingTypePtr klass, const char* name, int searchOptions = kScriptingMethodAny);
    ScriptingMethod* GetMethod(const char* nameSpace, const char* className, const char* methodName,
                               int searchOptions = kScriptingMethodAny);
    // The one record of that runtime method, made on first use.
    ScriptingMethod* GetMethod(BackendNativeMethod nativeMethod);

    // Appends the methods the class declares that pass the options, then those of each base class
    // (unless option 8), in declaration order.
    void AllMethodsIn(ScriptingTypePtr klass, VectorOfMethods& result, int searchOptions = kScriptingMethodAny);

    // Frees every record (each once) and empties both caches.
    void InvalidateCache();

    // The cached name map of the class, or null. Valid until the next lookup or invalidation.
    MethodsByName* FindMethodsByNameFor(ScriptingTypePtr klass);

    ScriptingTypeRegistry& GetTypeRegistry() { return *m_TypeRegistry; }

private:
    ScriptingMethod* GetMethodNoLock(ScriptingTypePtr klass, const char* name, int searchOptions);

    std::map<ScriptingTypePtr, MethodsByName> m_MethodsByClass;
    std::map<BackendNativeMethod, ScriptingMethod*> m_MethodsByNativeMethod;
    IScriptingMethodFactory* m_Factory;
    ScriptingTypeRegistry* m_TypeRegistry;
};
