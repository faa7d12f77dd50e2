// Skinned cloth on the real kit, its skin handed over as the renderer's cloth batch does: pinned to the
// skin at weight 0, free within its distances after the fade, the fade's jump and fade-out, the
// coefficients completed or cut, the root's inertial terms, a changed mesh rebuilding, the clothing slots
// and the worker jobs (one and four workers give the same vertices).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Dynamics/MeshWheelTestSupport.h"

using namespace physkit;
using Nerin::SkinnedCloth;

namespace
{
class SkinnedClothTest : public ColliderSceneTest
{
public:
    // A sheet of n x n vertices one unit wide, hanging in the XY plane, facing +z.
    Mesh& Sheet(int n = 4)
    {
        Mesh& mesh = Make<Mesh>();
        std::vector<Vector3f> p, normals;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                p.push_back(Vector3f(float(x) / float(n - 1), -float(y) / float(n - 1), 0.0F));
                normals.push_back(Vector3f(0.0F, 0.0F, 1.0F));
            }
        std::vector<uint16_t> triangles;
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x)
            {
                const uint16_t a = uint16_t(y * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
        mesh.SetVertices(p.data(), int(p.size()));
        mesh.SetNormals(normals.data(), int(normals.size()));
        mesh.SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    struct Clothed
    {
        SkinnedMeshRenderer* renderer;
        SkinnedCloth* cloth;
        std::vector<float> skin; // position and normal per vertex, as the renderer's buffer interleaves them
        std::vector<float> rest; // what the skinning writes there each frame
    };
    Clothed Dress(Mesh& mesh, const char* name = "Dress")
    {
        Nerin::GameObject& go = Node(name);
        Clothed c;
        c.renderer = &Add<SkinnedMeshRenderer>(go);
        c.renderer->SetMesh(&mesh);
        c.cloth = &Add<SkinnedCloth>(go);
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
        {
            std::vector<Vector3f> p(size_t(mesh.GetVertexCount()));
            mesh.ExtractVertexArray(p.data());
            c.rest.insert(c.rest.end(), {p[size_t(i)].x, p[size_t(i)].y, p[size_t(i)].z, 0.0F, 0.0F, 1.0F});
        }
        c.skin = c.rest;
        return c;
    }
    static void HandSkin(Clothed& c)
    {
        c.skin = c.rest;
        c.cloth->SetUpSkinnedBuffers(c.skin.data(), c.skin.data() + 3, nullptr, 24);
    }
    // One frame of the clothing step for the cloth's scene, 0.02 s.
    static void Frame(Clothed& c)
    {
        HandSkin(c);
        SimulateClothingScene(c.cloth->GetClothScene(), Vector3f(0.0F, -9.81F, 0.0F), 0.02F, 0.02F);
    }
    static float LargestDistanceFromSkin(const Clothed& c, const Mesh& mesh)
    {
        std::vector<Vector3f> p(size_t(mesh.GetVertexCount()));
        mesh.ExtractVertexArray(p.data());
        float largest = 0.0F;
        for (size_t i = 0; i < p.size(); ++i)
            largest = std::max(largest, Magnitude(Vector3f(c.skin[i * 6], c.skin[i * 6 + 1], c.skin[i * 6 + 2]) - p[i]));
        return largest;
    }
};
} // namespace

TEST_F(SkinnedClothTest, ANewClothFollowsTheSkinAndIsFreeWithinItsDistancesAfterTheFade)
{
    Mesh& mesh = Sheet();
    Clothed c = Dress(mesh);
    ASSERT_TRUE(c.cloth->GetKitCloth());
    EXPECT_EQ(c.renderer->GetCloth(), static_cast<ISkinnedCloth*>(c.cloth));
    ASSERT_EQ(c.cloth->GetCoefficients().size(), 16u);
    EXPECT_EQ(c.cloth->GetCoefficients()[3].collisionSphereRadius, 0.5F);
    EXPECT_EQ(c.cloth->GetFadeWeight(), 0.0F);
    for (int frame = 0; frame < 5; ++frame)
        Frame(c);
    EXPECT_EQ(LargestDistanceFromSkin(c, mesh), 0.0F) << "weight 0 pins every vertex to its skin";

    // 0.1 s of fading at 0.02 s a frame.
    GetTimeManager().SetDeltaTimeHack(0.02F);
    for (int frame = 0; frame < 5; ++frame)
        c.cloth->LateUpdate();
    EXPECT_FLOAT_EQ(c.cloth->GetFadeWeight(), 1.0F);
    for (int frame = 0; frame < 20; ++frame)
        Frame(c);
    const float moved = LargestDistanceFromSkin(c, mesh);
    EXPECT_GT(moved, 0.01F) << "gravity pulls within the freedom";
    EXPECT_LE(moved, 0.05F + 1e-5F) << "never beyond the maximum distance";
}

TEST_F(SkinnedClothTest, CoefficientsAreCompletedOrCutAndAFadeOutDisables)
{
    Mesh& mesh = Sheet(3);
    Clothed c = Dress(mesh);
    std::vector<SkinnedCloth::ClothConstrainCoefficients> few(4);
    for (auto& k : few)
        k.maxDistance = 0.5F;
    c.cloth->SetCoefficients(few.data(), few.size());
    ASSERT_EQ(c.cloth->GetCoefficients().size(), 9u);
    EXPECT_EQ(c.cloth->GetCoefficients()[3].maxDistance, 0.5F);
    EXPECT_EQ(c.cloth->GetCoefficients()[4].maxDistance, 0.05F);

    c.cloth->SetEnabledFading(true, 0.0F);
    c.cloth->LateUpdate();
    EXPECT_EQ(c.cloth->GetFadeWeight(), 1.0F) << "a fade time of 0 jumps";
    c.cloth->SetEnabledFading(false, 0.0F);
    c.cloth->LateUpdate();
    EXPECT_FALSE(c.cloth->GetEnabled()) << "the fade-out ends disabled, in the same late update";
    EXPECT_EQ(c.renderer->GetCloth(), nullptr);
}

TEST_F(SkinnedClothTest, AStillRootGivesNoInertialTermAndAMovingOneTheVelocityTerm)
{
    Mesh& mesh = Sheet(3);
    Clothed c = Dress(mesh);
    GetTimeManager().SetDeltaTimeHack(0.02F);
    c.cloth->LateUpdate();
    c.cloth->LateUpdate();
    EXPECT_EQ(Kit().GetClothExternalAcceleration(c.cloth->GetKitCloth()), Vector3f(0.0F, 0.0F, 0.0F));

    // One unit per second along x: d = -1 each frame once moving, so only d |d| times the scale stays.
    Transform& root = TransformOf(*c.renderer);
    for (int frame = 1; frame <= 3; ++frame)
    {
        GetTimeManager().SetDeltaTimeHack(0.02F);
        root.SetPosition(Vector3f(0.02F * float(frame), 0.0F, 0.0F));
        c.cloth->LateUpdate();
    }
    const Vector3f a = Kit().GetClothExternalAcceleration(c.cloth->GetKitCloth());
    EXPECT_NEAR(a.x, -1.0F * 1.0F * 0.5F, 1e-3F);
    EXPECT_NEAR(a.y, 0.0F, 1e-6F);
}

TEST_F(SkinnedClothTest, ANewMeshRebuildsAtTheNextSetUp)
{
    Mesh& small = Sheet(3);
    Clothed c = Dress(small);
    const ClothHandle first = c.cloth->GetKitCloth();
    Mesh& large = Sheet(5);
    c.renderer->SetMesh(&large);
    c.rest.assign(25 * 6, 0.0F);
    HandSkin(c);
    EXPECT_NE(c.cloth->GetKitCloth(), first);
    EXPECT_EQ(c.cloth->m_NumVertices, 25u);
    EXPECT_EQ(c.cloth->GetCoefficients().size(), 25u);
}

TEST_F(SkinnedClothTest, ClothingSlotsAreTakenEmptyFirstThenByFewestParticles)
{
    if (GetClothingSceneSlotCount() < 2)
        GTEST_SKIP() << "one clothing slot on this machine";
    Clothed a = Dress(Sheet(5), "A");
    Clothed b = Dress(Sheet(3), "B");
    EXPECT_NE(a.cloth->GetClothScene(), b.cloth->GetClothScene()) << "an empty slot first";
    EXPECT_EQ(Kit().GetClothParticleCount(b.cloth->GetClothScene()), 9);
}

TEST_F(SkinnedClothTest, OneAndFourWorkersGiveTheSameVertices)
{
    auto run = [&](int workers) {
        JobScheduler scheduler(workers, workers);
        Mesh& mesh = Sheet(4);
        std::vector<Clothed> dresses;
        for (int i = 0; i < 3; ++i)
            dresses.push_back(Dress(mesh, "Dress"));
        GetTimeManager().SetDeltaTimeHack(0.02F);
        for (Clothed& c : dresses)
        {
            c.cloth->SetEnabledFading(true, 0.0F);
            c.cloth->LateUpdate();
        }
        for (int frame = 0; frame < 10; ++frame)
        {
            for (Clothed& c : dresses)
                HandSkin(c);
            std::vector<SceneHandle> scenes;
            for (Clothed& c : dresses)
                if (std::find(scenes.begin(), scenes.end(), c.cloth->GetClothScene()) == scenes.end())
                    scenes.push_back(c.cloth->GetClothScene());
            JobScheduler::JobGroupID group = scheduler.BeginGroup(int(scenes.size()));
            for (SceneHandle& scene : scenes)
                scheduler.SubmitJob(
                    group,
                    [](void* data) -> void* {
                        SimulateClothingScene(*static_cast<SceneHandle*>(data), Vector3f(0.0F, -9.81F, 0.0F), 0.02F, 0.02F);
                        return nullptr;
                    },
                    &scene, nullptr);
            scheduler.WaitForGroup(group);
        }
        std::vector<float> skins;
        for (Clothed& c : dresses)
        {
            skins.insert(skins.end(), c.skin.begin(), c.skin.end());
            DestroyObjectHighLevel(&c.cloth->GetGameObject());
        }
        m_GameObjects.clear();
        return skins;
    };
    EXPECT_EQ(run(1), run(4));
}
