// The legacy particle renderer on the recording device with a current camera: the size limit at a
// particle's depth, the tail of 3D-stretched quads and of the bounds, the frames of a texture sheet, the
// back-to-front sort of mode 2, and visibility following the emitter.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Math/PolynomialSinCos.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
struct DrawnVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(DrawnVertex) == 36, "the drawn vertex layout");

class LegacyParticleRendererTest : public ::testing::Test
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
        m_Objects.push_back(go->GetInstanceID());
        camera = go->QueryComponent<Camera>();
        camera->SetFar(100.0F);
        GetRenderManager().SetCurrentCamera(camera);
        // Particle positions are camera-space positions.
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* o = Object::IDToPointerNoThreadCheck(*it))
                DestroyObjectHighLevel(static_cast<Nerin::GameObject*>(o), true);
        m_Objects.clear();
        RenderManager::UpdateAllRenderers();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        SetGfxDevice(nullptr);
    }
    // An emitter with a renderer and the given particles (size, energy 1 of start energy 1, at rest).
    ParticleRenderer& MakeRenderer(const std::vector<Vector3f>& positions, float size = 1.0F)
    {
        Nerin::GameObject* go = CreateGameObject("particles", "Transform", "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        emitter = go->QueryComponent<EllipsoidParticleEmitter>();
        for (const Vector3f& p : positions)
            emitter->Emit(p, Vector3f(0, 0, 0), size, 1.0F, ColorRGBA32(255, 255, 255, 255), 0.0F, 0.0F);
        return *go->QueryComponent<ParticleRenderer>();
    }
    std::vector<DrawnVertex> Draw(ParticleRenderer& renderer)
    {
        device.GetRecordingDynamicVBO().vertexArena.assign(device.GetRecordingDynamicVBO().vertexArena.size(), 0);
        ChannelAssigns channels;
        renderer.Render(0, channels);
        const size_t count = 4 * size_t(emitter->GetParticleCount());
        std::vector<DrawnVertex> out(count);
        std::memcpy(out.data(), device.GetRecordingDynamicVBO().vertexArena.data(), count * sizeof(DrawnVertex));
        return out;
    }

    RecordingGfxDevice device;
    Camera* camera = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(LegacyParticleRendererTest, DrawnSizeIsLimitedAtTheParticlesDepth)
{
    const float farWidth = camera->CalculateFarPlaneWorldSpaceLength();
    ASSERT_GT(farWidth, 0.0F);
    // The fraction that makes the limit 2 at depth 10 (a far plane 80 wide at 100 with 0.25), and 0.4.
    const struct
    {
        float fraction;
        float side;
    } cases[] = {{0.25F, 1.0F}, {0.05F, 0.4F}};
    for (const auto& c : cases)
    {
        ParticleRenderer& renderer = MakeRenderer({Vector3f(0, 0, -10)});
        renderer.m_MaxParticleSize = c.fraction * 80.0F / farWidth;
        const std::vector<DrawnVertex> v = Draw(renderer);
        EXPECT_NEAR(v[1].position.x - v[0].position.x, c.side, 1e-4F);
        EXPECT_NEAR(v[0].position.y - v[3].position.y, c.side, 1e-4F);
        EXPECT_EQ(v[0].position.z, -10.0F);
        EXPECT_EQ(v[0].normal, Vector3f(0, 0, 1));
    }
}

TEST_F(LegacyParticleRendererTest, StretchedQuadsTrailBehindAndWidenTheBounds)
{
    ParticleRenderer& renderer = MakeRenderer({Vector3f(0, 0, -10)}, 0.5F);
    renderer.m_StretchParticles = kStretch3D;
    renderer.m_MaxParticleSize = 100.0F;
    emitter->GetParticles()[0].velocity = Vector3f(3, 0, 0);
    const std::vector<DrawnVertex> v = Draw(renderer);
    EXPECT_NEAR(v[0].position.x - v[1].position.x, 1.0F, 1e-5F) << "length scale 2 x size 0.5, behind the particle";
    EXPECT_NEAR(v[0].position.x, 0.0F, 1e-5F);
    MinMaxAABB bounds(Vector3f(0, 0, -10), Vector3f(0, 0, -10));
    renderer.AdjustBoundsForStretch(*emitter, bounds);
    EXPECT_NEAR(bounds.m_Min.x, -1.0F, 1e-5F);

    emitter->GetParticles()[0].velocity = Vector3f(0.001F, 0, 0);
    const std::vector<DrawnVertex> still = Draw(renderer);
    EXPECT_EQ(still[0].position.x, still[1].position.x) << "a slow particle draws a zero-length quad";
}

TEST_F(LegacyParticleRendererTest, TheSheetPlaysOverTheParticlesLife)
{
    ParticleRenderer& renderer = MakeRenderer({Vector3f(0, 0, -10), Vector3f(1, 0, -10)});
    renderer.SetUVAnimationXTile(4);
    renderer.SetUVAnimationYTile(2);
    ASSERT_EQ(renderer.GetUVFrames().size(), 8u);
    const Rectf& first = renderer.GetUVFrames()[0];
    EXPECT_EQ(first.x, 0.0F);
    EXPECT_EQ(first.y, 0.5F);
    EXPECT_EQ(first.width, 0.25F);
    EXPECT_EQ(first.height, 0.5F);
    emitter->GetParticles()[1].energy = 0.5F;
    const std::vector<DrawnVertex> v = Draw(renderer);
    EXPECT_EQ(v[0].uv, Vector2f(0.0F, 1.0F)) << "a new particle shows frame 0";
    EXPECT_EQ(v[4].uv, Vector2f(0.0F, 0.5F)) << "half life shows frame 4, (0, 0, 0.25, 0.5)";
    EXPECT_EQ(v[6].uv, Vector2f(0.25F, 0.0F));

    renderer.SetUVAnimationXTile(0);
    renderer.SetUVAnimationYTile(1);
    EXPECT_TRUE(renderer.GetUVFrames().empty()) << "one tile is the whole texture";
    renderer.SetUVAnimationCycles(-1.0F);
    EXPECT_EQ(renderer.GetUVAnimation().cycles, 0.0F);
}

TEST_F(LegacyParticleRendererTest, SortedBillboardsReorderTheEmittersParticles)
{
    ParticleRenderer& renderer = MakeRenderer({Vector3f(0, 0, -1), Vector3f(0, 0, -5), Vector3f(0, 0, -3)});
    renderer.m_StretchParticles = kSortedBillboard;
    Draw(renderer);
    std::vector<float> zs;
    for (const Particle& p : emitter->GetParticles())
        zs.push_back(p.position.z);
    EXPECT_EQ(zs, (std::vector<float>{-5, -3, -1}));
}

TEST_F(LegacyParticleRendererTest, RotationTurnsTheCorners)
{
    ParticleRenderer& renderer = MakeRenderer({Vector3f(0, 0, -10)});
    renderer.m_MaxParticleSize = 100.0F;
    emitter->GetParticles()[0].rotation = 1.5707964F;
    const std::vector<DrawnVertex> v = Draw(renderer);
    EXPECT_NEAR(v[0].position.x, 0.5F, 1e-5F) << "(-h, h) turns into (h, h)";
    EXPECT_NEAR(v[0].position.y, 0.5F, 1e-5F);
}

namespace
{
// Camera-facing quads one particle at a time, as written down for the renderer: what the four-at-a-time
// writer of modes 0 and 2 must give bit for bit.
void ModelBillboards(const ParticleArray& particles, const Matrix4x4f& view, float a, float b, const ParticleRenderer::FrameArray& frames, float cycles,
                     bool swizzle, std::vector<DrawnVertex>& out)
{
    const uint32_t frameCount = uint32_t(frames.size());
    const uint32_t steps = frameCount > 0 ? uint32_t(float(frameCount) * cycles) : 0;
    for (const Particle& p : particles)
    {
        const Vector3f P = view.MultiplyPoint3(p.position);
        const float h = std::min(P.z * a + b, p.size) * 0.5F;
        float sine, cosine;
        FastSinCos(p.rotation, sine, cosine);
        const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
        Rectf frame(0.0F, 0.0F, 1.0F, 1.0F);
        if (frameCount > 0)
        {
            const float life = p.startEnergy != 0.0F ? std::clamp(p.energy / p.startEnergy, 0.0F, 1.0F) : 0.0F;
            frame = frames[uint32_t((1.0F - life) * float(steps)) % frameCount];
        }
        const Vector2f uv[4] = {Vector2f(frame.x, frame.y + frame.height), Vector2f(frame.x + frame.width, frame.y + frame.height),
                                Vector2f(frame.x + frame.width, frame.y), Vector2f(frame.x, frame.y)};
        ColorRGBA32 color = p.color;
        if (swizzle)
            std::swap(color.r, color.b);
        for (int k = 0; k < 4; ++k)
        {
            const float ox = offsets[k][0], oy = offsets[k][1];
            const float x = p.rotation != 0.0F ? ox * cosine + oy * sine : ox;
            const float y = p.rotation != 0.0F ? -ox * sine + oy * cosine : oy;
            DrawnVertex v;
            v.position = Vector3f(P.x + x, P.y + y, P.z);
            v.normal = Vector3f(0.0F, 0.0F, 1.0F);
            v.color = color;
            v.uv = uv[k];
            out.push_back(v);
        }
    }
}
} // namespace

TEST_F(LegacyParticleRendererTest, BillboardBlocksMatchTheParticleByParticleModel)
{
    // A turned and moved view, so that every matrix term counts.
    Matrix4x4f view;
    view.SetTRS(Vector3f(0.5F, -1.25F, -3.0F), EulerToQuaternion(Vector3f(0.3F, -0.7F, 0.2F)), Vector3f(1.0F, 1.0F, 1.0F));
    device.SetViewMatrix(view.GetPtr());
    const struct
    {
        const char* name;
        size_t count;
        int mode;
        bool frames;
        bool swizzle;
        bool unturned;
    } cases[] = {
        {"one", 1, kBillboard, false, false, false},
        {"three", 3, kBillboard, true, false, false},
        {"one block", 4, kBillboard, false, true, false},
        {"odd", 7, kBillboard, true, true, false},
        {"many", 133, kBillboard, false, false, false},
        {"unturned", 11, kBillboard, false, false, true},
        {"sorted, odd", 37, kSortedBillboard, true, false, false},
    };
    // Blocks of four mix turned and unturned particles, then are all turned; one case turns none.
    const float rotations[] = {0.0F, -0.0F, 0.25F, -2.5F, 1.5707964F, 9000.0F, -1.0e6F, std::nanf("")};
    const bool savedSwizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    uint32_t seed = 5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleRenderer& renderer = MakeRenderer({});
        renderer.m_StretchParticles = c.mode;
        renderer.m_MaxParticleSize = 0.05F;
        renderer.SetUVAnimationXTile(c.frames ? 4 : 1);
        renderer.SetUVAnimationYTile(c.frames ? 2 : 1);
        renderer.SetUVAnimationCycles(1.5F);
        gGraphicsCaps.needsToSwizzleVertexColors = c.swizzle;
        Rand rng(seed++);
        ParticleArray& particles = emitter->GetParticles();
        for (size_t i = 0; i < c.count; ++i)
        {
            Particle p{};
            p.position = Vector3f(rng.GetFloat() * 8.0F - 4.0F, rng.GetFloat() * 8.0F - 4.0F, -1.0F - 60.0F * rng.GetFloat());
            p.size = 0.05F + 2.0F * rng.GetFloat();
            p.rotation = c.unturned ? (i % 2 == 0 ? 0.0F : -0.0F) : rotations[i % 8] + (i >= 8 ? rng.GetFloat() : 0.0F);
            p.startEnergy = i % 9 == 8 ? 0.0F : 2.0F;
            p.energy = 2.0F * rng.GetFloat();
            p.color = ColorRGBA32(uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()));
            particles.push_back(p);
        }
        const std::vector<DrawnVertex> drawn = Draw(renderer);
        const float farWidth = camera->CalculateFarPlaneWorldSpaceLength();
        const float a = -farWidth * renderer.m_MaxParticleSize / camera->GetFar();
        std::vector<DrawnVertex> model;
        // Mode 2 has sorted the emitter's records; the quads follow that order.
        ModelBillboards(particles, view, a, 0.0F, renderer.GetUVFrames(), renderer.GetUVAnimation().cycles, c.swizzle, model);
        ASSERT_EQ(drawn.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(std::memcmp(&drawn[i], &model[i], sizeof(DrawnVertex)), 0) << "vertex " << i << " of particle " << i / 4;
    }
    gGraphicsCaps.needsToSwizzleVertexColors = savedSwizzle;
}

