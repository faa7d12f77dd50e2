// The particle system renderer's stored form against bytes written by Python's struct module (the
// renderer's fields by the renderers' own layout script), its defaults, its consistency check, and the
// bounds the frame update hands it.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
ParticleSystemRenderer* NewRenderer()
{
    auto* renderer = static_cast<ParticleSystemRenderer*>(Object::Produce(ClassID(ParticleSystemRenderer), 0, kMemBaseObject, kObjectCreateDefault));
    renderer->Reset();
    return renderer;
}

std::vector<uint8_t> PythonRendererBytes(bool big)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/make_particle_renderer.py", std::string(big ? "be" : "le") + " 0 11 0 13 0"));
    return run.Output();
}

// The renderer's own fields as the script writes them.
void SetRendererBase(ParticleSystemRenderer& renderer)
{
    renderer.m_CastShadows = false;
    renderer.m_ReceiveShadows = true;
    renderer.SetLightmapIndexInt(255);
    renderer.SetLightmapST(Vector4f(1.0F, 1.0F, 0.0F, 0.0F));
    renderer.SetUseLightProbes(true);
}
} // namespace

TEST(ParticleSystemRendererLayout, MatchesPythonBytesInBothByteOrders)
{
    ParticleSystemRenderer* written = NewRenderer();
    SetRendererBase(*written);
    ParticleSystemRendererData& data = written->GetData();
    data.renderMode = kParticleSystemRenderStretched;
    data.maxParticleSize = 0.25F;
    data.cameraVelocityScale = 0.5F;
    data.velocityScale = 0.75F;
    data.lengthScale = 3.0F;
    data.sortingFudge = 0.125F;
    data.normalDirection = 0.5F;
    data.sortMode = kParticleSystemSortYoungestFirst;
    written->GetMeshSlot(0).SetInstanceID(11);
    written->GetMeshSlot(2).SetInstanceID(13);
    const std::vector<uint8_t> little = PythonRendererBytes(false);
    ASSERT_FALSE(little.empty());
    EXPECT_EQ(WriteObjectBytes(*written), little);
    DestroySingleObject(written);

    for (bool big : {false, true})
    {
        ParticleSystemRenderer* read = NewRenderer();
        ASSERT_TRUE(ReadAllObjectBytes(*read, PythonRendererBytes(big), big)) << big;
        EXPECT_EQ(read->GetData().sortMode, kParticleSystemSortYoungestFirst);
        EXPECT_EQ(read->GetData().lengthScale, 3.0F);
        EXPECT_EQ(read->GetMeshSlot(2).GetInstanceID(), 13);
        EXPECT_EQ(WriteObjectBytes(*read), little) << big;
        DestroySingleObject(read);
    }
}

TEST(ParticleSystemRendererLayout, DefaultsAndConsistency)
{
    ParticleSystemRenderer* renderer = NewRenderer();
    EXPECT_EQ(renderer->GetData().renderMode, kParticleSystemRenderBillboard);
    EXPECT_EQ(renderer->GetData().maxParticleSize, 0.5F);
    EXPECT_EQ(renderer->GetData().lengthScale, 2.0F);
    EXPECT_EQ(renderer->GetData().normalDirection, 1.0F);
    EXPECT_FALSE(renderer->GetVisible());

    const float cases[][3] = {{-1.0F, -0.2F, 0.0F}, {std::numeric_limits<float>::quiet_NaN(), 1.5F, 0.0F}, {0.75F, 0.25F, 0.75F}};
    for (const auto& c : cases)
    {
        renderer->GetData().maxParticleSize = c[0];
        renderer->GetData().normalDirection = c[1];
        renderer->CheckConsistency();
        EXPECT_EQ(renderer->GetData().maxParticleSize, c[2]) << c[0];
        EXPECT_EQ(renderer->GetData().normalDirection, c[1] < 0.0F ? 0.0F : std::min(1.0F, c[1])) << c[1];
    }
    DestroySingleObject(renderer);
}

TEST(ParticleSystemRendererLayout, TheFrameUpdateHandsTheRendererItsBounds)
{
    Nerin::GameObject* go = CreateGameObject("smoke", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
    ParticleSystemRenderer& renderer = *go->QueryComponent<ParticleSystemRenderer>();
    ps.GetShapeModule().SetEnabled(false);
    ps.SetEmissionRate(0.0F);
    ps.Emit(1);
    ps.GetParticles().position[0] = Vector3f(2.0F, 0.0F, 0.0F);
    ps.GetState().invalidateProcedural = true;
    ParticleSystem::BeginUpdateAll(0.02F);
    ParticleSystem::EndUpdateAll();
    const AABB& box = renderer.GetLocalSpaceAABB();
    EXPECT_NEAR(box.GetCenter().x, 2.0F, 1e-5F);
    EXPECT_NEAR(box.GetExtent().x, 0.71F, 1e-5F);
    // The renderers' per-frame pass puts it into the scene.
    EXPECT_FALSE(renderer.GetVisible());
    EXPECT_TRUE(renderer.IsInUpdateList());
    SceneRenderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(renderer.GetVisible());
    DestroyObjectHighLevel(go);
}

// The particles never take the transform's scale, and neither do the renderer's world bounds.
TEST(ParticleSystemRendererLayout, WorldBoundsLeaveOutTheTransformsScale)
{
    Nerin::GameObject* go = CreateGameObject("smoke", "Transform", "ParticleSystem", nullptr);
    ParticleSystemRenderer& renderer = *go->QueryComponent<ParticleSystemRenderer>();
    Transform& transform = *go->QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1.0F, 2.0F, 3.0F));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.5707964F));
    renderer.Update(AABB(Vector3f(1.0F, 0.0F, 0.0F), Vector3f(0.5F, 0.25F, 0.125F)));
    AABB unscaled, scaled;
    renderer.TransformChanged();
    renderer.GetWorldAABB(unscaled);
    transform.SetLocalScale(Vector3f(2.0F, 3.0F, 4.0F));
    renderer.TransformChanged();
    renderer.GetWorldAABB(scaled);
    // A quarter turn about y takes the centre (1, 0, 0) to (0, 0, -1) and swaps the x and z extents.
    EXPECT_NEAR(unscaled.GetCenter().x, 1.0F, 1e-5F);
    EXPECT_NEAR(unscaled.GetCenter().z, 2.0F, 1e-5F);
    EXPECT_NEAR(unscaled.GetExtent().x, 0.125F, 1e-5F);
    EXPECT_NEAR(unscaled.GetExtent().z, 0.5F, 1e-5F);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(scaled.GetCenter()[axis], unscaled.GetCenter()[axis]) << axis;
        EXPECT_EQ(scaled.GetExtent()[axis], unscaled.GetExtent()[axis]) << axis;
    }
    DestroyObjectHighLevel(go);
}

// A system made from code is reset smartly, which adds its renderer once.
TEST(ParticleSystemRendererLayout, SmartResetAddsOneRenderer)
{
    Nerin::GameObject* go = CreateGameObject("smoke", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
    ASSERT_NE(go->QueryComponent<ParticleSystemRenderer>(), nullptr);
    EXPECT_EQ(go->GetComponentCount(), 3);
    ps.SmartReset();
    EXPECT_EQ(go->GetComponentCount(), 3);
    DestroyObjectHighLevel(go);
}
