// The render loops on the recording device: the list split at render queue 2500, the two loops' sort
// orders, the LOD-fade keyword, the camera's built-in time values, fog when it is off, the re-entry
// warning of a camera that is rendering, and the stored layout of the render settings
// against bytes written by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
const ::testing::Environment* const s_RenderLoopsEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kLightsModule, &kRenderLoopsModule, &kRenderersModule},
    EngineTestEnvironment::kWithMessageHandlers));

// A renderer without a game object whose material slots the test sets.
class SlotRenderer : public SceneRenderer
{
public:
    SlotRenderer() : SceneRenderer(RendererType::Mesh) {}
    void Render(int subset, const ChannelAssigns&) override { m_Drawn.push_back(subset); }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Nerin::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    Nerin::Component* GetRendererComponent() override { return nullptr; }

    std::vector<PPtr<Nerin::Material>> m_Materials;
    std::vector<int> m_Drawn;
};

// A camera renderable that renders its camera again.
class RerenderingRenderable : public Renderable
{
public:
    explicit RerenderingRenderable(Camera& camera) : m_Camera(camera) {}
    void RenderRenderable(bool) override
    {
        ++m_Calls;
        m_Camera.Render(kCameraRenderBindTarget);
    }
    Camera& m_Camera;
    int m_Calls = 0;
};

// A camera renderable that notes its key each time it is drawn.
class NotingRenderable : public Renderable
{
public:
    NotingRenderable(std::vector<int>& log, int key) : m_Log(log), m_Key(key) {}
    void RenderRenderable(bool) override { m_Log.push_back(m_Key); }
    std::vector<int>& m_Log;
    int m_Key;
};

class RenderLoopsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tintcraft::InitTintcraft();
        SetGfxDevice(&m_Device);
        InitializeCameraGraphics();
    }
    void TearDown() override
    {
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
            {
                if (object->IsDerivedFrom(ClassID(GameObject)))
                    DestroyObjectHighLevel(object, true);
                else
                    DestroySingleObject(object);
            }
        m_Objects.clear();
        for (int slot : {int(ManagerContext::kTimeManager), int(ManagerContext::kRenderSettings), int(ManagerContext::kQualitySettings)})
            SetManagerPtrInContext(slot, nullptr);
        SetGfxDevice(nullptr);
    }

    Camera& MakeCamera(const Vector3f& position)
    {
        Nerin::GameObject* go = CreateGameObject("Camera", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->QueryTransform()->SetPosition(position);
        return *static_cast<Camera*>(AddComponent(*go, ClassID(Camera), nullptr, nullptr));
    }
    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(text);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Objects.push_back(shader->GetInstanceID());
        return shader;
    }
    Nerin::Material* MakeMaterial(Shader* shader, int customQueue = -1)
    {
        Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
        if (customQueue >= 0)
            material->SetCustomRenderQueue(customQueue);
        m_Objects.push_back(material->GetInstanceID());
        return material;
    }
    template<class T>
    T* MakeManager(int classID, int slot)
    {
        T* manager = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
        manager->Reset();
        m_Objects.push_back(manager->GetInstanceID());
        SetManagerPtrInContext(slot, manager);
        return manager;
    }
    const Vector4f& BuiltinVector(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return m_Device.GetBuiltinParamValues().GetVectorParam(index < 0 ? 0 : index);
    }

    RecordingGfxDevice m_Device;
    std::vector<int> m_Objects;
};

const char* const kPlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Color (1,1,1,1) } } }";

VisibleNode NodeFor(SlotRenderer& renderer, const Vector3f& center)
{
    VisibleNode node;
    node.renderer = &renderer;
    node.worldAABB = AABB(center, Vector3f(0.5F, 0.5F, 0.5F));
    return node;
}
}  // namespace

