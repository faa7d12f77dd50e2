// Particle-system renderers drawing on the recording device with a current camera: chunks of at most
// 5333 particles, the batch renderer's groups sharing one chunk, descendants drawn by their ancestor's
// renderer, refused chunks, render modes without billboards, sorting of the live particles, and the
// vertex stream against the geometry of the same particles written directly.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemGeometry.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kParticleSystemsModule, &kTerrainModule, &kWindModule},
    EngineTestEnvironment::kWithMessageHandlers));

class ParticleDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetIsWorldPlaying(false);
        SetGfxDevice(&device);
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        InitializeCameraGraphics();
        Nerin::GameObject* go = CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(go);
        camera = go->QueryComponent<Camera>();
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        camera->SetWorldToCameraMatrix(flip);
        GetRenderManager().SetCurrentCamera(camera);
        // A view looking down -z from (0, 0, 10).
        Matrix4x4f view;
        view.SetTranslate(Vector3f(0.0F, 0.0F, -10.0F));
        device.SetViewMatrix(view.GetPtr());
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::IDToPointerNoThreadCheck(*it == nullptr ? 0 : (*it)->GetInstanceID()) != nullptr)
                DestroyObjectHighLevel(*it);
        m_Objects.clear();
        RenderManager::UpdateAllRenderers();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        SetGfxDevice(nullptr);
    }

    // A system of n particles in a row along x, with a renderer unless withRenderer is false.
    ParticleSystem& NewSystem(size_t n, bool withRenderer = true, Transform* parent = nullptr)
    {
        // A particle system brings its renderer along; a descendant without one has it taken away.
        Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
        if (!withRenderer)
            DestroyObjectHighLevel(go->QueryComponent<ParticleSystemRenderer>());
        if (parent == nullptr)
            m_Objects.push_back(go);
        else
            go->QueryComponent<Transform>()->SetParent(parent);
        ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
        for (size_t i = 0; i < n; ++i)
        {
            ParticleSystemParticle p = {};
            p.position = Vector3f(float(i % 100) * 0.01F, float(i / 100) * 0.01F, -float(i % 7));
            p.axisOfRotation = Vector3f(0.0F, 1.0F, 0.0F);
            p.size = 0.1F;
            p.color = ColorRGBA32(200, 100, 50, 255);
            p.randomSeed = uint32_t(i);
            p.lifetime = 1.0F + float(i % 5) * 0.1F;
            p.startLifetime = 2.0F;
            ps.GetParticles().AddParticle(p);
        }
        return ps;
    }
    ParticleSystemRenderer& RendererOf(ParticleSystem& ps) { return *ps.QueryComponent<ParticleSystemRenderer>(); }

    std::vector<std::string> DrawCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : device.Calls())
            if (call.rfind("DynamicVBO::", 0) == 0)
                out.push_back(call);
        return out;
    }
    static std::vector<std::string> Chunks(std::initializer_list<int> particles)
    {
        std::vector<std::string> out;
        for (int n : particles)
        {
            out.push_back("DynamicVBO::GetChunk 47 " + std::to_string(4 * n) + " 0 2");
            out.push_back("DynamicVBO::ReleaseChunk " + std::to_string(4 * n) + " 0");
            out.push_back("DynamicVBO::DrawChunk");
        }
        return out;
    }
    std::vector<BatchInstanceData> Instances(std::initializer_list<ParticleSystemRenderer*> renderers)
    {
        std::vector<BatchInstanceData> out;
        for (ParticleSystemRenderer* r : renderers)
        {
            BatchInstanceData d = {};
            d.renderer = r;
            out.push_back(d);
        }
        return out;
    }

    RecordingGfxDevice device;
    Camera* camera = nullptr;
    ChannelAssigns channels;
    std::vector<Nerin::GameObject*> m_Objects;
};
} // namespace

