// Halos on the recording device: handle numbering and reuse, the 21-vertex strip of a halo in camera
// space, the fade between one and two sizes in front of the camera, layers, the 3120 cap, the stored
// layout of the Halo component and the entries of halo components and lights.

#include "Tests/Runtime/Camera/Effects/EffectsTestSupport.h"

#include <cstring>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
struct StripVertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};

class HaloTest : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        SetHaloMaterialShader(&MakeShader(kEffectsPlainShader));
        m_Camera = &MakeCamera(Vector3f(0, 0, 0));
        GetRenderManagerPtr()->SetCurrentCamera(m_Camera);
    }
    std::vector<StripVertex> Drawn()
    {
        const std::vector<uint8_t>& arena = m_Device.GetRecordingDynamicVBO().vertexArena;
        std::vector<StripVertex> vertices(m_Device.GetRecordingDynamicVBO().releasedVertices);
        if (!vertices.empty())
            std::memcpy(vertices.data(), arena.data(), vertices.size() * sizeof(StripVertex));
        return vertices;
    }
    int AddHalo(const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers = 1)
    {
        const int handle = m_HaloManager->AddHalo();
        m_HaloManager->UpdateHalo(handle, position, color, size, layers);
        return handle;
    }
    Camera* m_Camera = nullptr;
};

std::vector<int> Handles(const HaloManager& manager)
{
    std::vector<int> handles;
    for (const HaloManager::Halo& halo : manager.GetHalos())
        handles.push_back(halo.handle);
    return handles;
}
}

TEST_F(HaloTest, HandlesFollowTheLastEntry)
{
    EXPECT_EQ(1, m_HaloManager->AddHalo());
    EXPECT_EQ(2, m_HaloManager->AddHalo());
    EXPECT_EQ(3, m_HaloManager->AddHalo());
    m_HaloManager->DeleteHalo(3);
    EXPECT_EQ(3, m_HaloManager->AddHalo()) << "deleting the last handle hands it out again";
    m_HaloManager->DeleteHalo(2);
    EXPECT_EQ((std::vector<int>{1, 3}), Handles(*m_HaloManager));
    EXPECT_EQ(4, m_HaloManager->AddHalo());
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Handles(*m_HaloManager));
    // Handles that name no entry change nothing.
    m_HaloManager->DeleteHalo(2);
    m_HaloManager->UpdateHalo(9, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 7, 1);
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Handles(*m_HaloManager));
    const HaloManager::Halo& fresh = m_HaloManager->GetHalos().back();
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), fresh.color);
    EXPECT_EQ(1.0F, fresh.size);
    EXPECT_EQ(1u, fresh.layers);
}

TEST_F(HaloTest, OneHaloIsAStripOf21VerticesAroundItsCentreInCameraSpace)
{
    AddHalo(Vector3f(1, 2, 10), ColorRGBA32(10, 20, 30, 40), 2.0F);
    m_HaloManager->RenderRenderable(false);
    ASSERT_EQ(1u, m_Device.CallsStartingWith("DynamicVBO::GetChunk 13 21 0 1").size());
    ASSERT_EQ(1u, m_Device.CallsStartingWith("DynamicVBO::ReleaseChunk 21 0").size());
    EXPECT_EQ(1u, m_Device.CallsStartingWith("DynamicVBO::DrawChunk").size());

    // Camera space: x and y as in the world, z negated (the camera looks down -z).
    const float x = 1, y = 2, z = -10, s = 2;
    const struct { float x, y, z, u, v; } C = {x, y, z + 0.333F * s, 0.5F, 0.5F}, L = {x - s, y, z, 0, 0.5F},
                                         BL = {x - s, y - s, z, 0, 0}, B = {x, y - s, z, 0.5F, 0}, BR = {x + s, y - s, z, 1, 0},
                                         R = {x + s, y, z, 1, 0.5F}, TR = {x + s, y + s, z, 1, 1}, T = {x, y + s, z, 0.5F, 1},
                                         TL = {x - s, y + s, z, 0, 1};
    const decltype(C) order[21] = {C, C, L, C, BL, C, B, C, BR, C, R, C, TR, C, T, C, TL, C, L, C, C};
    const std::vector<StripVertex> drawn = Drawn();
    ASSERT_EQ(21u, drawn.size());
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(order[i].x, drawn[size_t(i)].x, 1e-5F);
        EXPECT_NEAR(order[i].y, drawn[size_t(i)].y, 1e-5F);
        EXPECT_NEAR(order[i].z, drawn[size_t(i)].z, 1e-5F);
        EXPECT_EQ(order[i].u, drawn[size_t(i)].u);
        EXPECT_EQ(order[i].v, drawn[size_t(i)].v);
        EXPECT_EQ((std::vector<int>{10, 20, 30, 40}),
                  (std::vector<int>{drawn[size_t(i)].color[0], drawn[size_t(i)].color[1], drawn[size_t(i)].color[2], drawn[size_t(i)].color[3]}));
    }
}

