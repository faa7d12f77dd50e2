// Mesh colliders on the real kit: the shared cooked mesh of unscaled colliders and the private one of a
// scaled collider, rebuilds on convex and smooth-sphere changes, the mesh's deletion, retries of a
// collider without a shape, the stored layout against bytes packed by Python's struct, and a body
// falling onto a mesh floor with the scene stepped by hand; ray hits against numpy's triangles and UVs.

#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Runtime/Dynamics/MeshWheelTestSupport.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;

namespace
{
class MeshColliderTest : public ColliderSceneTest
{
public:
    // A floor of two triangles, 20 x 20 around the origin at height 0, with a small bump so that its
    // hull has volume.
    Mesh& Floor()
    {
        Mesh& mesh = Make<Mesh>();
        const Vector3f p[] = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {0, -1, 0}};
        mesh.SetVertices(p, 5);
        const uint16_t triangles[] = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4};
        mesh.SetIndices(triangles, 18, 0, kPrimitiveTriangles);
        return mesh;
    }
    MeshCollider& WithMesh(const char* name, Mesh& mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Nerin::GameObject& go = Node(name, position);
        Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
        return Add<MeshCollider>(go);
    }
};
} // namespace

TEST_F(MeshColliderTest, UnscaledCollidersShareOneCookedMeshAndScaleCooksAPrivateOne)
{
    Mesh& mesh = Floor();
    MeshCollider& a = WithMesh("A", mesh);
    MeshCollider& b = WithMesh("B", mesh, Vector3f(0, 5, 0));
    ASSERT_TRUE(a.GetShape());
    ASSERT_TRUE(b.GetShape());
    EXPECT_EQ(a.GetSharedMesh().GetInstanceID(), mesh.GetInstanceID());
    EXPECT_TRUE(a.UsesSharedPhysicsMesh());
    EXPECT_EQ(Desc(a).type, ShapeType::TriangleMesh);
    EXPECT_EQ(Desc(a).triangleMesh, Desc(b).triangleMesh);
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 1);

    TransformOf(b).SetLocalScale(Vector3f(2, 1, 2));
    EXPECT_FALSE(b.UsesSharedPhysicsMesh());
    EXPECT_NE(Desc(b).triangleMesh, Desc(a).triangleMesh);
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 2);
    // The scale is baked in: the scaled floor reaches x = 15.
    std::vector<RayHit> hits = Kit().Raycast(GetDynamicsScene(), Vector3f(15, 10, 0), Vector3f(0, -1, 0), 20.0F, 0xFFFFFFFF, false, false);
    ASSERT_FALSE(hits.empty());
    for (const RayHit& hit : hits)
        EXPECT_EQ(hit.shape, b.GetShape());

    TransformOf(b).SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(b.UsesSharedPhysicsMesh());
    EXPECT_EQ(Desc(b).triangleMesh, Desc(a).triangleMesh);
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 1);

    // Releasing one collider keeps the shared mesh for the other.
    DestroyObjectHighLevel(&b.GetGameObject());
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 1);
    RayHit hit;
    EXPECT_TRUE(Kit().RaycastShape(a.GetShape(), Vector3f(1, 5, 1), Vector3f(0, -1, 0), 10.0F, hit));
}