TEST_F(ParticleDrawTest, DrawsInChunksOfAtMost5333Particles)
{
    ParticleSystem& exact = NewSystem(5333);
    device.ClearCalls();
    RendererOf(exact).Render(0, channels);
    EXPECT_EQ(DrawCalls(), Chunks({5333}));

    ParticleSystem& over = NewSystem(5334);
    device.ClearCalls();
    RendererOf(over).Render(0, channels);
    EXPECT_EQ(DrawCalls(), Chunks({5333, 1}));

    // The view matrix is the caller's again afterwards.
    EXPECT_FLOAT_EQ(device.GetViewMatrix()[14], -10.0F);
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutParticlesOrWithARefusedChunk)
{
    ParticleSystem& empty = NewSystem(0);
    device.ClearCalls();
    RendererOf(empty).Render(0, channels);
    EXPECT_TRUE(DrawCalls().empty());

    ParticleSystem& some = NewSystem(10);
    device.GetRecordingDynamicVBO().refuseChunks = true;
    device.ClearCalls();
    RendererOf(some).Render(0, channels);
    EXPECT_EQ(DrawCalls(), std::vector<std::string>{"DynamicVBO::GetChunk 47 40 0 2"});
}

TEST_F(ParticleDrawTest, RenderModesWithoutBillboardsDrawNothing)
{
    ParticleSystem& ps = NewSystem(10);
    for (int mode : {5, -1, 99})
    {
        RendererOf(ps).GetData().renderMode = mode; // as a script may set it
        device.ClearCalls();
        RendererOf(ps).Render(0, channels);
        EXPECT_TRUE(DrawCalls().empty()) << mode;
    }
}

TEST_F(ParticleDrawTest, ChunkHoldsTheGeometryOfTheParticles)
{
    ParticleSystem& ps = NewSystem(3);
    device.ClearCalls();
    RendererOf(ps).Render(0, channels);
    ASSERT_EQ(DrawCalls(), Chunks({3}));
    const std::vector<uint8_t>& arena = device.GetRecordingDynamicVBO().vertexArena;
    ASSERT_EQ(arena.size(), 12U * sizeof(ParticleSystemVertex));

    // The same particles through the generator with the same view and camera.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0F, 0.0F, -10.0F));
    ParticleSystemCameraInfo info;
    info.farPlaneWorldSpaceLength = camera->CalculateFarPlaneWorldSpaceLength();
    info.farClip = camera->GetFar();
    ParticleSystemGeomConstInputData input;
    BuildGeomConstInputData(input, view, info, RendererOf(ps).GetData(), 1, 1, false);
    std::vector<ColorRGBA32> colors(3, ColorRGBA32(200, 100, 50, 255));
    std::vector<float> sizes(3, 0.1F);
    ParticleSystemParticlesTempData temp;
    temp.color = colors.data();
    temp.size = sizes.data();
    temp.particleCount = 3;
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(view.GetPtr(), inverse.GetPtr());
    std::vector<ParticleSystemVertex> expected(12);
    ASSERT_TRUE(DrawParticlesInternal(input, RendererOf(ps).GetData(), view, inverse, ps.GetParticles(), temp, expected.data(), 0, 3, 0));
    EXPECT_EQ(0, std::memcmp(arena.data(), expected.data(), arena.size()));
    // Camera space: the first particle, at the origin, lies 10 in front of the camera.
    EXPECT_FLOAT_EQ(expected[0].vert.z, -10.0F);
}

