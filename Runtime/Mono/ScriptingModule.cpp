#include "Runtime/Mono/ScriptingModule.h"

#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Mono/AudioScriptCallbacks.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
    class ScriptingRuntime : public IScriptingRuntime
    {
    public:
        void AttachCurrentThread() override
        {
            // The player runs every script in the root domain.
            if (MonoDomain* domain = GetScriptingRootDomain())
                AttachMonoThread(domain);
        }
        void DetachCurrentThread() override
        {
            if (GetScriptingRootDomain() != nullptr)
                DetachMonoThread(nullptr);
        }
        void CollectGarbage() override
        {
            if (GetScriptingRootDomain() != nullptr)
                scripting_gc_collect(scripting_gc_maxgeneration());
        }
        bool GetScriptExecutionOrder(Object& object, int& outExecutionOrder) override
        {
            RiduRerereviz* behaviour = dynamic_cast<RiduRerereviz*>(&object);
            if (behaviour == nullptr)
                return false;
            MonoScript* script = dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(behaviour->GetScript().GetInstanceID()));
            if (script == nullptr)
                return false;
            outExecutionOrder = script->GetExecutionOrder();
            return true;
        }
        // The managed side casts the rays and sends OnMouseDown and the other mouse messages; the GUI
        // having taken the mouse this frame keeps scene objects from reacting to the same click.
        void SendMouseEvents(bool guiUsesMouse) override
        {
            ScriptingManager* scripting = GetScriptingManagerPtr();
            if (scripting == nullptr || scripting->GetCommonClasses().doSendMouseEvents == nullptr)
                return;
            ScriptingInvocation invocation(scripting->GetCommonClasses().doSendMouseEvents);
            invocation.Arguments().AddInt(guiUsesMouse ? 1 : 0);
            invocation.Arguments().AddInt(1);
            invocation.logException = true;
            invocation.Invoke();
        }
    };
    ScriptingRuntime s_ScriptingRuntime;

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices,
         [](const EngineEventArgs&) {
             SetIScriptingRuntime(&s_ScriptingRuntime);
             InstallAudioScripting();
         }},
        {EngineEvent::CleanupMono,
         [](const EngineEventArgs&) {
             CleanupAudioScripting();
             CleanupMono();
         }},
    };
}

const EngineModule kScriptingModule = {
    .name = "Scripting",
    .addClasses = &AddScriptingClassesToRegistry,
    .events = kEvents,
};