TEST_F(RenderLoopsTest, QueueUpTo2500IsOpaqueAndEachSlotIsOneObject)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -10));
    Shader* shader = MakeShader(kPlainShader);
    const struct { int queue; bool opaque; } cases[] = {{2000, true}, {2500, true}, {2501, false}, {3000, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.queue);
        SlotRenderer renderer;
        Nerin::Material* material = MakeMaterial(shader, c.queue);
        renderer.m_Materials.assign(3, PPtr<Nerin::Material>(material));
        VisibleNodes nodes;
        nodes.push_back(NodeFor(renderer, Vector3f(0, 0, 0)));
        RenderLoop loop(camera);
        loop.PrepareFrame(false, false);
        BuildRenderObjectLists(loop, nodes, nullptr, std::string());
        const RenderObjectDataContainer& filled = c.opaque ? loop.m_OpaqueObjects : loop.m_TransparentObjects;
        EXPECT_EQ(0u, (c.opaque ? loop.m_TransparentObjects : loop.m_OpaqueObjects).size());
        ASSERT_EQ(3u, filled.size());
        for (int slot = 0; slot < 3; ++slot)
        {
            EXPECT_EQ(slot, filled[size_t(slot)].materialSlot);
            EXPECT_EQ(&nodes[0], filled[size_t(slot)].visibleNode);
            EXPECT_EQ(c.queue, filled[size_t(slot)].renderQueue);
        }
    }
}

// ApplyCustomProperties only copies into the material what the fixed-function state names (the GL test of
// the render loops checks what it copies): the block reaches the device through the renderer's own draw,
// once, not a second time for every pass set-up.
TEST_F(RenderLoopsTest, ApplyingCustomPropertiesHandsTheDeviceNoBlock)
{
    Shader* shader = MakeShader("Shader \"Test/FixedColor\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                                "SubShader { Pass { Color [_Color] } } }");
    Nerin::Material* material = MakeMaterial(shader);
    SlotRenderer renderer;
    MaterialPropertyBlock block;
    const Tintcraft::FastPropertyName color("_Color");
    block.AddPropertyVector(color.index, Vector4f(0.25F, 0.5F, 0.75F, 1.0F));
    renderer.m_CustomProperties = &block;
    m_Device.ClearCalls();
    EXPECT_TRUE(ApplyCustomProperties(renderer, material, shader, 0));
    for (const std::string& call : m_Device.Calls())
        EXPECT_EQ(std::string::npos, call.find("SetMaterialProperties")) << call;
    renderer.m_CustomProperties = nullptr;
}

TEST_F(RenderLoopsTest, NodesWithInfiniteInverseScaleAreNotDrawn)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -10));
    SlotRenderer renderer;
    renderer.m_Materials.push_back(PPtr<Nerin::Material>(MakeMaterial(MakeShader(kPlainShader))));
    VisibleNodes nodes;
    for (float invScale : {1.0F, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        nodes.push_back(NodeFor(renderer, Vector3f(0, 0, 0)));
        nodes.back().invScale = invScale;
    }
    RenderLoop loop(camera);
    loop.PrepareFrame(false, false);
    BuildRenderObjectLists(loop, nodes, nullptr, std::string());
    ASSERT_EQ(1u, loop.m_OpaqueObjects.size());
    EXPECT_EQ(&nodes[0], loop.m_OpaqueObjects[0].visibleNode);
}