TEST_F(ParticleDrawTest, BatchGroupsHoldAtMost5333Particles)
{
    ParticleSystemRenderer& a = RendererOf(NewSystem(3000));
    ParticleSystemRenderer& b = RendererOf(NewSystem(2333));
    ParticleSystemRenderer& c = RendererOf(NewSystem(2334));
    // A renderer whose game object has no particle system changes nothing.
    Nerin::GameObject* lone = CreateGameObject("lone", "Transform", "ParticleSystemRenderer", nullptr);
    m_Objects.push_back(lone);
    ParticleSystemRenderer& none = *lone->QueryComponent<ParticleSystemRenderer>();

    std::vector<BatchInstanceData> one = Instances({&a, &none, &b});
    device.ClearCalls();
    ParticleSystemRenderer::RenderMultiple(one.data(), one.size(), channels);
    EXPECT_EQ(DrawCalls(), Chunks({5333}));

    std::vector<BatchInstanceData> two = Instances({&a, &c});
    device.ClearCalls();
    ParticleSystemRenderer::RenderMultiple(two.data(), two.size(), channels);
    EXPECT_EQ(DrawCalls(), Chunks({3000, 2334}));
}

// The render loops queue renderers in the batch renderer: billboard renderers sharing a pass become one
// group, mesh particles are drawn one renderer at a time.
TEST_F(ParticleDrawTest, TheBatchRendererGroupsBillboardRenderersOfOnePass)
{
    ParticleSystemRenderer& a = RendererOf(NewSystem(30));
    ParticleSystemRenderer& b = RendererOf(NewSystem(40));
    ParticleSystemRenderer& c = RendererOf(NewSystem(50));
    ChannelAssigns pass;
    pass.Bind(kShaderChannelVertex, kVertexCompVertex);
    BatchRenderer batcher;
    device.ClearCalls();
    for (ParticleSystemRenderer* r : {&a, &b, &c})
        batcher.Add(r, 0, &pass, Matrix4x4f::identity, kNoScaleTransform);
    batcher.Flush();
    EXPECT_EQ(DrawCalls(), Chunks({120}));

    // A mesh-particle renderer is drawn at once by itself (without a mesh: nothing) and stays out of the
    // group.
    b.GetData().renderMode = kParticleSystemRenderMesh;
    device.ClearCalls();
    for (ParticleSystemRenderer* r : {&a, &b, &c})
        batcher.Add(r, 0, &pass, Matrix4x4f::identity, kNoScaleTransform);
    EXPECT_EQ(batcher.GetQueuedCount(), 2U);
    batcher.Flush();
    EXPECT_EQ(DrawCalls(), Chunks({80}));
}

TEST_F(ParticleDrawTest, OversizeRendererInABatchDrawsAlone)
{
    ParticleSystemRenderer& before = RendererOf(NewSystem(100));
    ParticleSystemRenderer& big = RendererOf(NewSystem(6000));
    ParticleSystemRenderer& after = RendererOf(NewSystem(200));
    std::vector<BatchInstanceData> all = Instances({&before, &big, &after});
    device.ClearCalls();
    ParticleSystemRenderer::RenderMultiple(all.data(), all.size(), channels);
    std::vector<std::string> expected = Chunks({100, 5333, 667, 200});
    EXPECT_EQ(DrawCalls(), expected);
}

TEST_F(ParticleDrawTest, DescendantsWithoutTheirOwnRendererAreDrawnByTheAncestor)
{
    ParticleSystem& root = NewSystem(10);
    Transform* rootTransform = root.QueryComponent<Transform>();
    NewSystem(5, false, rootTransform);             // drawn by root's renderer
    NewSystem(7, true, rootTransform);              // draws itself
    ParticleSystem& mid = NewSystem(3, false, rootTransform);
    NewSystem(4, false, mid.QueryComponent<Transform>()); // below a drawn descendant
    // A child without a particle system hides its own descendants.
    Nerin::GameObject* plain = CreateGameObject("plain", "Transform", nullptr);
    plain->QueryComponent<Transform>()->SetParent(rootTransform);
    NewSystem(100, false, plain->QueryComponent<Transform>());

    unsigned total = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(total, root, true);
    EXPECT_EQ(total, 10U + 5U + 3U + 4U);
    device.ClearCalls();
    RendererOf(root).Render(0, channels);
    EXPECT_EQ(DrawCalls(), Chunks({22}));
    // The combined buffer leaves the systems' own particles as they were.
    EXPECT_EQ(root.GetParticleCount(), 10U);
}

