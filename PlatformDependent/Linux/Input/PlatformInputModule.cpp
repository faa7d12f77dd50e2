#include "PlatformDependent/Linux/Input/PlatformInputModule.h"

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
const EngineEventBinding kPlatformInputEvents[] = {
    {EngineEvent::InputInit, [](const EngineEventArgs&) { InputInit(); }},
    {EngineEvent::ResetInput, [](const EngineEventArgs&) { ResetInput(); }},
    {EngineEvent::ResetInputAfterPause, [](const EngineEventArgs&) { ResetInputAfterPause(); }},
    {EngineEvent::InputShutdown, [](const EngineEventArgs&) { InputShutdown(); }},
};
}

const EngineModule kPlatformInputModule = {
    .name = "PlatformInput",
    .events = kPlatformInputEvents,
};