TEST_F(HaloTest, TheViewAndWorldMatricesComeBack)
{
    AddHalo(Vector3f(0, 0, 10), ColorRGBA32(255, 255, 255, 255), 1.0F);
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetScale(Vector3f(2, 2, 2));
    m_Device.SetViewMatrix(view.GetPtr());
    m_Device.SetWorldMatrix(world.GetPtr());
    m_HaloManager->RenderRenderable(false);
    ASSERT_EQ(21u, m_Device.GetRecordingDynamicVBO().releasedVertices);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(view.GetPtr()[i], m_Device.GetViewMatrix()[i]) << i;
        EXPECT_EQ(world.GetPtr()[i], m_Device.GetWorldMatrix()[i]) << i;
    }
}

TEST_F(HaloTest, FadeBetweenOneAndTwoSizesInFront)
{
    const ColorRGBA32 color(200, 100, 50, 255);
    const float s = 2.0F;
    // Depth in front of the camera, whether drawn, and k (256: full colour).
    const struct { float depth; bool drawn; int k; } cases[] = {
        {0.5F * s, false, 0}, {s * 0.999F, false, 0}, {s, true, 1}, {1.5F * s, true, 129}, {2.0F * s, true, 256}, {5.0F * s, true, 256},
        {-3.0F, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.depth);
        const int handle = AddHalo(Vector3f(0, 0, c.depth), color, s);
        m_HaloManager->RenderRenderable(false);
        const std::vector<StripVertex> drawn = Drawn();
        ASSERT_EQ(c.drawn ? 21u : 0u, drawn.size());
        if (c.drawn)
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ(c.k == 256 ? color[i] : (color[i] * c.k) >> 8, drawn[0].color[i]) << "channel " << i;
            }
        m_HaloManager->DeleteHalo(handle);
    }
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), FadeHaloColor(ColorRGBA32(255, 255, 255, 255), -1.0F, 1.0F));
}

TEST_F(HaloTest, LayersOutsideTheCullingMaskAndReplacementShadersDrawNothing)
{
    AddHalo(Vector3f(0, 0, 10), ColorRGBA32(255, 255, 255, 255), 1.0F, 1u << 8);
    m_Camera->SetCullingMask(~(1u << 8));
    m_HaloManager->RenderRenderable(false);
    EXPECT_EQ(0u, m_Device.GetRecordingDynamicVBO().releasedVertices);
    m_Camera->SetCullingMask(1u << 8);
    m_HaloManager->RenderRenderable(false);
    EXPECT_EQ(21u, m_Device.GetRecordingDynamicVBO().releasedVertices);

    m_Device.ClearCalls();
    m_HaloManager->RenderRenderable(true);
    EXPECT_TRUE(m_Device.CallsStartingWith("DynamicVBO::").empty());
    // Without the built-in shader no halo is drawn.
    SetHaloMaterialShader(nullptr);
    m_HaloManager->RenderRenderable(false);
    EXPECT_TRUE(m_Device.CallsStartingWith("DynamicVBO::").empty());
}

TEST_F(HaloTest, OnlyTheFirst3120HalosAreDrawn)
{
    for (int i = 0; i < 3121; ++i)
        AddHalo(Vector3f(0, 0, 10), i == 3120 ? ColorRGBA32(1, 2, 3, 4) : ColorRGBA32(9, 9, 9, 9), 1.0F);
    m_HaloManager->RenderRenderable(false);
    ASSERT_EQ(1u, m_Device.CallsStartingWith("DynamicVBO::GetChunk 13 65520 0 1").size());
    const std::vector<StripVertex> drawn = Drawn();
    ASSERT_EQ(65520u, drawn.size());
    for (const StripVertex& v : drawn)
        ASSERT_EQ(9, v.color[0]);
}