TEST_F(ParticleDrawTest, SortingReordersTheLiveParticles)
{
    ParticleSystem& ps = NewSystem(50);
    RendererOf(ps).GetData().sortMode = kParticleSystemSortByDistance;
    RendererOf(ps).Render(0, channels);
    const ParticleSystemParticles& p = ps.GetParticles();
    for (size_t i = 1; i < p.array_size(); ++i)
        EXPECT_LE(p.position[i - 1].z, p.position[i].z) << i; // the farthest first
}

// ---- Mesh particles ----

namespace
{
// A box of 24 vertices (four per face) and 36 indices, every vertex coloured `color`.
Mesh& MakeBox(std::vector<Nerin::GameObject*>& owned, std::vector<Mesh*>& meshes, ColorRGBA32 color, int submeshes = 1)
{
    (void)owned;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    meshes.push_back(mesh);
    std::vector<Vector3f> positions;
    std::vector<uint16_t> triangles;
    for (int face = 0; face < 6; ++face)
    {
        const uint16_t base = uint16_t(positions.size());
        for (int c = 0; c < 4; ++c)
            positions.push_back(Vector3f(0.5F + float(face), float(c), 0.25F));
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
        triangles.insert(triangles.end(), quad, quad + 6);
    }
    mesh->SetVertices(positions.data(), int(positions.size()));
    std::vector<ColorRGBA32> colors(positions.size(), color);
    mesh->SetColors(colors.data(), int(colors.size()));
    mesh->SetSubMeshCount(submeshes);
    for (int s = 0; s < submeshes; ++s)
        mesh->SetIndices(triangles.data(), int(triangles.size()), s, 0);
    return *mesh;
}

struct MeshVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(MeshVertex) == 24, "mesh particle vertices without normals are 24 bytes");
} // namespace

class ParticleMeshDrawTest : public ParticleDrawTest
{
protected:
    void TearDown() override
    {
        ParticleDrawTest::TearDown();
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
    }
    ParticleSystem& MeshSystem(size_t n, std::initializer_list<Mesh*> slots)
    {
        ParticleSystem& ps = NewSystem(n);
        ParticleSystemRenderer& r = RendererOf(ps);
        r.GetData().renderMode = kParticleSystemRenderMesh;
        int i = 0;
        for (Mesh* mesh : slots)
            r.GetMeshSlot(i++) = PPtr<Mesh>(mesh);
        r.UpdateCachedMesh();
        return ps;
    }
    std::vector<Mesh*> meshes;
};

TEST_F(ParticleMeshDrawTest, CacheKeepsTheUsableMeshesPackedInSlotOrder)
{
    Mesh& a = MakeBox(m_Objects, meshes, ColorRGBA32(255, 255, 255, 255));
    Mesh& b = MakeBox(m_Objects, meshes, ColorRGBA32(255, 255, 255, 255));
    Mesh& two = MakeBox(m_Objects, meshes, ColorRGBA32(255, 255, 255, 255), 2);
    ParticleSystem& ps = MeshSystem(1, {nullptr, &a, &two, &b});
    const ParticleSystemRenderer& r = RendererOf(ps);
    EXPECT_EQ(r.GetCachedMesh(0), &a);
    EXPECT_EQ(r.GetCachedMesh(1), &b);
    EXPECT_EQ(r.GetCachedMesh(2), nullptr);
    EXPECT_EQ(r.GetCachedMesh(3), nullptr);
    ASSERT_EQ(r.GetCachedIndexBuffer(0).size(), 36U);
    EXPECT_EQ(r.GetCachedIndexBuffer(0)[5], 3);
    EXPECT_EQ(r.GetCachedIndexBuffer(1).size(), 36U);
}

