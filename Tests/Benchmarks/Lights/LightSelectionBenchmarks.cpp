// Forward light selection of one camera render: 10,000 visible boxes and 8 active point lights, each box
// given its forward-lights block (add lights, vertex lights, spherical harmonics) as the forward loop asks
// for it, against the floor of the per-object work, the box-against-light-sphere test alone. The block
// memory keeps its size after the first frame ("block bytes grown" stays 0).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kLightSelectionObjects = 10000;
const int kLightSelectionLights = 8;

struct LightSelectionWorld
{
    Camera* camera = nullptr;
    std::vector<Light*> lights;
    std::vector<VisibleNode> nodes;
    ShadowCullData cullData;
};

LightSelectionWorld& GetLightSelectionWorld()
{
    static LightSelectionWorld* s_World = nullptr;
    if (s_World != nullptr)
        return *s_World;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kCameraModule, &kLightsModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    // The render settings start the light manager in the player; nothing else here does.
    LightManager::InitializeClass();
    InitializeCameraGraphics();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));

    s_World = new LightSelectionWorld();
    Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    eye->QueryTransform()->SetPosition(Vector3f(0, 0, -60));
    s_World->camera = eye->QueryComponent<Camera>();
    s_World->camera->SetFar(200.0F);
    // Point lights of range 25 spread over the field of boxes, so that each box has a few of them.
    for (int i = 0; i < kLightSelectionLights; ++i)
    {
        Nerin::GameObject* go = CreateGameObject("Light", "Transform", nullptr);
        go->QueryTransform()->SetPosition(Vector3f(float(i % 4) * 25.0F - 37.5F, float(i / 4) * 30.0F - 15.0F, 0.0F));
        Light* light = static_cast<Light*>(AddComponent(*go, ClassID(Light), nullptr, nullptr));
        light->SetType(kLightPoint);
        light->SetRange(25.0F);
        light->SetIntensity(1.0F);
        s_World->lights.push_back(light);
    }
    // A 100 x 100 grid of unit boxes facing the camera.
    for (int i = 0; i < kLightSelectionObjects; ++i)
    {
        VisibleNode node;
        const Vector3f centre(float(i % 100) - 50.0F, float(i / 100) * 0.6F - 30.0F, 0.0F);
        node.worldMatrix.SetTranslate(centre);
        node.worldAABB = AABB(centre, Vector3f(0.5F, 0.5F, 0.5F));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
        s_World->nodes.push_back(node);
    }
    SetupShadowCullData(*s_World->camera, s_World->camera->QueryTransform()->GetPosition(), s_World->cullData);
    return *s_World;
}

void BM_ForwardLightSelection(benchmark::State& state)
{
    LightSelectionWorld& world = GetLightSelectionWorld();
    GetLightManager().BeginRendering(world.cullData, false);
    DumbMemoryBlock out, scratch;
    size_t firstFrameCapacity = 0;
    size_t addLights = 0;
    for (auto _ : state)
    {
        out.SetUsedSize(0);
        for (const VisibleNode& node : world.nodes)
            GetLightManager().FindForwardLightsForObject(node, false, false, false, 4, false, ColorRGBAf(0.2F, 0.2F, 0.2F, 1), out, scratch);
        if (firstFrameCapacity == 0)
            firstFrameCapacity = out.GetCapacity() + scratch.GetCapacity();
        benchmark::DoNotOptimize(out.GetData());
    }
    for (size_t offset = 0, i = 0; i < world.nodes.size() && offset < out.GetUsedSize(); ++i)
    {
        const ForwardLightsBlock* block = out.At<ForwardLightsBlock>(offset);
        addLights += size_t(block->addLightCount);
        offset += sizeof(ForwardLightsBlock) + sizeof(Light*) * size_t(block->addLightCount + block->vertexLightCount);
    }
    state.counters["active lights"] = double(GetLightManager().GetActiveLights().size());
    state.counters["add lights per object"] = double(addLights) / double(world.nodes.size());
    state.counters["block bytes grown"] = double(out.GetCapacity() + scratch.GetCapacity() - firstFrameCapacity);
    state.counters["objects/ms"] = benchmark::Counter(double(state.iterations()) * double(world.nodes.size()) / 1000.0, benchmark::Counter::kIsRate);
    GetLightManager().EndRendering();
}
BENCHMARK(BM_ForwardLightSelection)->Unit(benchmark::kMillisecond);

// The floor: each box tested against each light's sphere, nothing else.
void BM_BoxAgainstLightSpheres(benchmark::State& state)
{
    LightSelectionWorld& world = GetLightSelectionWorld();
    std::vector<Vector3f> centres;
    std::vector<float> radii;
    for (Light* light : world.lights)
    {
        centres.push_back(light->QueryComponent<Transform>()->GetPosition());
        radii.push_back(light->GetRange());
    }
    for (auto _ : state)
    {
        int touching = 0;
        for (const VisibleNode& node : world.nodes)
        {
            const Vector3f lo = node.worldAABB.GetMin(), hi = node.worldAABB.GetMax();
            for (size_t l = 0; l < centres.size(); ++l)
            {
                float d2 = 0.0F;
                for (int k = 0; k < 3; ++k)
                {
                    const float c = centres[l][k];
                    const float e = c < lo[k] ? lo[k] - c : (c > hi[k] ? c - hi[k] : 0.0F);
                    d2 += e * e;
                }
                touching += d2 <= radii[l] * radii[l];
            }
        }
        benchmark::DoNotOptimize(touching);
    }
    state.counters["objects/ms"] = benchmark::Counter(double(state.iterations()) * double(world.nodes.size()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoxAgainstLightSpheres)->Unit(benchmark::kMillisecond);
}  // namespace
NERIN_BENCHMARK_MAIN()