TEST_F(RenderLoopsTest, ForwardSortOrders)
{
    // Each case: two objects and passes, and whether a comes first, in the opaque and the transparent order.
    struct Entry { int16_t queue; uint16_t lightmap; float distance; uint32_t passInfo; uint32_t hash; };
    const struct { const char* what; Entry a, b; bool opaqueFirst, transparentFirst; } cases[] = {
        {"lower queue first", {2000, 0, 0, 0, 5}, {2001, 0, 9, 0, 5}, true, true},
        {"first passes first", {2000, 0, 0, kForwardPassFirstBit, 5}, {2000, 0, 0, 0, 5}, true, true},
        {"lower lightmap first", {2000, 1, 0, 0, 5}, {2000, 2, 0, 0, 5}, true, true},
        {"higher hash first", {2000, 0, 0, 0, 9}, {2000, 0, 0, 0, 5}, true, true},
        {"opaque nearer first, transparent farther first", {2000, 0, -1, 0, 5}, {2000, 0, -4, 0, 5}, true, false},
        {"transparent: distance before the pass bit", {3000, 0, -4, 0, 5}, {3000, 0, -1, kForwardPassFirstBit, 5}, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderObjectData oa = {}, ob = {};
        oa.renderQueue = c.a.queue, oa.lightmapIndex = c.a.lightmap, oa.sortDistance = c.a.distance;
        ob.renderQueue = c.b.queue, ob.lightmapIndex = c.b.lightmap, ob.sortDistance = c.b.distance;
        const RenderPassData pa = {0, c.a.passInfo, c.a.hash}, pb = {1, c.b.passInfo, c.b.hash};
        EXPECT_EQ(c.opaqueFirst, ForwardOpaqueBefore(oa, pa, ob, pb));
        EXPECT_EQ(!c.opaqueFirst, ForwardOpaqueBefore(ob, pb, oa, pa));
        EXPECT_EQ(c.transparentFirst, ForwardTransparentBefore(oa, pa, ob, pb));
        EXPECT_EQ(!c.transparentFirst, ForwardTransparentBefore(ob, pb, oa, pa));
    }
}

TEST_F(RenderLoopsTest, VertexLitSortOrders)
{
    Shader* shader = MakeShader(kPlainShader);
    Nerin::Material* low = MakeMaterial(shader);
    Nerin::Material* high = MakeMaterial(shader);
    if (low->GetInstanceID() > high->GetInstanceID())
        std::swap(low, high);
    struct Entry { int16_t queue; float distance; uint32_t passInfo; uint32_t hash; Nerin::Material* material; int objectIndex; };
    const struct { const char* what; Entry a, b; bool opaqueFirst, transparentFirst; } cases[] = {
        {"lower queue first", {2000, 0, 0, 5, low, 0}, {2001, 0, 0, 5, low, 1}, true, true},
        {"first passes first", {2000, 0, kVertexPassFirstBit, 5, low, 0}, {2000, 0, 0, 5, low, 1}, true, true},
        {"lower hash first", {2000, 0, 0, 3, low, 0}, {2000, 0, 0, 5, low, 1}, true, true},
        {"lower material first", {2000, 0, 0, 5, low, 0}, {2000, 0, 0, 5, high, 1}, true, true},
        {"lower pass index first", {2000, 0, 1, 5, low, 0}, {2000, 0, 2, 5, low, 1}, true, true},
        {"opaque nearer first, transparent farther first", {2000, -1, 0, 5, low, 0}, {2000, -4, 0, 5, low, 1}, true, false},
        {"lower object index last", {2000, 0, 0, 5, low, 0}, {2000, 0, 0, 5, low, 1}, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderObjectData oa = {}, ob = {};
        oa.renderQueue = c.a.queue, oa.sortDistance = c.a.distance, oa.material = c.a.material;
        ob.renderQueue = c.b.queue, ob.sortDistance = c.b.distance, ob.material = c.b.material;
        const RPDataVLit pa = {c.a.objectIndex, c.a.passInfo, c.a.hash}, pb = {c.b.objectIndex, c.b.passInfo, c.b.hash};
        EXPECT_EQ(c.opaqueFirst, VertexOpaqueBefore(oa, pa, ob, pb));
        EXPECT_EQ(!c.opaqueFirst, VertexOpaqueBefore(ob, pb, oa, pa));
        EXPECT_EQ(c.transparentFirst, VertexTransparentBefore(oa, pa, ob, pb));
        EXPECT_EQ(!c.transparentFirst, VertexTransparentBefore(ob, pb, oa, pa));
    }
}

TEST_F(RenderLoopsTest, LODFadeKeywordIsOffOnlyForTheNotFadingValue)
{
    const struct { float fade; bool keyword; } cases[] = {
        {0.999F, false}, {0.9989F, true}, {1.0F, true}, {0.0F, true}, {std::numeric_limits<float>::quiet_NaN(), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fade);
        SetObjectScale(m_Device, c.fade, 0.5F);
        EXPECT_EQ(c.keyword, g_ShaderKeywords.IsEnabled(GetLODFadeKeyword()));
        const Vector4f scale = m_Device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale);
        EXPECT_EQ(0.5F, scale.w);
        if (!std::isnan(c.fade))
        {
            EXPECT_EQ(c.fade, scale.z);
        }
    }
}

TEST_F(RenderLoopsTest, CameraTimeValuesAtTimeZeroAndAShortFrame)
{
    TimeManager* time = MakeManager<TimeManager>(ClassID(TimeManager), ManagerContext::kTimeManager);
    time->SetTime(0.0);
    time->SetDeltaTimeHack(0.001F);
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    camera.SetCameraShaderProps();
    const struct { const char* name; Vector4f expected; } cases[] = {
        {"_Time", Vector4f(0, 0, 0, 0)}, {"_SinTime", Vector4f(0, 0, 0, 0)}, {"_CosTime", Vector4f(1, 1, 1, 1)}};
    for (const auto& c : cases)
    {
        const Vector4f& v = BuiltinVector(c.name);
        EXPECT_EQ(c.expected.x, v.x) << c.name;
        EXPECT_EQ(c.expected.y, v.y) << c.name;
        EXPECT_EQ(c.expected.z, v.z) << c.name;
        EXPECT_EQ(c.expected.w, v.w) << c.name;
    }
    const Vector4f& delta = BuiltinVector("nerin_DeltaTime");
    EXPECT_FLOAT_EQ(0.005F, delta.x);
    EXPECT_FLOAT_EQ(200.0F, delta.y);
    const Vector4f& zBuffer = BuiltinVector("_ZBufferParams");
    const float r = camera.GetFar() / camera.GetNear();
    EXPECT_FLOAT_EQ(1.0F - r, zBuffer.x);
    EXPECT_FLOAT_EQ(r / camera.GetFar(), zBuffer.w);
}

TEST_F(RenderLoopsTest, FogValuesFollowTheSettings)
{
    RenderSettings* settings = MakeManager<RenderSettings>(ClassID(RenderSettings), ManagerContext::kRenderSettings);
    const struct { bool fog; int mode; float start, end, density; Vector3f expected; int globalMode; } cases[] = {
        {false, 1, 5, 5, 0.3F, Vector3f(10000, 20000, 0), 0},
        {true, 1, 5, 5, 0.3F, Vector3f(5, 5, 0.3F), 1},
        {true, 3, 2, 7, 0.1F, Vector3f(2, 7, 0.1F), 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        settings->SetFogMode(c.mode);
        settings->SetLinearFogStart(c.start);
        settings->SetLinearFogEnd(c.end);
        settings->SetFogDensity(c.density);
        settings->SetUseFog(c.fog);
        EXPECT_EQ(c.globalMode, Tintcraft::g_GlobalFogMode);
        EXPECT_EQ(c.expected.x, BuiltinVector("nerin_FogStart").x);
        EXPECT_EQ(c.expected.x, BuiltinVector("nerin_FogStart").w);
        EXPECT_EQ(c.expected.y, BuiltinVector("nerin_FogEnd").y);
        EXPECT_EQ(c.expected.z, BuiltinVector("nerin_FogDensity").z);
    }
    settings->SetUseFog(false);
    EXPECT_EQ(0.0F, settings->CalcFogFactor(100.0F));
}

TEST_F(RenderLoopsTest, RenderingACameraFromInsideItsRenderWarnsAndDrawsNothingMore)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -10));
    RerenderingRenderable renderable(camera);
    GetRenderManager().AddCameraRenderable(&renderable, 2000);
    LogCapture log;
    camera.Render(kCameraRenderBindTarget);
    GetRenderManager().RemoveCameraRenderable(&renderable);
    EXPECT_EQ(1, renderable.m_Calls);
    EXPECT_EQ(1, log.Count("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camear.CopyFrom) "
                           "if you wish to do this."));
    EXPECT_FALSE(camera.IsInsideRender());
}

