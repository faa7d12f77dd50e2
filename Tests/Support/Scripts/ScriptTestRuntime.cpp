#include "Tests/Support/Scripts/ScriptTestRuntime.h"

#include <map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Threads/Thread.h"

namespace testscript
{
namespace
{
MonoManager* s_Manager = nullptr;
DelayedCallManager* s_Calls = nullptr;
std::string s_GameAssembly;

void NoOpBehaviourConstructor(MonoObject*) {}
void ReleaseCoroutine(MonoObject* handle) { Coroutine::ReleaseCoroutineHandle(handle); }
}

bool Start(const RuntimeDesc& desc, std::string* error)
{
    auto fail = [error](const std::string& reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    if (desc.worldPlaying)
        SetIsWorldPlaying(true);
    if (desc.clock != nullptr)
        SetDelayedCallClock(desc.clock);
    if (desc.delayedCalls)
    {
        s_Calls = NERIN_NEW(DelayedCallManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Calls);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, s_Calls);
    }

    File::SetCurrentDirectory(desc.dataFolder);
    std::vector<std::string> paths = {"/usr/lib", desc.dataFolder + "/Managed"};
    if (!InitializeMonoFromMain(paths, "/etc", 0, nullptr))
        return fail("the script runtime did not start from " + desc.dataFolder);
    mono_add_internal_call("NerinEngine.RiduRerereviz::.ctor", (const void*)&NoOpBehaviourConstructor);
    mono_add_internal_call("NerinEngine.Coroutine::ReleaseCoroutine", (const void*)&ReleaseCoroutine);
    for (const InternalCall& call : desc.internalCalls)
        mono_add_internal_call(call.name, call.function);

    s_GameAssembly = desc.gameAssembly;
    s_Manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(s_Manager);
    for (const char* name : {"NerinEngine.dll", "", s_GameAssembly.c_str()})
        s_Manager->GetAssemblyNames().push_back(NerinStr(name));
    const int failed = s_Manager->ReloadAssembly(s_Manager->GetAvailableDllAssemblyMask());
    if (failed != MonoManager::kEverythingLoaded)
        return fail("the assemblies did not all load (" + std::to_string(failed) + ")");
    return true;
}

MonoManager& Manager() { return *s_Manager; }

DelayedCallManager& Calls() { return *s_Calls; }

MonoClass* GameClass(const char* name)
{
    return s_Manager->GetMonoClassWithAssemblyName(name, "", s_GameAssembly.c_str());
}

MonoScript* Script(const char* className)
{
    static std::map<std::string, MonoScript*> s_Scripts;
    MonoScript*& script = s_Scripts[className];
    if (script == nullptr)
    {
        script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(script);
        script->Reset();
        script->Init(NerinStr(), className, "", s_GameAssembly.c_str(), false);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return script;
}

RiduRerereviz* AddScript(Nerin::GameObject& go, const char* className)
{
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    behaviour->SetScript(className != nullptr ? PPtr<MonoScript>(Script(className)) : PPtr<MonoScript>());
    Nerin::GameObject::AddComponentInternal(go, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return behaviour;
}

std::string Take(const char* traceClass)
{
    MonoMethod* take = mono_class_get_method_from_name(GameClass(traceClass), "Take", 0);
    return MonoStringToCpp((MonoString*)mono_runtime_invoke(take, nullptr, nullptr, nullptr));
}
}
