// Lens flares on the recording device: entries and camera fade lists, the fade steps in and out of
// play, the open viewport bounds, the physics ray test (and no physics meaning nothing hides a flare),
// directional sources drawn at twice the near distance, the image table of the texture layouts, the
// element quads and colours, the lens flare component's entry and the stored layouts.

#include "Tests/Runtime/Camera/Effects/EffectsTestSupport.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
struct QuadVertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};

class RecordingRaycast : public IPhysics
{
public:
    bool PhysicsRaycastTest(const Ray& ray, float distance, uint32_t layerMask) override
    {
        rays.push_back(ray);
        distances.push_back(distance);
        masks.push_back(layerMask);
        return hit;
    }
    bool hit = false;
    std::vector<Ray> rays;
    std::vector<float> distances;
    std::vector<uint32_t> masks;
};

class FlareTest : public EffectsTest
{
protected:
    // The physics service installed before the test (the physics module's, when the program has it).
    IPhysics* const m_InstalledPhysics = GetIPhysics();
    void SetUp() override
    {
        EffectsTest::SetUp();
        SetFlareMaterialShader(&MakeShader(kEffectsPlainShader));
        m_Camera = &MakeCamera(Vector3f(0, 0, 0));
        GetRenderManagerPtr()->SetCurrentCamera(m_Camera);
        m_WasPlaying = IsWorldPlaying();
    }
    void TearDown() override
    {
        SetIPhysics(m_InstalledPhysics);
        SetIsWorldPlaying(m_WasPlaying);
        EffectsTest::TearDown();
    }
    FlareManager& Manager() { return FlareManager::Get(); }
    // A registered source of a flare asset (or none) seen by the current camera.
    int AddSource(const Vector3f& position, bool directional = false, Flare* flare = nullptr, uint32_t ignored = 0)
    {
        const int handle = Manager().AddFlare();
        Manager().UpdateFlare(handle, flare, position, directional, 1.0F, ColorRGBAf(1, 1, 1, 1), 1, ignored);
        return handle;
    }
    float Fade(int handle) { return (*Manager().GetFades(m_Camera))[size_t(handle)]; }
    Flare& MakeFlare(int layout = 0)
    {
        Flare& flare = MakeObject<Flare>();
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        Track(*texture);
        EXPECT_TRUE(texture->InitTexture(4, 8, kTexFormatRGBA32, 0, 1));
        flare.SetTexture(texture);
        flare.SetTextureLayout(layout);
        flare.SetUseFog(false);
        return flare;
    }
    std::vector<QuadVertex> Drawn()
    {
        const std::vector<uint8_t>& arena = m_Device.GetRecordingDynamicVBO().vertexArena;
        std::vector<QuadVertex> vertices(m_Device.GetRecordingDynamicVBO().releasedVertices);
        if (!vertices.empty())
            std::memcpy(vertices.data(), arena.data(), vertices.size() * sizeof(QuadVertex));
        return vertices;
    }
    Camera* m_Camera = nullptr;
    bool m_WasPlaying = true;
};
}

TEST_F(FlareTest, EntriesAreReusedAndStartAtZeroForEveryCamera)
{
    Manager().AddCamera(m_Camera);
    const int a = AddSource(Vector3f(0, 0, 10));
    const int b = AddSource(Vector3f(0, 0, 10));
    EXPECT_EQ(0, a);
    EXPECT_EQ(1, b);
    SetIsWorldPlaying(false);
    Manager().Update();
    EXPECT_EQ(1.0F, Fade(b));
    Manager().DeleteFlare(a);
    EXPECT_EQ(0, AddSource(Vector3f(0, 0, 10))) << "the freed entry comes back";
    EXPECT_EQ(0.0F, Fade(0));
    EXPECT_EQ(1.0F, Fade(1));
    const FlareManager::FlareEntry fresh = Manager().GetEntries()[size_t(Manager().AddFlare())];
    EXPECT_EQ(0xFFFFFFFFu, fresh.layers);
    EXPECT_EQ(0xFFFFFFFFu, fresh.ignoredLayers);
    EXPECT_EQ(0, fresh.flare);

    // Registering the camera again starts every flare at 0; unregistered cameras have no list.
    Manager().AddCamera(m_Camera);
    EXPECT_EQ(0.0F, Fade(1));
    Manager().RemoveCamera(m_Camera);
    EXPECT_EQ(nullptr, Manager().GetFades(m_Camera));
    Manager().RemoveCamera(m_Camera);
    Manager().Update();
}