TEST_F(ParticleMeshDrawTest, NoMeshDrawsNothing)
{
    ParticleSystem& ps = MeshSystem(10, {});
    device.ClearCalls();
    RendererOf(ps).Render(0, channels);
    EXPECT_TRUE(DrawCalls().empty());
}

TEST_F(ParticleMeshDrawTest, ChunksEndAtTheIndexLimit)
{
    Mesh& box = MakeBox(m_Objects, meshes, ColorRGBA32(255, 255, 255, 255));
    ParticleSystem& ps = MeshSystem(890, {&box});
    device.ClearCalls();
    RendererOf(ps).Render(0, channels);
    const std::vector<std::string> expected = {
        "DynamicVBO::GetChunk 13 21336 32004 0", "DynamicVBO::ReleaseChunk 21336 32004", "DynamicVBO::DrawChunk",
        "DynamicVBO::GetChunk 13 24 36 0",       "DynamicVBO::ReleaseChunk 24 36",       "DynamicVBO::DrawChunk"};
    EXPECT_EQ(DrawCalls(), expected);
    // The last particle's indices are offset by the vertices before it in its chunk (none).
    EXPECT_EQ(device.GetRecordingDynamicVBO().indexArena[5], 3);
}

TEST_F(ParticleMeshDrawTest, CopiesAreTintedTurnedAndScaled)
{
    Mesh& grey = MakeBox(m_Objects, meshes, ColorRGBA32(128, 128, 128, 255));
    ParticleSystem& ps = MeshSystem(2, {&grey});
    ParticleSystemParticles& p = ps.GetParticles();
    p.color[0] = ColorRGBA32(255, 255, 255, 255);
    p.position[1] = Vector3f(1.0F, 2.0F, 3.0F);
    p.rotation[1] = 1.5707964F; // a quarter turn about the axis (0, 0, 0), which means y
    p.SetUsesAxisOfRotation(); // as mesh drawing turns it on
    p.axisOfRotation[1] = Vector3f(0.0F, 0.0F, 0.0F);
    p.size[1] = 2.0F;
    RendererOf(ps).Render(0, channels);
    const std::vector<uint8_t>& arena = device.GetRecordingDynamicVBO().vertexArena;
    ASSERT_EQ(arena.size(), 48U * sizeof(MeshVertex));
    MeshVertex first, moved;
    std::memcpy(&first, arena.data(), sizeof(first));
    std::memcpy(&moved, arena.data() + 24 * sizeof(MeshVertex), sizeof(moved));
    EXPECT_EQ(first.color.r, 128); // 255 x 129 >> 8
    EXPECT_EQ(first.color.a, 255); // 255 x 256 >> 8
    // The mesh's vertex (0.5, 0, 0.25) doubled and turned a quarter about y, (x, z) -> (z, -x), then moved.
    EXPECT_NEAR(moved.position.x, 1.0F + 0.5F, 1e-5);
    EXPECT_NEAR(moved.position.y, 2.0F, 1e-5);
    EXPECT_NEAR(moved.position.z, 3.0F - 1.0F, 1e-5);
}