TEST_F(RenderLoopsTest, RenderSettingsLayoutAndTheOldAmbientName)
{
    RenderSettings* settings = MakeManager<RenderSettings>(ClassID(RenderSettings), ManagerContext::kRenderSettings);
    settings->SetAmbientLight(ColorRGBAf(0.1F, 0.2F, 0.3F, 1.0F));
    settings->SetFogDensity(0.25F);
    SerializationByteArray written;
    WriteObjectToVector(*settings, written);
    // m_Fog, aligned; m_FogColor; m_FogMode; m_FogDensity; m_LinearFogStart; m_LinearFogEnd;
    // m_AmbientLight; m_SkyboxMaterial; m_HaloStrength; m_FlareStrength; m_HaloTexture; m_SpotCookie.
    std::vector<uint8_t> expected;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) expected.push_back(uint8_t(v >> (8 * i))); };
    auto f32 = [&](float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(v); };
    u32(0);
    for (float f : {0.5F, 0.5F, 0.5F, 1.0F})
        f32(f);
    u32(3);
    for (float f : {0.25F, 0.0F, 300.0F, 0.1F, 0.2F, 0.3F, 1.0F})
        f32(f);
    u32(0), u32(0);
    f32(0.5F), f32(1.0F);
    for (int i = 0; i < 4; ++i)
        u32(0);
    EXPECT_EQ(expected, std::vector<uint8_t>(written.begin(), written.end()));

    // Data stored with the old name of the ambient colour reads into m_AmbientLight.
    TypeTree tree;
    GenerateTypeTree(*settings, tree, kNoTransferInstructionFlags);
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_AmbientLight")
            child.m_Name = "m_Ambient";
    std::vector<uint8_t> stored = expected;
    const float green = 0.75F;
    std::memcpy(&stored[40], &green, 4);
    RenderSettings* read = MakeManager<RenderSettings>(ClassID(RenderSettings), ManagerContext::kRenderSettings);
    MemoryCacheReader cacher(stored.data(), stored.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree, 0, stored.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, stored.size());
    read->VirtualRedirectTransfer(reader);
    cache.End();
    EXPECT_EQ(0.75F, read->GetAmbientLight().g);
    EXPECT_EQ(0.25F, read->GetFogDensity());
}