TEST_F(FlareTest, FadeStepsAreThreeAndOneAndAHalfTimesTheFrameTime)
{
    TimeManager& time = MakeObject<TimeManager>();
    time.SetDeltaTimeHack(0.1F);
    SetManagerPtrInContext(ManagerContext::kTimeManager, &time);
    Manager().AddCamera(m_Camera);
    const int handle = AddSource(Vector3f(0, 0, 10));
    RecordingRaycast physics;
    SetIPhysics(&physics);

    SetIsWorldPlaying(true);
    const struct { bool hit; float fade; } steps[] = {
        {false, 0.3F}, {false, 0.6F}, {false, 0.9F}, {false, 1.0F}, {true, 0.85F}, {true, 0.7F}, {false, 1.0F},
    };
    for (const auto& s : steps)
    {
        physics.hit = s.hit;
        Manager().Update();
        EXPECT_NEAR(s.fade, Fade(handle), 1e-5F);
    }
    for (int i = 0; i < 7; ++i)
    {
        physics.hit = true;
        Manager().Update();
    }
    EXPECT_EQ(0.0F, Fade(handle));

    // Outside play the steps are 3 and 1.5: one update jumps all the way.
    SetIsWorldPlaying(false);
    physics.hit = false;
    Manager().Update();
    EXPECT_EQ(1.0F, Fade(handle));
    physics.hit = true;
    Manager().Update();
    EXPECT_EQ(0.0F, Fade(handle));
}

