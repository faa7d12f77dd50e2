#include "Runtime/GfxDevice/opengl/GfxDeviceGLModule.h"

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { RegisterGfxDeviceGL(); }},
        {EngineEvent::SetGraphicsBatchMode, [](const EngineEventArgs& args) { SetGraphicsBatchMode(args.flag); }},
    };
}

const EngineModule kGfxDeviceGLModule = {
    .name = "GfxDeviceGL",
    .events = kEvents,
};