TEST_F(HaloTest, TheDeviceRefusingRoomDrawsNothing)
{
    AddHalo(Vector3f(0, 0, 10), ColorRGBA32(255, 255, 255, 255), 1.0F);
    m_Device.GetRecordingDynamicVBO().refuseChunks = true;
    m_HaloManager->RenderRenderable(false);
    m_Device.GetRecordingDynamicVBO().refuseChunks = false;
    EXPECT_TRUE(m_Device.CallsStartingWith("DynamicVBO::ReleaseChunk").empty());
    EXPECT_TRUE(m_Device.CallsStartingWith("DynamicVBO::DrawChunk").empty());
}

TEST_F(HaloTest, TheManagerIsTheCameraRenderableAtQueue3000)
{
    const RenderManager::Renderables& renderables = GetRenderManagerPtr()->GetRenderables();
    ASSERT_EQ(1u, renderables.size());
    EXPECT_EQ(3000, renderables.begin()->first);
    m_HaloManager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1u, renderables.size()) << "awakened again, still once";
}

TEST_F(HaloTest, HaloComponentKeepsItsEntry)
{
    Nerin::GameObject& go = MakeGameObject("Glow", Vector3f(1, 2, 3), Quaternionf::identity, 5);
    Halo& halo = AddComponent<Halo>(go);
    ASSERT_NE(0, halo.GetHandle());
    ASSERT_EQ(1u, m_HaloManager->GetHalos().size());
    const HaloManager::Halo* entry = &m_HaloManager->GetHalos()[0];
    EXPECT_EQ(Vector3f(1, 2, 3), entry->position);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), entry->color);
    EXPECT_EQ(5.0F, entry->size);
    EXPECT_EQ(1u << 5, entry->layers);

    go.QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    entry = &m_HaloManager->GetHalos()[0];
    EXPECT_EQ(Vector3f(4, 5, 6), entry->position);

    halo.SetEnabled(false);
    EXPECT_EQ(0, halo.GetHandle());
    EXPECT_TRUE(m_HaloManager->GetHalos().empty());
    halo.SetEnabled(true);
    EXPECT_EQ(1u, m_HaloManager->GetHalos().size());
    go.Deactivate();
    EXPECT_TRUE(m_HaloManager->GetHalos().empty());
}

TEST_F(HaloTest, HaloStoredLayoutKeepsTheColourBytesInBothOrders)
{
    Halo& halo = MakeObject<Halo>();
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // Behaviour: game object reference, enabled byte and alignment; then r, g, b, a and the size.
        Bytes b(bigEndian);
        b.I32(0).I32(0).U8(1).Align().U8(10).U8(20).U8(30).U8(40).F32(2.5F);
        ASSERT_TRUE(ReadObjectBytes(halo, b.data(), bigEndian));
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), halo.GetColor());
        EXPECT_EQ(2.5F, halo.GetSize());
        if (!bigEndian)
        {
            EXPECT_EQ(b.data(), WriteObjectBytes(halo));
        }
    }
}

TEST_F(HaloTest, LightsWithTheirHaloOnKeepAnEntry)
{
    Nerin::GameObject& go = MakeGameObject("Light", Vector3f(0, 1, 2), Quaternionf::identity, 3);
    Light& light = AddComponent<Light>(go);
    light.SetColor(ColorRGBAf(1, 0.5F, 0, 1));
    light.SetIntensity(2.0F);
    light.SetRange(8.0F);
    EXPECT_EQ(0, light.GetHaloHandle());
    light.SetDrawHalo(true);
    ASSERT_NE(0, light.GetHaloHandle());
    ASSERT_EQ(1u, m_HaloManager->GetHalos().size());
    const HaloManager::Halo& entry = m_HaloManager->GetHalos()[0];
    // No render settings: halo strength 0.5, so f = 2 * 0.5 * 1 = 1.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), entry.color);
    EXPECT_EQ(4.0F, entry.size);
    EXPECT_EQ(Vector3f(0, 1, 2), entry.position);
    EXPECT_EQ(1u << 3, entry.layers);
    light.SetEnabled(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_TRUE(m_HaloManager->GetHalos().empty());
}