TEST_F(MeshColliderTest, ConvexAndSmoothSphereChangesRebuildAndAChangedMeshCooksPrivately)
{
    Mesh& mesh = Floor();
    MeshCollider& collider = WithMesh("C", mesh);
    ASSERT_TRUE(collider.GetShape());
    collider.SetConvex(true);
    EXPECT_EQ(Desc(collider).type, ShapeType::ConvexMesh);
    EXPECT_TRUE(Desc(collider).convexMesh);
    EXPECT_EQ(Kit().GetConvexMeshCount(), 1);
    collider.SetSmoothSphereCollisions(true);
    EXPECT_EQ(Desc(collider).meshFlags, kMeshSmoothSphereCollisions);
    collider.SetConvex(false);
    EXPECT_EQ(Desc(collider).type, ShapeType::TriangleMesh);
    EXPECT_EQ(Desc(collider).meshFlags, kMeshSmoothSphereCollisions);

    // Changing the vertices does not rebuild; the next build cooks privately, the mesh keeps its own.
    const TriangleMeshHandle shared = Desc(collider).triangleMesh;
    const Vector3f raised[] = {{-10, 1, -10}, {10, 1, -10}, {-10, 1, 10}, {10, 1, 10}, {0, 0, 0}};
    mesh.SetVertices(raised, 5);
    EXPECT_EQ(Desc(collider).triangleMesh, shared);
    collider.SetConvex(false);
    EXPECT_FALSE(collider.UsesSharedPhysicsMesh());
    EXPECT_NE(Desc(collider).triangleMesh, shared);
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 2);

    // Without a shape the setters only store.
    collider.SetEnabled(false);
    EXPECT_FALSE(collider.GetShape());
    collider.SetConvex(true);
    EXPECT_FALSE(collider.GetShape());
    EXPECT_TRUE(collider.GetConvex());
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 1);
}

TEST_F(MeshColliderTest, TheMeshsDeletionReleasesTheShapeAndAColliderWithoutOneRetriesOnMoves)
{
    Mesh& mesh = Floor();
    MeshCollider& collider = WithMesh("D", mesh);
    ASSERT_TRUE(collider.GetShape());
    const int meshID = mesh.GetInstanceID();
    Forget(&mesh);
    DestroySingleObject(&mesh);
    EXPECT_FALSE(collider.GetShape());
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), meshID);
    EXPECT_EQ(Kit().GetTriangleMeshCount(), 0);

    // A mesh without triangles gives no shape; once it has some, a move builds it.
    Mesh& later = Make<Mesh>();
    MeshCollider& waiting = WithMesh("W", later);
    EXPECT_FALSE(waiting.GetShape());
    const Vector3f p[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    later.SetVertices(p, 3);
    const uint16_t triangle[] = {0, 2, 1};
    later.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    EXPECT_FALSE(waiting.GetShape());
    TransformOf(waiting).SetPosition(Vector3f(0, 1, 0));
    EXPECT_TRUE(waiting.GetShape());
    EXPECT_EQ(waiting.GetShapeMeshID(), later.GetInstanceID());
}

TEST_F(MeshColliderTest, ABodyFallsOntoAMeshFloorAndRestsOnIt)
{
    Mesh& mesh = Floor();
    MeshCollider& floor = WithMesh("Floor", mesh);
    ASSERT_TRUE(floor.GetShape());
    Nerin::GameObject& crate = Node("Crate", Vector3f(0.5F, 3.0F, 0.5F));
    Add<BoxCollider>(crate);
    Rigidbody& body = Add<Rigidbody>(crate);
    ASSERT_TRUE(body.GetActor());
    Step(3.0F);
    EXPECT_NEAR(Kit().GetGlobalPosition(body.GetActor()).y, 0.5F, 0.05F);
}

TEST_F(MeshColliderTest, StoredLayoutMatchesBytesPackedByPython)
{
    const std::vector<uint8_t> output =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/mesh_wheel_reference.py", "layouts");
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string label, order, hex;
    int count = 0;
    while (lines >> label >> order >> hex)
    {
        if (label != "mesh")
            continue;
        SCOPED_TRACE(order);
        ++count;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        MeshCollider& collider = Make<MeshCollider>();
        ASSERT_TRUE(ReadAllObjectBytes(collider, bytes, order == "big"));
        EXPECT_TRUE(collider.GetSmoothSphereCollisions());
        EXPECT_FALSE(collider.GetConvex());
        EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), 9);
        EXPECT_EQ(collider.GetMaterial().GetInstanceID(), 7);
        EXPECT_TRUE(collider.GetIsTrigger());
        EXPECT_FALSE(collider.GetEnabled());
        if (order == "little")
        {
            EXPECT_EQ(WriteObjectBytes(collider), bytes);
        }
    }
    EXPECT_EQ(count, 2);
}