namespace
{
// A dynamic buffer whose chunk starts `offset` bytes past a 32-byte boundary.
class OffsetDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t maxVertices, uint32_t, RenderMode, void** outVertices, void** outIndices) override
    {
        storage.assign(sizeof(DrawnVertex) * maxVertices + 64, 0xCD);
        const uintptr_t boundary = (reinterpret_cast<uintptr_t>(storage.data()) + 31) & ~uintptr_t(31);
        vertices = reinterpret_cast<uint8_t*>(boundary) + offset;
        *outVertices = vertices;
        if (outIndices != nullptr)
            *outIndices = nullptr;
        m_IsInsideChunk = true;
        return true;
    }
    void ReleaseChunk(uint32_t, uint32_t) override { m_IsInsideChunk = false; }
    void DrawChunk(const ChannelAssigns&) override {}

    size_t offset = 0;
    std::vector<uint8_t> storage;
    uint8_t* vertices = nullptr;
};

class OffsetBufferDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return buffer; }
    OffsetDynamicVBO buffer;
};
} // namespace

// Where the processor has AVX2, modes 0 and 2 write eight quads at a time in 32-byte stores laid out by
// the chunk's place against 32-byte boundaries: both widths and both places give the same bytes.
TEST_F(LegacyParticleRendererTest, BillboardBlocksAreTheSameAtBothWidthsAndChunkPlaces)
{
    struct RestoreEightLanes
    {
        ~RestoreEightLanes() { ParticleSimdAllowEightLanes(true); }
    } restore;
    Matrix4x4f view;
    view.SetTRS(Vector3f(0.5F, -1.25F, -3.0F), EulerToQuaternion(Vector3f(0.3F, -0.7F, 0.2F)), Vector3f(1.0F, 1.0F, 1.0F));
    OffsetBufferDevice offsetDevice;
    offsetDevice.SetViewMatrix(view.GetPtr());
    const bool savedSwizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const float rotations[] = {0.0F, -0.0F, 0.25F, -2.5F, 1.5707964F, 9000.0F, -1.0e6F, std::nanf(""), 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    const struct
    {
        const char* name;
        size_t count;
        bool frames;
        bool swizzle;
    } cases[] = {{"blocks of eight, four and one", 45, false, false}, {"frames", 29, true, false}, {"blue first", 21, false, true}};
    uint32_t seed = 17;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleRenderer& renderer = MakeRenderer({});
        renderer.m_MaxParticleSize = 0.05F;
        renderer.SetUVAnimationXTile(c.frames ? 4 : 1);
        renderer.SetUVAnimationYTile(c.frames ? 2 : 1);
        gGraphicsCaps.needsToSwizzleVertexColors = c.swizzle;
        Rand rng(seed++);
        for (size_t i = 0; i < c.count; ++i)
        {
            Particle p{};
            p.position = Vector3f(rng.GetFloat() * 8.0F - 4.0F, rng.GetFloat() * 8.0F - 4.0F, -1.0F - 60.0F * rng.GetFloat());
            p.size = 0.05F + 2.0F * rng.GetFloat();
            // Blocks with every lane turned, some turned and none turned.
            p.rotation = (i / 8) % 3 == 0 ? rng.GetFloat() * 6.0F - 3.0F : rotations[i % 16];
            p.startEnergy = 2.0F;
            p.energy = 2.0F * rng.GetFloat();
            p.color = ColorRGBA32(uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()));
            emitter->GetParticles().push_back(p);
        }
        SetGfxDevice(&offsetDevice);
        std::vector<uint8_t> reference;
        for (int eightLanes = 0; eightLanes < 2; ++eightLanes)
            for (size_t offset : {0, 16})
            {
                ParticleSimdAllowEightLanes(eightLanes == 1);
                offsetDevice.buffer.offset = offset;
                renderer.Render(0, ChannelAssigns());
                const uint8_t* drawn = offsetDevice.buffer.vertices;
                const std::vector<uint8_t> bytes(drawn, drawn + 4 * c.count * sizeof(DrawnVertex));
                if (reference.empty())
                    reference = bytes;
                else
                    EXPECT_EQ(bytes, reference) << (eightLanes == 1 ? "eight" : "four") << " lanes, chunk " << offset << " bytes past a boundary";
            }
        SetGfxDevice(&device);
    }
    gGraphicsCaps.needsToSwizzleVertexColors = savedSwizzle;
}

TEST_F(LegacyParticleRendererTest, VisibilityFollowsTheEmitter)
{
    ParticleRenderer& renderer = MakeRenderer({});
    renderer.UpdateRenderer();
    EXPECT_FALSE(renderer.GetVisible());
    emitter->Emit(Vector3f(0, 0, -2), Vector3f(0, 0, 0), 1.0F, 1.0F, ColorRGBA32(255, 255, 255, 255), 0.0F, 0.0F);
    renderer.UpdateRenderer();
    EXPECT_TRUE(renderer.GetVisible());
    device.ClearCalls();
    emitter->ClearParticles();
    renderer.Render(0, ChannelAssigns());
    EXPECT_TRUE(device.Calls().empty()) << "nothing is drawn without particles";
}
