// Game-object bounds from renderers and mesh filters, a LOD group's bounds from its renderers, the
// Pipeline component's stored form, and the primitive game objects.

#include <algorithm>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Misc/Primitives.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

using BoundsAndPrimitives = RendererTest;

TEST_F(BoundsAndPrimitives, UniformScaleStaysInTheWorldBoundsNotTheLocalOnes)
{
    // The cube's extent is 0.5; scale 2 places it 1 from its centre in the world.
    MeshRenderer& renderer = MakeMeshRenderer("Scaled", &MakeCube(), Vector3f(1, 0, 0));
    Nerin::GameObject& go = *renderer.GetGameObjectPtr();
    go.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    AABB local, world;
    ASSERT_TRUE(CalculateLocalAABB(go, &local));
    ASSERT_TRUE(CalculateWorldAABB(go, &world));
    EXPECT_FLOAT_EQ(0.5F, local.GetExtent().x);
    EXPECT_FLOAT_EQ(1.0F, world.GetExtent().x);
    EXPECT_FLOAT_EQ(1.0F, world.GetCenter().x);

    // Non-uniform scale goes into the scaled copy, and the local bounds still read in the object's space.
    go.QueryTransform()->SetLocalScale(Vector3f(2, 1, 1));
    ASSERT_TRUE(CalculateLocalAABB(go, &local));
    EXPECT_NEAR(0.5F, local.GetExtent().x, 1e-5F);
    EXPECT_NEAR(0.5F, local.GetExtent().y, 1e-5F);

    // The corners carry the scale once: x from 1 - 1 to 1 + 1, y and z +-0.5.
    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(go, corners));
    Vector3f lo(1e9F, 1e9F, 1e9F), hi(-1e9F, -1e9F, -1e9F);
    for (const Vector3f& c : corners)
    {
        lo = Vector3f(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
        hi = Vector3f(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
    }
    EXPECT_NEAR(0.0F, lo.x, 1e-5F);
    EXPECT_NEAR(2.0F, hi.x, 1e-5F);
    EXPECT_NEAR(0.5F, hi.y, 1e-5F);
    EXPECT_NEAR(-0.5F, lo.z, 1e-5F);
}

TEST_F(BoundsAndPrimitives, AHiddenRendererGivesWayToTheMeshFilter)
{
    Mesh& mesh = MakeCube();
    MeshRenderer& renderer = MakeMeshRenderer("Switched", &mesh, Vector3f(3, 0, 0));
    Nerin::GameObject& go = *renderer.GetGameObjectPtr();
    // The renderer's bounds come from the transform; a disabled renderer still answers.
    renderer.SetEnabled(false);
    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(go, &world));
    EXPECT_FLOAT_EQ(3.0F, world.GetCenter().x);

    // With its visible switch off the filter's mesh answers, placed by the transform.
    renderer.SetVisible(false);
    mesh.SetBounds(AABB(Vector3f(1, 0, 0), Vector3f(2, 2, 2)));
    ASSERT_TRUE(CalculateWorldAABB(go, &world));
    EXPECT_FLOAT_EQ(4.0F, world.GetCenter().x);
    EXPECT_FLOAT_EQ(2.0F, world.GetExtent().x);
    AABB local;
    ASSERT_TRUE(CalculateLocalAABB(go, &local));
    EXPECT_FLOAT_EQ(1.0F, local.GetCenter().x);

    // Nothing at all: a zero box and false.
    Nerin::GameObject& empty = MakeGameObject("Empty", Vector3f(9, 9, 9));
    EXPECT_FALSE(CalculateWorldAABB(empty, &world));
    EXPECT_EQ(Vector3f(0, 0, 0), world.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), world.GetExtent());
    Vector3f corners[8] = {Vector3f(7, 7, 7)};
    EXPECT_FALSE(CalculateAABBCornerVertices(empty, corners));
    EXPECT_EQ(Vector3f(7, 7, 7), corners[0]);
}

TEST_F(BoundsAndPrimitives, AnInactiveGameObjectAnswersWithItsMesh)
{
    Mesh& mesh = MakeCube();
    Nerin::GameObject& go = MakeGameObject("Asleep", Vector3f(0, 5, 0), false);
    Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
    Add<MeshRenderer>(go);
    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(go, &world));
    EXPECT_FLOAT_EQ(5.0F, world.GetCenter().y);
    EXPECT_FLOAT_EQ(0.5F, world.GetExtent().y);
}

