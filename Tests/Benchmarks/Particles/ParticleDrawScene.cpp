#include "Tests/Benchmarks/Particles/ParticleDrawScene.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/TexturesModule.h"

bool MemoryDynamicVBO::GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode, void** outVertices,
                                void** outIndices)
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((shaderChannelMask & (1u << c)) != 0)
            stride += uint32_t(VBO::GetDefaultChannelByteSize(c));
    if (m_Vertices.size() < size_t(stride) * maxVertices)
        m_Vertices.resize(size_t(stride) * maxVertices);
    if (m_Indices.size() < maxIndices)
        m_Indices.resize(maxIndices);
    *outVertices = m_Vertices.data();
    if (outIndices != nullptr)
        *outIndices = m_Indices.data();
    m_IsInsideChunk = true;
    return true;
}

ParticleBenchmarkDevice& StartParticleDrawing()
{
    static ParticleBenchmarkDevice* s_Device = [] {
        static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kMeshModule,       &kCameraModule,
                                                       &kRenderersModule, &kParticleSystemsModule, &kTerrainModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelWithMessageHandlers);
        auto* device = new ParticleBenchmarkDevice;
        SetGfxDevice(device);
        InitializeCameraGraphics();
        Nerin::GameObject* go = CreateGameObject("camera", "Transform", "Camera", nullptr);
        Camera* camera = go->QueryComponent<Camera>();
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        camera->SetWorldToCameraMatrix(flip);
        GetRenderManager().SetCurrentCamera(camera);
        device->SetViewMatrix(flip.GetPtr());
        return device;
    }();
    return *s_Device;
}
