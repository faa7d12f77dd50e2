#include "Runtime/Scripting/ScriptingMethodRegistry.h"

#include <set>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Threads/Mutex.h"

const char* const kEngineNameSpace = "NerinEngine";
const char* const kEditorNameSpace = "NerinEditor";
const char* const kEditorInternalNameSpace = "NerinEditorInternal";

Mutex& ScriptingRegistryLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

bool MethodDescriptionMatchesSearchFilter(int searchOptions, bool isInstance, int argumentCount)
{
    if ((searchOptions & kScriptingMethodInstanceOnly) && !isInstance)
        return false;
    if ((searchOptions & kScriptingMethodStaticOnly) && isInstance)
        return false;
    if ((searchOptions & kScriptingMethodNoArguments) && argumentCount != 0)
        return false;
    return true;
}

ScriptingMethodRegistry::ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* typeRegistry)
    : m_Factory(factory), m_TypeRegistry(typeRegistry)
{
}

ScriptingMethodRegistry::~ScriptingMethodRegistry()
{
    InvalidateCache();
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(ScriptingTypePtr klass, const char* name, int searchOptions)
{
    Mutex::AutoLock lock(ScriptingRegistryLock());
    return GetMethodNoLock(klass, name, searchOptions);
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodNoLock(ScriptingTypePtr klass, const char* name, int searchOptions)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;

    MethodsByName& byName = m_MethodsByClass[klass];
    MethodsByName::iterator found = byName.find(name);
    if (found != byName.end())
    {
        for (ScriptingMethod* method : found->second)
        {
            // A null record is a cached absence.
            if (method == nullptr)
                return nullptr;
            int argumentCount = scripting_method_get_argument_count(method, *m_TypeRegistry);
            if (MethodDescriptionMatchesSearchFilter(searchOptions, method->isInstance, argumentCount))
                return method;
        }
    }

    ScriptingMethod* result = m_Factory->Produce(klass, name, searchOptions);
    if (result != nullptr)
    {
        // The factory makes a new record per call; keep one record per runtime method.
        std::map<BackendNativeMethod, ScriptingMethod*>::iterator known = m_MethodsByNativeMethod.find(result->monoMethod);
        if (known != m_MethodsByNativeMethod.end())
        {
            m_Factory->Release(result);
            result = known->second;
        }
        else
            m_MethodsByNativeMethod[result->monoMethod] = result;
    }

    if (result == nullptr && !(searchOptions & kScriptingMethodDontSearchBaseClasses))
    {
        ScriptingTypePtr parent = scripting_class_get_parent(klass, *m_TypeRegistry);
        if (parent != nullptr)
            result = GetMethodNoLock(parent, name, searchOptions);
    }

    // The recursion may have added entries: look the class's list up again.
    MethodsByName& byNameAfter = m_MethodsByClass[klass];
    if (byNameAfter.find(name) == byNameAfter.end())
        byNameAfter[name].push_back(result);
    return result;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(const char* nameSpace, const char* className, const char* methodName,
                                                    int searchOptions)
{
    ScriptingTypePtr klass = m_TypeRegistry->GetType(nameSpace, className);
    if (klass == nullptr)
        return nullptr;
    return GetMethod(klass, methodName, searchOptions);
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(BackendNativeMethod nativeMethod)
{
    if (nativeMethod == nullptr)
        return nullptr;
    Mutex::AutoLock lock(ScriptingRegistryLock());
    std::map<BackendNativeMethod, ScriptingMethod*>::iterator found = m_MethodsByNativeMethod.find(nativeMethod);
    if (found != m_MethodsByNativeMethod.end())
        return found->second;
    ScriptingMethod* method = m_Factory->Produce(nativeMethod);
    m_MethodsByNativeMethod[nativeMethod] = method;
    return method;
}

void ScriptingMethodRegistry::AllMethodsIn(ScriptingTypePtr klass, VectorOfMethods& result, int searchOptions)
{
    Mutex::AutoLock lock(ScriptingRegistryLock());
    for (ScriptingTypePtr current = klass; current != nullptr;)
    {
        VectorOfMethods declared;
        scripting_class_get_methods(current, *this, declared);
        for (ScriptingMethod* method : declared)
        {
            int argumentCount = scripting_method_get_argument_count(method, *m_TypeRegistry);
            if (MethodDescriptionMatchesSearchFilter(searchOptions, method->isInstance, argumentCount))
                result.push_back(method);
        }
        if (searchOptions & kScriptingMethodDontSearchBaseClasses)
            break;
        current = scripting_class_get_parent(current, *m_TypeRegistry);
    }
}

void ScriptingMethodRegistry::InvalidateCache()
{
    Mutex::AutoLock lock(ScriptingRegistryLock());
    std::set<ScriptingMethod*> records;
    for (auto& byClass : m_MethodsByClass)
        for (auto& byName : byClass.second)
            for (ScriptingMethod* method : byName.second)
                if (method != nullptr)
                    records.insert(method);
    for (auto& byNative : m_MethodsByNativeMethod)
        records.insert(byNative.second);
    for (ScriptingMethod* method : records)
        m_Factory->Release(method);
    m_MethodsByClass.clear();
    m_MethodsByNativeMethod.clear();
}

ScriptingMethodRegistry::MethodsByName* ScriptingMethodRegistry::FindMethodsByNameFor(ScriptingTypePtr klass)
{
    Mutex::AutoLock lock(ScriptingRegistryLock());
    std::map<ScriptingTypePtr, MethodsByName>::iterator found = m_MethodsByClass.find(klass);
    return found == m_MethodsByClass.end() ? nullptr : &found->second;
}
