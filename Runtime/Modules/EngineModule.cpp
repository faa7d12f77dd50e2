#include "Runtime/Modules/EngineModule.h"

#include <algorithm>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char* const kEventNames[] = {
#define NERIN_ENGINE_EVENT_NAME(name) #name,
        NERIN_ENGINE_EVENTS(NERIN_ENGINE_EVENT_NAME, NERIN_ENGINE_EVENT_NAME)
#undef NERIN_ENGINE_EVENT_NAME
    };
    static_assert(sizeof(kEventNames) / sizeof(kEventNames[0]) == size_t(EngineEvent::Count), "one name per event");

    const bool kIsTeardown[] = {
#define NERIN_ENGINE_EVENT_FORWARD(name) false,
#define NERIN_ENGINE_EVENT_REVERSE(name) true,
        NERIN_ENGINE_EVENTS(NERIN_ENGINE_EVENT_FORWARD, NERIN_ENGINE_EVENT_REVERSE)
#undef NERIN_ENGINE_EVENT_FORWARD
#undef NERIN_ENGINE_EVENT_REVERSE
    };
    static_assert(sizeof(kIsTeardown) / sizeof(kIsTeardown[0]) == size_t(EngineEvent::Count), "one order per event");

    const char* const kActionNames[] = {
#define NERIN_PLAYER_LOOP_ACTION_NAME(name) #name,
        NERIN_PLAYER_LOOP_ACTIONS(NERIN_PLAYER_LOOP_ACTION_NAME)
#undef NERIN_PLAYER_LOOP_ACTION_NAME
    };
    static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == size_t(PlayerLoopAction::Count), "one name per step");

    // The table as installed, and per event the handlers in dispatch order (built once per table, so that
    // sending an event walks only its own handlers).
    std::vector<const EngineModule*> s_Modules;
    std::vector<EngineEventHandler> s_Handlers[size_t(EngineEvent::Count)];
    PlayerLoopStepFunction s_LoopSteps[size_t(PlayerLoopAction::Count)];
    unsigned s_TableVersion = 0;

    // Rebuilds the per-event handler lists and the loop-step table from s_Modules.
    void RebuildDispatch()
    {
        for (std::vector<EngineEventHandler>& handlers : s_Handlers)
            handlers.clear();
        for (PlayerLoopStepFunction& step : s_LoopSteps)
            step = nullptr;
        const EngineModule* stepOwners[size_t(PlayerLoopAction::Count)] = {};

        for (const EngineModule* module : s_Modules)
        {
            for (const EngineEventBinding& binding : module->events)
            {
                if (size_t(binding.event) < size_t(EngineEvent::Count) && binding.handler != nullptr)
                    s_Handlers[size_t(binding.event)].push_back(binding.handler);
            }
            for (const PlayerLoopStepBinding& binding : module->loopSteps)
            {
                size_t index = size_t(binding.action);
                if (index >= size_t(PlayerLoopAction::Count) || binding.function == nullptr)
                    continue;
                if (stepOwners[index] != nullptr)
                {
                    ErrorString(Format("Engine module '%s' fills the player-loop step %s, which module '%s' already fills; the step stays with '%s'.",
                                       module->name, kActionNames[index], stepOwners[index]->name, stepOwners[index]->name));
                    continue;
                }
                stepOwners[index] = module;
                s_LoopSteps[index] = binding.function;
            }
        }
        for (size_t event = 0; event < size_t(EngineEvent::Count); ++event)
            if (kIsTeardown[event])
                std::reverse(s_Handlers[event].begin(), s_Handlers[event].end());
        ++s_TableVersion;
    }
}

const char* GetEngineEventName(EngineEvent event)
{
    return size_t(event) < size_t(EngineEvent::Count) ? kEventNames[size_t(event)] : "";
}

const char* GetPlayerLoopActionName(PlayerLoopAction action)
{
    return size_t(action) < size_t(PlayerLoopAction::Count) ? kActionNames[size_t(action)] : "";
}

void SetEngineModules(std::span<const EngineModule* const> modules)
{
    s_Modules.assign(modules.begin(), modules.end());
    RebuildDispatch();
    SendEngineEvent(EngineEvent::InstallServices);
}

void AddEngineModule(const EngineModule* module)
{
    s_Modules.push_back(module);
    RebuildDispatch();
    for (const EngineEventBinding& binding : module->events)
        if (binding.event == EngineEvent::InstallServices && binding.handler != nullptr)
            binding.handler(EngineEventArgs());
}

std::span<const EngineModule* const> GetEngineModules()
{
    return std::span<const EngineModule* const>(s_Modules.data(), s_Modules.size());
}

unsigned GetEngineModuleTableVersion()
{
    return s_TableVersion;
}

void SendEngineEvent(EngineEvent event, const EngineEventArgs& args)
{
    if (size_t(event) >= size_t(EngineEvent::Count))
        return;
    // Handlers may not change the table, so the list stays valid while it is walked.
    for (EngineEventHandler handler : s_Handlers[size_t(event)])
        handler(args);
}

bool HasEngineEventHandler(EngineEvent event)
{
    return size_t(event) < size_t(EngineEvent::Count) && !s_Handlers[size_t(event)].empty();
}

PlayerLoopStepFunction GetModuleLoopStep(PlayerLoopAction action)
{
    return size_t(action) < size_t(PlayerLoopAction::Count) ? s_LoopSteps[size_t(action)] : nullptr;
}

// A program whose build writes no table of its own links this empty one.
__attribute__((weak)) std::span<const EngineModule* const> GetProgramEngineModules()
{
    return {};
}

// By index: a module whose registration registers another (RegisterModuleInfo) lengthens the table, and
// the newcomer is walked too.
void AddAllModuleClasses()
{
    for (size_t i = 0; i < s_Modules.size(); ++i)
        if (s_Modules[i]->addClasses)
            s_Modules[i]->addClasses();
}

void RegisterAllModuleInternalCalls()
{
    for (size_t i = 0; i < s_Modules.size(); ++i)
        if (s_Modules[i]->registerInternalCalls)
            s_Modules[i]->registerInternalCalls();
}
