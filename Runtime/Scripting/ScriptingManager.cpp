#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"

ScriptingClassPtr* gClassIDToClass = nullptr;

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode, IScriptingTypeProvider* typeProvider,
                                   IScriptingMethodFactory* methodFactory)
    : GlobalGameManager(label, mode), m_ScriptingMethodFactory(methodFactory)
{
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    m_ScriptingTypeRegistry.reset(NERIN_NEW(ScriptingTypeRegistry, kMemManager)(typeProvider));
    m_ScriptingMethodRegistry.reset(
        NERIN_NEW(ScriptingMethodRegistry, kMemManager)(m_ScriptingMethodFactory.get(), m_ScriptingTypeRegistry.get()));
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // The registries were made under the manager label: free them through it, the method registry first
    // (it releases its records through the factory).
    ScriptingMethodRegistry* methods = m_ScriptingMethodRegistry.release();
    NERIN_DELETE(methods, kMemManager);
    ScriptingTypeRegistry* types = m_ScriptingTypeRegistry.release();
    NERIN_DELETE(types, kMemManager);
    IScriptingMethodFactory* factory = m_ScriptingMethodFactory.release();
    NERIN_DELETE(factory, kMemManager);
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) == this)
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID(Object), classIDs, false);
    int count = 1;
    for (int id : classIDs)
        count = std::max(count, id + 1);

    m_ScriptingClassesByClassID.assign(count, nullptr);
    gClassIDToClass = m_ScriptingClassesByClassID.data();
    m_ClassIDsByScriptingClass.clear();

    ScriptingTypeRegistry& types = GetScriptingTypeRegistry();
    ScriptingClassPtr engineObject = types.GetType(kEngineNameSpace, "Object");
    if (engineObject == nullptr)
        return;

    auto managedClassFor = [&](int classID) -> ScriptingClassPtr {
        if (Object::ClassIDToRTTI(classID) == nullptr)
            return nullptr;
        ScriptingClassPtr klass = types.GetType(kEngineNameSpace, Object::ClassIDToString(classID).c_str());
        return klass && scripting_class_is_subclass_of(klass, engineObject) ? klass : nullptr;
    };

    for (int classID : classIDs)
    {
        for (int current = classID; current != -1; current = Object::GetSuperClassID(current))
        {
            if (ScriptingClassPtr klass = managedClassFor(current))
            {
                m_ScriptingClassesByClassID[classID] = klass;
                break;
            }
            if (current == ClassID(Object))
                break;
        }
        if (ScriptingClassPtr exact = managedClassFor(classID))
            m_ClassIDsByScriptingClass.emplace_back(exact, classID);
    }
    std::sort(m_ClassIDsByScriptingClass.begin(), m_ClassIDsByScriptingClass.end());
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || classID >= (int)m_ScriptingClassesByClassID.size())
        return nullptr;
    return m_ScriptingClassesByClassID[classID];
}

int ScriptingManager::ClassIDForScriptingClass(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_ClassIDsByScriptingClass.begin(), m_ClassIDsByScriptingClass.end(),
                                  std::make_pair(klass, -1));
    return found != m_ClassIDsByScriptingClass.end() && found->first == klass ? found->second : -1;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass ? scripting_object_new(klass) : nullptr;
}

ScriptingManager* GetScriptingManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

ScriptingManager& GetScriptingManager()
{
    return *GetScriptingManagerPtr();
}