TEST_F(RenderLoopsTest, RenderingPathHDRAndCompositingFollowTheDeviceAndQuality)
{
    QualitySettings* quality = MakeManager<QualitySettings>(ClassID(QualitySettings), ManagerContext::kQualitySettings);
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = true;
    // path asked, orthographic, shader level, fragment programs, deferred lighting, anti-aliasing, HDR,
    // clear mode -> path, HDR in use, composites on the screen.
    const struct { int path; bool ortho; int level; bool fragment; bool prePass; int aa; bool hdr; int clear; int expectedPath; bool hdrUsed, screen; } cases[] = {
        {1, false, 30, true, false, 0, true, 2, 1, true, false},
        {1, false, 10, true, false, 0, false, 2, 0, false, false},
        {1, false, 30, false, false, 0, false, 1, 0, false, false},
        {2, false, 30, true, false, 0, false, 2, 1, false, false},
        {2, true, 30, true, true, 0, false, 2, 1, false, false},
        {1, false, 30, true, false, 4, true, 2, 1, false, true},
        {0, false, 30, true, false, 0, false, 4, 0, false, true},
        {0, false, 30, true, false, 0, false, 3, 0, false, true},
        {0, false, 30, true, false, 0, false, 1, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "path " << c.path << " level " << c.level << " aa " << c.aa << " clear " << c.clear);
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.ortho);
        camera.SetHDR(c.hdr);
        camera.SetClearFlags(c.clear);
        gGraphicsCaps.shaderLevel = c.level;
        gGraphicsCaps.hasFragmentPrograms = c.fragment;
        gGraphicsCaps.hasPrePassLighting = c.prePass;
        gGraphicsCaps.hasMultiSample = c.aa > 0;
        quality->SetAntiAliasing(c.aa);
        EXPECT_EQ(c.expectedPath, camera.CalculateRenderingPath());
        EXPECT_EQ(c.hdrUsed, camera.CalculateUsingHDR());
        EXPECT_EQ(1, camera.CalculateAntiAliasingForRT());
        const bool intoTexture = camera.CalculateNeedsToRenderIntoRT();
        EXPECT_EQ(c.screen, camera.GetUsesScreenForCompositing(intoTexture));
    }
    gGraphicsCaps = saved;
}

