#include "Runtime/GfxDevice/threaded/GfxDeviceClientModule.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
const EngineEventBinding kGfxDeviceClientEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { RegisterClientGfxDeviceFactory(&CreateClientGfxDevice); }},
};
} // namespace

const EngineModule kGfxDeviceClientModule = {
    .name = "GfxDeviceClient",
    .events = kGfxDeviceClientEvents,
};
