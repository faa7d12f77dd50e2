#include "Runtime/Shaders/ShadersModule.h"

#include "External/tintcraft/Library/TintcraftSetup.h"
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // The shaders whose parsed forms went with the device, parsed again once it is back.
    std::vector<int>& DeletedShaderIDs()
    {
        static std::vector<int> s_IDs;
        return s_IDs;
    }

    void DeleteAllShadersForDeviceReset()
    {
        std::vector<int>& ids = DeletedShaderIDs();
        Shader::DeleteAllShaders(ids);
        Shader::UnloadDefaultTintcraftShader();
        Shader::ForgetParsedShaders(ids);
    }

    void RecreateShadersAfterDeviceReset()
    {
        std::vector<int>& ids = DeletedShaderIDs();
        Shader::RecreateAllShaders(ids);
        ids.clear();
    }

    template<void (ComputeShader::*Step)()>
    void ForEveryComputeShader()
    {
        std::vector<Object*> shaders;
        Object::FindObjectsOfType(ClassID(ComputeShader), &shaders);
        for (Object* object : shaders)
            (static_cast<ComputeShader*>(object)->*Step)();
    }

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { InstallShaderTextureServices(); }},
        {EngineEvent::InitTintcraft, [](const EngineEventArgs&) { Tintcraft::InitTintcraft(); }},
        {EngineEvent::LoadDefaultShaders, [](const EngineEventArgs&) { Shader::LoadDefaultShaders(); }},
        {EngineEvent::CleanupShaders, [](const EngineEventArgs&) { CleanupShaders(); }},
        {EngineEvent::ClearAllMaterialProperties, [](const EngineEventArgs&) { Nerin::ClearAllMaterialProperties(); }},
        {EngineEvent::ReloadAllShaders, [](const EngineEventArgs&) { Shader::ReloadAllShaders(); }},
        // The device reset: compute buffers and compute programs, then every parsed shader with the
        // default one, go with the device and are made again once it is back.
        {EngineEvent::UnloadComputeBuffers, [](const EngineEventArgs&) { ComputeBuffer::UnloadAllFromGfxDevice(); }},
        {EngineEvent::DestroyComputeShaderData, [](const EngineEventArgs&) { ForEveryComputeShader<&ComputeShader::DestroyRuntimeData>(); }},
        {EngineEvent::DeleteAllShaders, [](const EngineEventArgs&) { DeleteAllShadersForDeviceReset(); }},
        {EngineEvent::LoadDefaultShader, [](const EngineEventArgs&) { Shader::LoadDefaultTintcraftShader(); }},
        {EngineEvent::RecreateShaders, [](const EngineEventArgs&) { RecreateShadersAfterDeviceReset(); }},
        {EngineEvent::CreateComputeShaderData, [](const EngineEventArgs&) { ForEveryComputeShader<&ComputeShader::CreateRuntimeData>(); }},
        {EngineEvent::ReloadComputeBuffers, [](const EngineEventArgs&) { ComputeBuffer::ReloadAllToGfxDevice(); }},
    };
}

const EngineModule kShadersModule = {
    .name = "Shaders",
    .addClasses = &AddShaderClassesToRegistry,
    .events = kEvents,
};