TEST_F(RenderLoopsTest, CameraRenderablesRunOnceInTheirQueueRangeEvenWithNothingToDraw)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -10));
    std::vector<int> log;
    const int keys[] = {5000, 2501, 1000, 2500, -1, 4999};
    std::vector<NotingRenderable> renderables;
    renderables.reserve(6);
    for (int key : keys)
        renderables.emplace_back(log, key);
    for (NotingRenderable& renderable : renderables)
        GetRenderManager().AddCameraRenderable(&renderable, renderable.m_Key);
    // Both paths: the opaque range [0, 2501) after the opaque list, [2501, 5000) after the transparent one.
    for (int path : {0, 1})
    {
        SCOPED_TRACE(path);
        gGraphicsCaps.shaderLevel = path == 1 ? 30 : 5;
        gGraphicsCaps.hasFragmentPrograms = path == 1;
        camera.SetRenderingPath(path);
        ASSERT_EQ(path, camera.CalculateRenderingPath());
        log.clear();
        camera.Render(kCameraRenderBindTarget);
        EXPECT_EQ((std::vector<int>{1000, 2500, 2501, 4999}), log);
    }
    for (NotingRenderable& renderable : renderables)
        GetRenderManager().RemoveCameraRenderable(&renderable);
    gGraphicsCaps.shaderLevel = 5;
    gGraphicsCaps.hasFragmentPrograms = false;
}

TEST_F(RenderLoopsTest, SkyboxAndGraphicsSettingsLayouts)
{
    Shader* first = MakeShader(kPlainShader);
    Shader* second = MakeShader(kPlainShader);
    Nerin::Material* material = MakeMaterial(first);
    auto words = [](std::initializer_list<uint32_t> values) {
        std::vector<uint8_t> out;
        for (uint32_t v : values)
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        return out;
    };
    auto written = [](Object& object) {
        SerializationByteArray bytes;
        WriteObjectToVector(object, bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };

    // The behaviour's game object (none) and enabled flag (padded to 4 bytes), then the material.
    Skybox* skybox = static_cast<Skybox*>(Object::Produce(ClassID(Skybox), 0, kMemBaseObject, kObjectCreateDefault));
    skybox->Reset();
    m_Objects.push_back(skybox->GetInstanceID());
    EXPECT_EQ(nullptr, skybox->GetMaterial());
    skybox->SetMaterial(material);
    EXPECT_EQ(material, skybox->GetMaterial());
    EXPECT_EQ(words({0, 0, 1, uint32_t(material->GetInstanceID()), 0}), written(*skybox));

    // A count, then each shader's reference.
    GraphicsSettings* settings = static_cast<GraphicsSettings*>(Object::Produce(ClassID(GraphicsSettings), 0, kMemBaseObject, kObjectCreateDefault));
    m_Objects.push_back(settings->GetInstanceID());
    EXPECT_FALSE(settings->IsAlwaysIncludedShader(PPtr<Shader>(first)));
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(first));
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(first));
    settings->Reset();
    EXPECT_TRUE(settings->IsAlwaysIncludedShader(PPtr<Shader>(first)));
    EXPECT_FALSE(settings->IsAlwaysIncludedShader(PPtr<Shader>(second)));
    EXPECT_EQ(words({2, uint32_t(first->GetInstanceID()), 0, uint32_t(first->GetInstanceID()), 0}), written(*settings));
}
