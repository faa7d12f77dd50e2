#pragma once
// The registry of script assets: one ordered set of references (by instance ID), serialized as the
// scripting manager's "m_Scripts" and extended by scripts created at run time. Searches resolve each
// reference (from memory or through the persistent manager) and erase those that no longer resolve.
// Main thread only.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScript;

class MonoScriptManager
{
public:
    typedef std::set<PPtr<MonoScript>, std::less<PPtr<MonoScript>>, stl_allocator<PPtr<MonoScript>, kMemScriptManagerId>>
        AllScripts;

    // A null script registers instance ID 0; a reference already held is not added twice.
    void RegisterRuntimeScript(MonoScript* script);
    std::vector<MonoScript*> GetAllRuntimeScripts();
    MonoScript* FindRuntimeScript(ScriptingClassPtr klass);
    // Exact, case-sensitive comparisons.
    MonoScript* FindRuntimeScript(const std::string& className);
    MonoScript* FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName);

    AllScripts& GetScripts() { return m_RuntimeScripts; }

private:
    MonoScript* FindScript(const std::function<bool(MonoScript&)>& filter);

    AllScripts m_RuntimeScripts;
};
