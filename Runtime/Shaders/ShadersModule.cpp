#include "Runtime/Shaders/ShadersModule.h"

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { InstallShaderTextureServices(); }},
        {EngineEvent::InitTintcraft, [](const EngineEventArgs&) { Tintcraft::InitTintcraft(); }},
        {EngineEvent::LoadDefaultShaders, [](const EngineEventArgs&) { Shader::LoadDefaultShaders(); }},
        {EngineEvent::CleanupShaders, [](const EngineEventArgs&) { CleanupShaders(); }},
        {EngineEvent::ClearAllMaterialProperties, [](const EngineEventArgs&) { Nerin::ClearAllMaterialProperties(); }},
    };
}

const EngineModule kShadersModule = {
    .name = "Shaders",
    .addClasses = &AddShaderClassesToRegistry,
    .events = kEvents,
};
