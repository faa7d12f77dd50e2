#pragma once
// The runtime-independent half of the script runtime manager (manager-context slot 5): the method and
// type registries, the common managed classes, the registry of script assets and the tables between
// engine class IDs and managed classes. MonoManager derives from it and adds the runtime half.
// Main thread only, except for the registries (see ScriptingMethodRegistry.h).

#include <memory>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class IScriptingMethodFactory;
class IScriptingTypeProvider;

class ScriptingManager : public GlobalGameManager
{
public:
    // Takes ownership of the factory; enters the manager in context slot 5.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode, IScriptingTypeProvider* typeProvider,
                     IScriptingMethodFactory* methodFactory);
    ~ScriptingManager() override;

    // Fills the class-ID table (nearest engine base with a managed class in NerinEngine) and the exact
    // managed-class map.
    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const std::string& token) { return false; }

    ScriptingClassPtr ClassIDToScriptingClass(int classID) const;
    // Only managed classes named like an engine class have an ID; -1 otherwise.
    int ClassIDForScriptingClass(ScriptingClassPtr klass) const;
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    ScriptingMethodRegistry& GetScriptingMethodRegistry() { return *m_ScriptingMethodRegistry; }
    ScriptingTypeRegistry& GetScriptingTypeRegistry() { return *m_ScriptingTypeRegistry; }
    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }
    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }

protected:
    MonoScriptManager m_MonoScriptManager;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<ScriptingClassPtr> m_ScriptingClassesByClassID;
    std::vector<std::pair<ScriptingClassPtr, int>> m_ClassIDsByScriptingClass;
    std::unique_ptr<ScriptingMethodRegistry> m_ScriptingMethodRegistry;
    std::unique_ptr<ScriptingTypeRegistry> m_ScriptingTypeRegistry;
    std::unique_ptr<IScriptingMethodFactory> m_ScriptingMethodFactory;
};

// The manager in context slot 5 (the same object as GetMonoManager); null before it exists.
ScriptingManager* GetScriptingManagerPtr();
ScriptingManager& GetScriptingManager();

// The first element of the class-ID-to-class table; null when the tables are cleared.
extern ScriptingClassPtr* gClassIDToClass;