TEST_F(MeshColliderTest, AwakeningAfterAReadRebuildsWhatTheShapeNoLongerMatches)
{
    Mesh& mesh = Floor();
    MeshCollider& collider = WithMesh("R", mesh);
    ASSERT_TRUE(collider.GetShape());
    std::vector<uint8_t> bytes = WriteObjectBytes(collider);
    // m_SmoothSphereCollisions and m_Convex follow the component and collider parts (20 bytes).
    ASSERT_GT(bytes.size(), 21u);
    bytes[20] = 1;
    bytes[21] = 1;
    ASSERT_TRUE(ReadAllObjectBytes(collider, bytes, false));
    EXPECT_EQ(Desc(collider).type, ShapeType::TriangleMesh);
    collider.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Desc(collider).type, ShapeType::ConvexMesh);
    EXPECT_EQ(Desc(collider).meshFlags, kMeshSmoothSphereCollisions);
}

// Rays at random points of small UV-mapped meshes (a quad, triangles whose corners repeat positions with
// other UVs, the same under an odd negative scale, one triangle under a non-uniform scale, a mesh
// without UVs), against the nearest crossing and the interpolated UVs that numpy finds on the mesh as
// given: the hit names the mesh's own triangle and (u, v), whatever welding and reversed windings did to
// the cooked shape, for the scene's query and for the collider's own ray.
TEST_F(MeshColliderTest, RayHitsReportTheMeshTriangleAndItsTextureCoordinates)
{
    const std::vector<uint8_t> output =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/mesh_wheel_reference.py", "texcoord");
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string line;
    int cases = 0, rays = 0;
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uv0, uv1;
    std::vector<uint16_t> triangles;
    std::string name;
    Vector3f position, scale;
    MeshCollider* collider = nullptr;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "case")
        {
            words >> name >> position.x >> position.y >> position.z >> scale.x >> scale.y >> scale.z;
            vertices.clear();
            uv0.clear();
            uv1.clear();
            triangles.clear();
            collider = nullptr;
            ++cases;
        }
        else if (kind == "v")
        {
            Vector3f p;
            words >> p.x >> p.y >> p.z;
            vertices.push_back(p);
        }
        else if (kind == "uv0" || kind == "uv1")
        {
            Vector2f uv;
            words >> uv.x >> uv.y;
            (kind == "uv0" ? uv0 : uv1).push_back(uv);
        }
        else if (kind == "t")
        {
            int a, b, c;
            words >> a >> b >> c;
            triangles.insert(triangles.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
        }
        else if (kind == "ray")
        {
            SCOPED_TRACE(name + ": " + line);
            if (collider == nullptr)
            {
                Mesh& mesh = Make<Mesh>();
                mesh.SetVertices(vertices.data(), int(vertices.size()));
                if (!uv0.empty())
                    mesh.SetUv(0, uv0.data(), int(uv0.size()));
                if (!uv1.empty())
                    mesh.SetUv(1, uv1.data(), int(uv1.size()));
                mesh.SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
                collider = &WithMesh(name.c_str(), mesh, position);
                TransformOf(*collider).SetLocalScale(scale);
                ASSERT_TRUE(collider->GetShape());
            }
            Vector3f origin, direction;
            uint32_t face;
            Vector2f barycentric, first, second;
            words >> origin.x >> origin.y >> origin.z >> direction.x >> direction.y >> direction.z >> face >> barycentric.x >>
                barycentric.y >> first.x >> first.y >> second.x >> second.y;
            RaycastHit hits[2];
            ASSERT_TRUE(manager->Raycast(Ray(origin, direction), 20.0F, hits[0], 0xFFFFFFFFu));
            ASSERT_TRUE(collider->Raycast(Ray(origin, direction), 20.0F, hits[1]));
            for (const RaycastHit& hit : hits)
            {
                ASSERT_EQ(hit.collider, collider);
                EXPECT_EQ(hit.faceID, face);
                EXPECT_NEAR(hit.barycentric.x, barycentric.x, 1e-3F);
                EXPECT_NEAR(hit.barycentric.y, barycentric.y, 1e-3F);
                const Vector2f uvs[2] = {CalculateRaycastTexcoord(hit.collider, hit.barycentric, hit.point, hit.faceID, 0),
                                         CalculateRaycastTexcoord(hit.collider, hit.barycentric, hit.point, hit.faceID, 1)};
                EXPECT_NEAR(uvs[0].x, first.x, 1e-3F);
                EXPECT_NEAR(uvs[0].y, first.y, 1e-3F);
                EXPECT_NEAR(uvs[1].x, second.x, 1e-3F);
                EXPECT_NEAR(uvs[1].y, second.y, 1e-3F);
            }
            ++rays;
        }
        else if (kind == "end" && collider != nullptr)
            DestroyObjectHighLevel(&collider->GetGameObject());
    }
    EXPECT_EQ(cases, 6);
    EXPECT_EQ(rays, 6 * 24);
}

