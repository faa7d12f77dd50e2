#include "Runtime/GameCenter/GameCenterModule.h"

#include "Runtime/GameCenter/GameCenter.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
const PlayerLoopStepBinding kGameCenterLoopSteps[] = {
    {PlayerLoopAction::GameCenterCallbacks, &GameCenter::ExecuteGameCenterCallbacks},
};

const EngineEventBinding kGameCenterEvents[] = {
    {EngineEvent::CleanupMono, [](const EngineEventArgs&) { GameCenter::CleanupGameCenter(); }},
};
} // namespace

const EngineModule kGameCenterModule = {
    .name = "GameCenter",
    .loopSteps = kGameCenterLoopSteps,
    .events = kGameCenterEvents,
};
