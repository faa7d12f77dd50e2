#pragma once
// Managed classes by namespace and name, cached. Lookups (including misses) are answered from the cache
// until InvalidateCache, which every assembly reload calls. Shares ScriptingRegistryLock with the method
// registry.

#include <map>
#include <string>
#include <utility>

#include "Runtime/Scripting/ScriptingTypes.h"

// The runtime side of the type registry; MonoManager implements it.
class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    // The runtime's type handle of that class, or null.
    virtual BackendNativeType NativeTypeFor(const char* nameSpace, const char* name) = 0;
    virtual ScriptingTypePtr Provide(BackendNativeType nativeType) = 0;
    virtual void Release(ScriptingTypePtr klass) = 0;
};

class ScriptingTypeRegistry
{
public:
    // Borrows the provider.
    explicit ScriptingTypeRegistry(IScriptingTypeProvider* provider);

    ScriptingTypePtr GetType(const char* nameSpace, const char* name);
    // The provider's class for a runtime class handle, cached by handle.
    ScriptingTypePtr GetType(BackendNativeType nativeType);
    // The class described by a managed System.Type object; null for null.
    ScriptingTypePtr GetType(ScriptingSystemTypeObjectPtr systemType);

    void InvalidateCache();

private:
    std::map<std::pair<std::string, std::string>, ScriptingTypePtr> m_TypesByName;
    std::map<BackendNativeType, ScriptingTypePtr> m_TypesByNativeType;
    IScriptingTypeProvider* m_Provider;
};