TEST_F(FlareTest, ViewportBoundsAreOpen)
{
    // An orthographic camera of half-size 5 over the 64 x 64 window: x = -5 is viewport 0, x = 5 is 1.
    m_Camera->SetOrthographic(true);
    m_Camera->SetOrthographicSize(5.0F);
    Manager().AddCamera(m_Camera);
    SetIsWorldPlaying(false);
    const struct { Vector3f position; bool visible; } cases[] = {
        {Vector3f(0, 0, 10), true},    {Vector3f(-5, 0, 10), false}, {Vector3f(5, 0, 10), false},   {Vector3f(0, -5, 10), false},
        {Vector3f(0, 5, 10), false},   {Vector3f(-4.9F, 4.9F, 10), true}, {Vector3f(0, 0, 99), true}, {Vector3f(0, 0, 100.5F), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
        const int handle = AddSource(c.position);
        Manager().Update();
        EXPECT_EQ(c.visible ? 1.0F : 0.0F, Fade(handle));
        Manager().DeleteFlare(handle);
    }
}

TEST_F(FlareTest, RaysGoFromTheCameraToTheSourceOrAgainstItsDirection)
{
    Nerin::GameObject& go = m_Camera->GetGameObject();
    go.QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    Manager().AddCamera(m_Camera);
    SetIsWorldPlaying(false);
    RecordingRaycast physics;
    SetIPhysics(&physics);

    AddSource(Vector3f(1, 2, 13), false, nullptr, 0x30);
    AddSource(Vector3f(0, 0, -1), true, nullptr, 0x6);
    // A source whose own layer is ignored is never tested and keeps its fade.
    AddSource(Vector3f(1, 2, 13), false, nullptr, 0x1);
    Manager().Update();
    ASSERT_EQ(2u, physics.rays.size());
    EXPECT_EQ(Vector3f(1, 2, 3), physics.rays[0].GetOrigin());
    EXPECT_NEAR(1.0F, physics.rays[0].GetDirection().z, 1e-6F);
    EXPECT_FLOAT_EQ(10.0F, physics.distances[0]);
    EXPECT_EQ(~0x30u, physics.masks[0]);
    EXPECT_EQ(Vector3f(1, 2, 3), physics.rays[1].GetOrigin());
    EXPECT_EQ(Vector3f(0, 0, 1), physics.rays[1].GetDirection());
    EXPECT_EQ(10000.0F, physics.distances[1]);
    EXPECT_EQ(~0x6u, physics.masks[1]);
    EXPECT_EQ(1.0F, Fade(0));
    EXPECT_EQ(1.0F, Fade(1));
    EXPECT_EQ(0.0F, Fade(2));

    // No physics: nothing hides a flare.
    SetIPhysics(nullptr);
    physics.hit = true;
    Manager().AddCamera(m_Camera);
    Manager().Update();
    EXPECT_EQ(1.0F, Fade(0));
}

TEST_F(FlareTest, DirectionalSourcesAreDrawnAtTwiceTheNearDistance)
{
    Flare& flare = MakeFlare();
    flare.GetElements()[0].m_Position = 0.0F;
    Manager().AddCamera(m_Camera);
    SetIsWorldPlaying(false);
    const struct { Vector3f direction; float x, y, z; } cases[] = {
        {Vector3f(0, 0, -1), 0, 0, -1.0F},
        // Forward (0.28, 0, -0.96): drawn at camera + 2 * near * (-0.28, 0, 0.96), in camera space x = -0.28,
        // z = -0.96 (inside the 60 degree view, as the test of the opposite point finds).
        {Vector3f(0.28F, 0, -0.96F), -0.28F, 0, -0.96F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const int handle = AddSource(c.direction, true, &flare);
        m_Device.ClearCalls();
        Manager().RenderFlares();
        const std::vector<QuadVertex> drawn = Drawn();
        ASSERT_EQ(4u, drawn.size());
        for (const QuadVertex& v : drawn)
            EXPECT_NEAR(c.z, v.z, 1e-5F);
        const float cx = (drawn[0].x + drawn[2].x) * 0.5F, cy = (drawn[0].y + drawn[2].y) * 0.5F;
        EXPECT_NEAR(c.x, cx, 1e-5F);
        EXPECT_NEAR(c.y, cy, 1e-5F);
        Manager().DeleteFlare(handle);
    }
}

TEST_F(FlareTest, ImageRectanglesOfTheLayouts)
{
    const float hx = 0.01F, hy = 0.02F;
    const struct { int layout, image; float x0, y0, x1, y1; } cases[] = {
        {0, 0, hx, hy, 1 - hx, 0.5F - hy},
        {0, 1, hx, 0.5F + hy, 0.5F - hx, 0.75F - hy},
        {0, 4, 0.5F + hx, 0.75F + hy, 1 - hx, 1 - hy},
        {1, 0, 0, 0, 1 - hx, 0.5F - hy},
        {1, 1, 0, 0.5F, 0.5F - hx, 0.75F - hy},
        {1, 2, 0, 0.75F, 0.5F - hx, 1 - hy},
        {1, 3, 0.5F + hx, 0.5F + hy, 0.75F - hx, 0.625F - hy},
        {1, 10, 0.75F + hx, 0.875F + hy, 1 - hx, 1 - hy},
        {2, 0, hx, hy, 1 - hx, 1 - hy},
        {3, 3, 0.5F + hx, 0.5F + hy, 1 - hx, 1 - hy},
        // Past the grid: the cell below the sheet.
        {3, 5, 0.5F + hx, 1 + hy, 1 - hx, 1.5F - hy},
        {5, 15, 0.75F + hx, 0.75F + hy, 1 - hx, 1 - hy},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image);
        float x0, y0, x1, y1;
        Flare::GetImageRect(c.layout, c.image, hx, hy, x0, y0, x1, y1);
        EXPECT_FLOAT_EQ(c.x0, x0);
        EXPECT_FLOAT_EQ(c.y0, y0);
        EXPECT_FLOAT_EQ(c.x1, x1);
        EXPECT_FLOAT_EQ(c.y1, y1);
    }
}

TEST_F(FlareTest, ElementQuadsAndColours)
{
    // A 4 x 8 texture: the half-texel inset is (0.125, 0.0625).
    Flare& flare = MakeFlare(2);
    flare.AwakeFromLoad(kDidLoadFromDisk);
    const Vector3f p(0, 0, -10);
    const struct
    {
        const char* name;
        float position;
        bool rotate, zoom, useLight, fade;
        // Corners 0 and 1 of the quad.
        float x0, y0, x1, y1;
        int red;
    } cases[] = {
        // h = 0.5 * -10 * 0.01 = -0.05; with zoom and intensity 0.5, -0.025.
        {"plain", 0, false, false, true, true, 0.05F, 0.05F, -0.05F, 0.05F, 64},
        {"zoom", 0, false, true, true, true, 0.025F, 0.025F, -0.025F, 0.025F, 64},
        // At the view centre the direction is (1, 0): a = 1.4 h, b = 0.
        {"rotate", 0, true, false, true, true, 0.07F, 0, 0, 0.07F, 64},
        {"light colour without fade", 0, false, false, true, false, 0.05F, 0.05F, -0.05F, 0.05F, 128},
        {"no light colour", 0, false, false, false, false, 0.05F, 0.05F, -0.05F, 0.05F, 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Flare::FlareElement& e = flare.GetElements()[0];
        e.m_Position = c.position;
        e.m_Size = 0.5F;
        e.m_Rotate = c.rotate;
        e.m_Zoom = c.zoom;
        e.m_UseLightColor = c.useLight;
        e.m_Fade = c.fade;
        e.m_Color = ColorRGBAf(1, 1, 1, 1);
        e.m_ImageIndex = 0;
        ChannelAssigns channels;
        // Light colour red 0.5: with light colour and fade 0.5 x 0.5; without fade 0.5; without light colour
        // the intensity 0.5.
        flare.Render(p, 0.5F, ColorRGBAf(0.5F, 1, 1, 1), channels);
        const std::vector<QuadVertex> drawn = Drawn();
        ASSERT_EQ(4u, drawn.size());
        EXPECT_NEAR(c.x0, drawn[0].x, 1e-6F);
        EXPECT_NEAR(c.y0, drawn[0].y, 1e-6F);
        EXPECT_NEAR(c.x1, drawn[1].x, 1e-6F);
        EXPECT_NEAR(c.y1, drawn[1].y, 1e-6F);
        EXPECT_EQ(c.red, drawn[0].color[0]);
        // Texture coordinates: vertex 0 (x1, 1 - y0), vertex 2 (x0, 1 - y1) of the inset whole sheet.
        EXPECT_FLOAT_EQ(1 - 0.125F, drawn[0].u);
        EXPECT_FLOAT_EQ(1 - 0.0625F, drawn[0].v);
        EXPECT_FLOAT_EQ(0.125F, drawn[2].u);
        EXPECT_FLOAT_EQ(0.0625F, drawn[2].v);
    }
    // Position 1 puts the element on the view centre, 2 mirrors it.
    Flare::FlareElement& e = flare.GetElements()[0];
    e.m_Rotate = false;
    for (const auto& m : {std::make_pair(1.0F, 0.0F), std::make_pair(2.0F, -3.0F)})
    {
        e.m_Position = m.first;
        ChannelAssigns channels;
        flare.Render(Vector3f(3, 0, -10), 1.0F, ColorRGBAf(1, 1, 1, 1), channels);
        const std::vector<QuadVertex> drawn = Drawn();
        ASSERT_EQ(4u, drawn.size());
        EXPECT_NEAR(m.second, (drawn[0].x + drawn[2].x) * 0.5F, 1e-5F);
    }
}

TEST_F(FlareTest, LensFlareKeepsItsEntry)
{
    Flare& flare = MakeFlare();
    Nerin::GameObject& go = MakeGameObject("Source", Vector3f(1, 2, 3), Quaternionf::identity, 4);
    LensFlare& lens = AddComponent<LensFlare>(go);
    EXPECT_EQ(1.0F, lens.GetBrightness());
    EXPECT_EQ(6u, lens.GetIgnoreLayers());
    ASSERT_NE(-1, lens.GetHandle());
    lens.SetFlare(&flare);
    lens.SetBrightness(0.25F);
    const FlareManager::FlareEntry* entry = &Manager().GetEntries()[size_t(lens.GetHandle())];
    EXPECT_EQ(flare.GetInstanceID(), entry->flare);
    EXPECT_EQ(Vector3f(1, 2, 3), entry->position);
    EXPECT_EQ(0.25F, entry->brightness);
    EXPECT_EQ(1u << 4, entry->layers);
    EXPECT_EQ(6u, entry->ignoredLayers);
    EXPECT_FALSE(entry->directional);
    go.QueryTransform()->SetPosition(Vector3f(7, 8, 9));
    entry = &Manager().GetEntries()[size_t(lens.GetHandle())];
    EXPECT_EQ(Vector3f(7, 8, 9), entry->position);
    const int handle = lens.GetHandle();
    lens.SetEnabled(false);
    EXPECT_EQ(-1, lens.GetHandle());
    EXPECT_FALSE(Manager().GetEntries()[size_t(handle)].used);
}

TEST_F(FlareTest, FlareLayerRegistersItsCamera)
{
    FlareLayer& layer = AddComponent<FlareLayer>(m_Camera->GetGameObject());
    ASSERT_NE(nullptr, Manager().GetFades(m_Camera));
    layer.SetEnabled(false);
    EXPECT_EQ(nullptr, Manager().GetFades(m_Camera));
}

TEST_F(FlareTest, LightsWithAFlareKeepAnEntry)
{
    Flare& flare = MakeFlare();
    Nerin::GameObject& go = MakeGameObject("Sun", Vector3f(0, 5, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265358979F / 2.0F), 2);
    Light& light = AddComponent<Light>(go);
    light.SetType(kLightDirectional);
    light.SetFlare(&flare);
    ASSERT_NE(-1, light.GetFlareHandle());
    const FlareManager::FlareEntry& entry = Manager().GetEntries()[size_t(light.GetFlareHandle())];
    EXPECT_TRUE(entry.directional);
    EXPECT_NEAR(1.0F, entry.position.x, 1e-5F) << "the light's forward axis";
    EXPECT_EQ(1.0F, entry.brightness) << "the flare strength without render settings";
    EXPECT_EQ(6u, entry.ignoredLayers);
    EXPECT_EQ(1u << 2, entry.layers);
    const int handle = light.GetFlareHandle();
    light.SetEnabled(false);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(Manager().GetEntries()[size_t(handle)].used);
}

TEST_F(FlareTest, StoredLayouts)
{
    Flare& flare = MakeObject<Flare>();
    Bytes b;
    // Name, texture reference, layout, two elements, fog; no alignment after the bools.
    b.I32(4).U8('S').U8('u').U8('n').U8('s').I32(0).I32(0).I32(3).I32(2);
    b.U32(5).F32(0.5F).F32(2).F32(1).F32(0.5F).F32(0.25F).F32(1).U8(1).U8(0).U8(1).U8(0);
    b.U32(1).F32(1.5F).F32(3).F32(0).F32(0).F32(0).F32(0).U8(0).U8(1).U8(0).U8(1);
    b.U8(1);
    ASSERT_TRUE(ReadObjectBytes(flare, b.data(), false));
    EXPECT_EQ(3, flare.GetTextureLayout());
    ASSERT_EQ(2u, flare.GetElements().size());
    EXPECT_EQ(5u, flare.GetElements()[0].m_ImageIndex);
    EXPECT_EQ(0.25F, flare.GetElements()[0].m_Color.b);
    EXPECT_TRUE(flare.GetElements()[0].m_UseLightColor);
    EXPECT_FALSE(flare.GetElements()[0].m_Rotate);
    EXPECT_TRUE(flare.GetElements()[1].m_Rotate);
    EXPECT_TRUE(flare.GetElements()[1].m_Fade);
    EXPECT_TRUE(flare.GetUseFog());
    EXPECT_EQ(b.data(), WriteObjectBytes(flare));

    LensFlare& lens = MakeObject<LensFlare>();
    Bytes l(true);
    l.I32(0).I32(0).U8(0).Align().I32(0).I32(0).F32(1).F32(0.5F).F32(0).F32(1).F32(2).U32(0x12345678u).U8(1);
    ASSERT_TRUE(ReadObjectBytes(lens, l.data(), true));
    EXPECT_EQ(2.0F, lens.GetBrightness());
    EXPECT_EQ(0.5F, lens.GetColor().g);
    EXPECT_EQ(0x12345678u, lens.GetIgnoreLayers());
    EXPECT_TRUE(lens.GetDirectional());
}

TEST_F(FlareTest, ACameraDrawsFlaresOnlyWithAnEnabledFlareLayer)
{
    Flare& flare = MakeFlare();
    AddSource(Vector3f(0, 0, 10), false, &flare);
    FlareLayer& layer = AddComponent<FlareLayer>(m_Camera->GetGameObject());
    SetIsWorldPlaying(false);
    const struct { bool enabled; size_t chunks; } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.enabled);
        layer.SetEnabled(c.enabled);
        m_Device.ClearCalls();
        m_Camera->Render(kCameraRenderBindTarget);
        // One quad chunk (channel mask 13, four vertices, quad mode) for the source's one element.
        EXPECT_EQ(c.chunks, m_Device.CallsStartingWith("DynamicVBO::GetChunk 13 4 0 2").size());
    }
}
