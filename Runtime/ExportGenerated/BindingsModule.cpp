#include "Runtime/ExportGenerated/BindingsModule.h"

#include "Runtime/ExportGenerated/GameCenterScripting.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Runtime/GameCenter/IGameCenterScripting.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
const EngineEventBinding kBindingsEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIGameCenterScripting(&GetGameCenterMonoScripting()); }},
};
} // namespace

const EngineModule kBindingsModule = {
    .name = "Bindings",
    .registerInternalCalls = &RegisterAllInternalCalls,
    .events = kBindingsEvents,
};