TEST_F(BoundsAndPrimitives, ALODGroupIsSizedFromItsRenderersInItsOwnSpace)
{
    Nerin::GameObject& holder = MakeGameObject("Group");
    LODGroup& group = Add<LODGroup>(holder);
    group.SetLODArray({});
    group.SetSize(7.0F);
    group.SetLocalReferencePoint(Vector3f(1, 2, 3));
    CalculateLODGroupBoundingBox(group); // no renderers
    EXPECT_EQ(Vector3f(0, 0, 0), group.GetLocalReferencePoint());
    EXPECT_FLOAT_EQ(1.0F, group.GetSize());
    holder.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    CalculateLODGroupBoundingBox(group);
    EXPECT_FLOAT_EQ(0.5F, group.GetSize());
    EXPECT_FLOAT_EQ(1.0F, group.GetWorldSpaceSize());

    // The unit cube at (4, 0, 0) stretched to 2 x 1 x 1: half of that in the group's space, at (2, 0, 0).
    MeshRenderer& renderer = MakeMeshRenderer("Level0", &MakeCube(), Vector3f(4, 0, 0));
    renderer.GetGameObjectPtr()->QueryTransform()->SetLocalScale(Vector3f(2, 1, 1));
    LODGroup::LOD level;
    level.screenRelativeHeight = 0.5F;
    level.renderers.push_back(LODGroup::LODRenderer{PPtr<Object>(renderer.GetInstanceID())});
    group.SetLODArray({level});
    CalculateLODGroupBoundingBox(group);
    EXPECT_NEAR(2.0F, group.GetLocalReferencePoint().x, 1e-5F);
    EXPECT_NEAR(0.0F, group.GetLocalReferencePoint().y, 1e-5F);
    EXPECT_NEAR(1.0F, group.GetSize(), 1e-5F);
    EXPECT_NEAR(2.0F, group.GetWorldSpaceSize(), 1e-5F);

    // A second level's renderer at (-4, 0, 0), unit size, widens the box to x from -2.25 to 2.5.
    MeshRenderer& other = MakeMeshRenderer("Level1", &MakeCube(), Vector3f(-4, 0, 0));
    LODGroup::LOD second;
    second.screenRelativeHeight = 0.25F;
    second.renderers.push_back(LODGroup::LODRenderer{PPtr<Object>(other.GetInstanceID())});
    group.SetLODArray({level, second});
    CalculateLODGroupBoundingBox(group);
    EXPECT_NEAR(0.125F, group.GetLocalReferencePoint().x, 1e-5F);
    EXPECT_NEAR(4.75F, group.GetSize(), 1e-5F);
}

TEST_F(BoundsAndPrimitives, APipelineStoresOnlyTheComponentFields)
{
    Nerin::GameObject& go = MakeGameObject("Piped");
    Pipeline& pipeline = Add<Pipeline>(go);
    Bytes expected;
    expected.I32(go.GetInstanceID()).I32(0);
    EXPECT_EQ(expected.data(), WriteObjectBytes(pipeline));

    Pipeline& read = Add<Pipeline>(MakeGameObject("Other"));
    ASSERT_TRUE(ReadObjectBytes(read, expected.data(), false));
    EXPECT_EQ(go.GetInstanceID(), read.GetGameObjectInstanceID());
}

TEST_F(BoundsAndPrimitives, PrimitivesAreNamedAndCarryTheirComponentsInOrder)
{
    const char* const kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    const char* const kColliders[] = {"SphereCollider", "CapsuleCollider", "CapsuleCollider", "BoxCollider", "MeshCollider", "MeshCollider"};
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE(kNames[type]);
        LogCapture log;
        Nerin::GameObject* go = CreatePrimitive(type);
        ASSERT_NE(nullptr, go);
        Track(*go);
        EXPECT_EQ(std::string(kNames[type]), go->GetName());
        EXPECT_TRUE(go->IsActive());
        // This program has no physics classes: the collider is refused and the rest is made.
        EXPECT_TRUE(log.Contains(std::string("Can't add component because the component '") + kColliders[type] + "' can't be produced."));
        ASSERT_EQ(3, go->GetComponentCount());
        EXPECT_EQ(ClassID(Transform), go->GetComponentClassIDAtIndex(0));
        EXPECT_EQ(ClassID(MeshFilter), go->GetComponentClassIDAtIndex(1));
        EXPECT_EQ(ClassID(MeshRenderer), go->GetComponentClassIDAtIndex(2));
        MeshRenderer& renderer = static_cast<MeshRenderer&>(go->GetComponentAtIndex(2));
        EXPECT_EQ(1, renderer.GetMaterialCount());
        EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(),
                  PPtr<Nerin::Material>(Nerin::Material::GetDefaultDiffuseMaterial()).GetInstanceID());
    }
    for (int type : {6, -1})
        EXPECT_EQ(nullptr, CreatePrimitive(type));
}
