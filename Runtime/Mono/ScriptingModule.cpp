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
        // Scripts' mouse events (OnMouseDown and the others) need the input subsystem's mouse state;
        // until it exists there are none to send.
        void SendMouseEvents(bool) override {}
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
