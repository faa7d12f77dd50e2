#include "Runtime/Scripting/ScriptingTypeRegistry.h"

#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Threads/Mutex.h"

ScriptingTypeRegistry::ScriptingTypeRegistry(IScriptingTypeProvider* provider) : m_Provider(provider)
{
}

ScriptingTypePtr ScriptingTypeRegistry::GetType(const char* nameSpace, const char* name)
{
    Mutex::AutoLock lock(ScriptingRegistryLock());
    std::pair<std::string, std::string> key(nameSpace ? nameSpace : "", name ? name : "");
    auto found = m_TypesByName.find(key);
    if (found != m_TypesByName.end())
        return found->second;
    BackendNativeType nativeType = m_Provider->NativeTypeFor(key.first.c_str(), key.second.c_str());
    ScriptingTypePtr klass = nativeType ? m_Provider->Provide(nativeType) : nullptr;
    m_TypesByName[key] = klass;
    return klass;
}

ScriptingTypePtr ScriptingTypeRegistry::GetType(BackendNativeType nativeType)
{
    if (nativeType == nullptr)
        return nullptr;
    Mutex::AutoLock lock(ScriptingRegistryLock());
    auto found = m_TypesByNativeType.find(nativeType);
    if (found != m_TypesByNativeType.end())
        return found->second;
    ScriptingTypePtr klass = m_Provider->Provide(nativeType);
    m_TypesByNativeType[nativeType] = klass;
    return klass;
}

void ScriptingTypeRegistry::InvalidateCache()
{
    Mutex::AutoLock lock(ScriptingRegistryLock());
    m_TypesByName.clear();
    m_TypesByNativeType.clear();
}