// A hit keeps naming its triangle after the mesh goes: the texture coordinate is then (0, 0); so it is
// for a face index past the mesh's triangles and for a collider that is not a mesh collider.
TEST_F(MeshColliderTest, TextureCoordinatesWithoutAMeshTriangleAreZero)
{
    Mesh& mesh = Floor();
    const Vector2f uvs[] = {{0.5F, 0.5F}, {1, 0.5F}, {0.5F, 1}, {1, 1}, {0.75F, 0.75F}};
    mesh.SetUv(0, uvs, 5);
    MeshCollider& collider = WithMesh("Textured", mesh);
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(2, 5, 3), Vector3f(0, -1, 0)), 20.0F, hit, 0xFFFFFFFFu));
    ASSERT_EQ(hit.collider, &collider);
    const Vector2f before = CalculateRaycastTexcoord(&collider, hit.barycentric, hit.point, hit.faceID, 0);
    EXPECT_NEAR(before.x, 0.5F + 0.5F * (2 + 10) / 20.0F, 1e-4F);
    EXPECT_NEAR(before.y, 0.5F + 0.5F * (3 + 10) / 20.0F, 1e-4F);

    struct Case
    {
        const char* what;
        const Collider* collider;
        uint32_t face;
    };
    BoxCollider& box = Add<BoxCollider>(Node("Box", Vector3f(0, 4, 0)));
    const Case cases[] = {{"a face past the triangles", &collider, 6}, {"a box", &box, hit.faceID}, {"no collider", nullptr, hit.faceID}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector2f uv = CalculateRaycastTexcoord(c.collider, hit.barycentric, hit.point, c.face, 0);
        EXPECT_EQ(uv.x, 0.0F);
        EXPECT_EQ(uv.y, 0.0F);
    }

    Forget(&mesh);
    DestroySingleObject(&mesh);
    const Vector2f after = CalculateRaycastTexcoord(&collider, hit.barycentric, hit.point, hit.faceID, 0);
    EXPECT_EQ(after.x, 0.0F);
    EXPECT_EQ(after.y, 0.0F);
}

// A mesh of one triangle is cooked as two copies of it: a hit on either names the mesh's only triangle,
// while a hit on a larger mesh keeps its face.
TEST_F(MeshColliderTest, EitherCopyOfASingleTriangleIsTheMeshsOnlyTriangle)
{
    Mesh& single = Make<Mesh>();
    const Vector3f p[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    single.SetVertices(p, 3);
    const uint16_t triangle[] = {0, 1, 2};
    single.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    const MeshCollider* colliders[] = {&WithMesh("Single", single), &WithMesh("Floor", Floor())};
    const uint32_t expected[] = {0, 1};
    for (int i = 0; i < 2; ++i)
    {
        RaycastHit hit;
        hit.faceID = 1;
        colliders[i]->KitHitToSourceTriangle(hit);
        EXPECT_EQ(hit.faceID, expected[i]);
    }
}
