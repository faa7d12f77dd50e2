#include "Runtime/Mono/MonoScriptManager.h"

#include "Runtime/Mono/MonoScript.h"

void MonoScriptManager::RegisterRuntimeScript(MonoScript* script)
{
    m_RuntimeScripts.insert(PPtr<MonoScript>(script ? script->GetInstanceID() : 0));
}

MonoScript* MonoScriptManager::FindScript(const std::function<bool(MonoScript&)>& filter)
{
    for (AllScripts::iterator it = m_RuntimeScripts.begin(); it != m_RuntimeScripts.end();)
    {
        MonoScript* script = dynamic_pptr_cast<MonoScript*>(*it);
        if (script == nullptr)
        {
            it = m_RuntimeScripts.erase(it);
            continue;
        }
        if (filter(*script))
            return script;
        ++it;
    }
    return nullptr;
}

std::vector<MonoScript*> MonoScriptManager::GetAllRuntimeScripts()
{
    std::vector<MonoScript*> result;
    FindScript([&](MonoScript& script) {
        result.push_back(&script);
        return false;
    });
    return result;
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClassPtr klass)
{
    return FindScript([&](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    return FindScript([&](MonoScript& script) { return className == script.GetScriptClassName().c_str(); });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                                 const std::string& assemblyName)
{
    return FindScript([&](MonoScript& script) {
        return className == script.GetScriptClassName().c_str() && nameSpace == script.GetNameSpace().c_str()
            && assemblyName == script.GetAssemblyName().c_str();
    });
}