TEST_F(ParticleMeshDrawTest, SeedsSplitTheParticlesBetweenTheMeshes)
{
    Mesh& a = MakeBox(m_Objects, meshes, ColorRGBA32(255, 255, 255, 255));
    // B: a single triangle of 3 vertices, so the chunk's vertex total tells how many copies each has.
    Mesh* b = CreateObjectFromCode<Mesh>();
    meshes.push_back(b);
    const Vector3f tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint16_t triIndices[3] = {0, 1, 2};
    b->SetVertices(tri, 3);
    b->SetIndices(triIndices, 3, 0, 0);
    ParticleSystem& ps = MeshSystem(400, {&a, b});
    ParticleSystemParticles& p = ps.GetParticles();
    for (size_t i = 0; i < p.array_size(); ++i)
        p.randomSeed[i] = uint32_t(i * 2);
    device.ClearCalls();
    RendererOf(ps).Render(0, channels);
    const std::vector<std::string> calls = DrawCalls();
    ASSERT_GE(calls.size(), 1U);
    unsigned mask = 0, vertices = 0, indices = 0, mode = 0;
    ASSERT_EQ(std::sscanf(calls[0].c_str(), "DynamicVBO::GetChunk %u %u %u %u", &mask, &vertices, &indices, &mode), 4);
    // 24 nA + 3 nB vertices with nA + nB = 400.
    const unsigned withA = (vertices - 3U * 400U) / 21U;
    EXPECT_EQ(24U * withA + 3U * (400U - withA), vertices);
    EXPECT_GT(withA, 150U);
    EXPECT_LT(withA, 250U);
    // The choice depends on the seed alone: a second draw is the same.
    device.ClearCalls();
    RendererOf(ps).Render(0, channels);
    EXPECT_EQ(DrawCalls()[0], calls[0]);
}

TEST_F(ParticleDrawTest, CullingVerdictsReachTheParticleSystem)
{
    ParticleSystem& ps = NewSystem(0);
    ps.SetEmissionRate(10.0F);
    ps.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(ps);
    ps.Play();
    ParticleSystem::Update(ps, 0.5F);
    ASSERT_GT(ps.GetParticleCount(), 0U);
    SetIsWorldPlaying(true);
    RendererOf(ps).RendererBecameInvisible();
    EXPECT_TRUE(ps.GetState().culled);
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    RendererOf(ps).RendererBecameVisible();
    EXPECT_FALSE(ps.GetState().culled);
    EXPECT_GT(ps.GetParticleCount(), 0U);
    SetIsWorldPlaying(false);
    // A renderer without a particle system hears them and nothing happens.
    Nerin::GameObject* lone = CreateGameObject("lone", "Transform", "ParticleSystemRenderer", nullptr);
    m_Objects.push_back(lone);
    lone->QueryComponent<ParticleSystemRenderer>()->RendererBecameInvisible();
    EXPECT_EQ(RendererOf(ps).GetSortingFudge(), 0.0F);
}

TEST_F(ParticleDrawTest, BoundsCombineTheDrawnDescendantsInTheRenderersSpace)
{
    ParticleSystem& root = NewSystem(0);
    Transform* rootTransform = root.QueryComponent<Transform>();
    rootTransform->SetPosition(Vector3f(10.0F, 0.0F, 0.0F));
    ParticleSystem& worldChild = NewSystem(0, false, rootTransform);
    ParticleSystem& localChild = NewSystem(0, false, rootTransform);
    ParticleSystem& ownRenderer = NewSystem(0, true, rootTransform);
    root.GetReadOnlyState().useLocalSpace = false;
    worldChild.GetReadOnlyState().useLocalSpace = false;
    localChild.GetReadOnlyState().useLocalSpace = true;
    root.GetState().minMaxAABB = MinMaxAABB(Vector3f(9, -1, -1), Vector3f(11, 1, 1));        // world
    worldChild.GetState().minMaxAABB = MinMaxAABB(Vector3f(19, -1, -1), Vector3f(21, 1, 1)); // world
    localChild.GetState().minMaxAABB = MinMaxAABB(Vector3f(0, 4, 0), Vector3f(0, 5, 0));     // already local
    ownRenderer.GetState().minMaxAABB = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(-10.0F, 0.0F, 0.0F));
    MinMaxAABB bounds;
    ParticleSystemRenderer::CombineBoundsRec(root, bounds, true, worldToLocal);
    // The world-space child is brought in with the updated renderer's placement: (9..11) around 10.
    EXPECT_EQ(bounds.GetMin(), Vector3f(-1, -1, -1));
    EXPECT_EQ(bounds.GetMax(), Vector3f(11, 5, 1));
}
