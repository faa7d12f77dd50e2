// The cloth base and the interactive cloth on the real kit: parameter ranges and their messages, flags
// read back from the live cloth, the shared random generator against a Python xorshift128
// (cloth_reference.py), shared and separate buffers, world-space set-up, and the physics cases (free fall
// against the closed form, resting on a box, hanging from a collider, pressure, a local force, pausing),
// and the stored layout against bytes packed by Python's struct.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Runtime/Dynamics/MeshWheelTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;
using Nerin::InteractiveCloth;

namespace
{
class ClothTest : public ColliderSceneTest
{
public:
    // A square sheet of n x n vertices, `size` wide, in the XZ plane around the origin, facing up.
    Mesh& Sheet(int n = 5, float size = 1.0F)
    {
        Mesh& mesh = Make<Mesh>();
        std::vector<Vector3f> p, normals;
        std::vector<Vector2f> uv;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                p.push_back(Vector3f(size * (float(x) / float(n - 1) - 0.5F), 0.0F, size * (float(z) / float(n - 1) - 0.5F)));
                normals.push_back(Vector3f(0.0F, 1.0F, 0.0F));
                uv.push_back(Vector2f(float(x) / float(n - 1), float(z) / float(n - 1)));
            }
        std::vector<uint16_t> triangles;
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh.SetVertices(p.data(), int(p.size()));
        mesh.SetNormals(normals.data(), int(normals.size()));
        mesh.SetUv(0, uv.data(), int(uv.size()));
        mesh.SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    InteractiveCloth& ClothOf(Mesh& mesh, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = Node("Cloth", position);
        InteractiveCloth& cloth = Add<InteractiveCloth>(go);
        cloth.SetMesh(PPtr<Mesh>(&mesh));
        return cloth;
    }
    static float LowestY(const InteractiveCloth& cloth)
    {
        float y = 1e30F;
        for (uint32_t i = 0; i < cloth.m_NumVertices; ++i)
            y = std::min(y, cloth.m_Vertices[i].y);
        return y;
    }
    static float MeanY(const InteractiveCloth& cloth)
    {
        float y = 0.0F;
        for (uint32_t i = 0; i < cloth.m_NumVertices; ++i)
            y += cloth.m_Vertices[i].y;
        return y / float(cloth.m_NumVertices);
    }
};
} // namespace

TEST_F(ClothTest, ParametersKeepTheirRangesAndLogTheBound)
{
    InteractiveCloth& cloth = ClothOf(Sheet());
    ASSERT_TRUE(cloth.GetKitCloth());
    struct Case
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
        float value;
        float stored;
        const char* message; // null: none
    };
    const Case cases[] = {
        {"thickness -1", [&](float v) { cloth.SetThickness(v); }, [&] { return cloth.GetThickness(); }, -1.0F, 0.0F, "value must be greater than 0"},
        {"thickness 0.3", [&](float v) { cloth.SetThickness(v); }, [&] { return cloth.GetThickness(); }, 0.3F, 0.3F, nullptr},
        {"stretching 0", [&](float v) { cloth.SetStretchingStiffness(v); }, [&] { return cloth.GetStretchingStiffness(); }, 0.0F, 0.0F, "value must be greater than 0"},
        {"stretching 2", [&](float v) { cloth.SetStretchingStiffness(v); }, [&] { return cloth.GetStretchingStiffness(); }, 2.0F, 1.0F, "value must be smaller than or equal to 1"},
        {"bending -0.5", [&](float v) { cloth.SetBendingStiffness(v); }, [&] { return cloth.GetBendingStiffness(); }, -0.5F, 0.0F, "value must be greater than or equal to 0"},
        {"damping 1.5", [&](float v) { cloth.SetDamping(v); }, [&] { return cloth.GetDamping(); }, 1.5F, 1.0F, "value must be smaller than or equal to 1"},
        {"friction 0.25", [&](float v) { cloth.SetFriction(v); }, [&] { return cloth.GetFriction(); }, 0.25F, 0.25F, nullptr},
        {"pressure -2", [&](float v) { cloth.SetPressure(v); }, [&] { return cloth.GetPressure(); }, -2.0F, 0.0F, "value must be greater than or equal to 0"},
        {"collision response 3", [&](float v) { cloth.SetCollisionResponse(v); }, [&] { return cloth.GetCollisionResponse(); }, 3.0F, 3.0F, nullptr},
        {"attachment response 2", [&](float v) { cloth.SetAttachmentResponse(v); }, [&] { return cloth.GetAttachmentResponse(); }, 2.0F, 1.0F, "value must be smaller than or equal to 1"},
        {"attachment tear -1", [&](float v) { cloth.SetAttachmentTearFactor(v); }, [&] { return cloth.GetAttachmentTearFactor(); }, -1.0F, 0.0F, "value must be greater than or equal to 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.set(c.value);
        EXPECT_EQ(c.get(), c.stored);
        if (c.message != nullptr)
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(log.Messages().empty());
    }
}

TEST_F(ClothTest, AnEqualValueWakesNothingAndFlagsFollowTheParameters)
{
    InteractiveCloth& cloth = ClothOf(Sheet());
    ASSERT_TRUE(cloth.GetKitCloth());
    cloth.FixedUpdate();
    ASSERT_FALSE(cloth.GetNeedToWakeUp());
    cloth.SetDamping(cloth.GetDamping());
    cloth.SetUseGravity(cloth.GetUseGravity());
    EXPECT_FALSE(cloth.GetNeedToWakeUp());

    const ClothHandle kitCloth = cloth.GetKitCloth();
    EXPECT_EQ(Kit().GetClothFlags(kitCloth) & (kClothBending | kClothDamping | kClothPressure), 0u);
    EXPECT_NE(Kit().GetClothFlags(kitCloth) & kClothGravity, 0u);
    cloth.SetBendingStiffness(0.5F);
    EXPECT_TRUE(cloth.GetNeedToWakeUp());
    cloth.SetDamping(0.2F);
    cloth.SetPressure(1.0F);
    cloth.SetUseGravity(false);
    cloth.SetCollisionResponse(0.5F);
    const uint32_t flags = Kit().GetClothFlags(kitCloth);
    EXPECT_NE(flags & kClothBending, 0u);
    EXPECT_NE(flags & kClothDamping, 0u);
    EXPECT_NE(flags & kClothPressure, 0u);
    EXPECT_NE(flags & kClothCollisionTwoWay, 0u);
    EXPECT_EQ(flags & kClothGravity, 0u);
    cloth.SetBendingStiffness(0.0F);
    cloth.SetPressure(0.0F);
    EXPECT_EQ(Kit().GetClothFlags(kitCloth) & (kClothBending | kClothPressure), 0u);
    ClothDesc desc;
    ASSERT_TRUE(Kit().SaveClothToDesc(kitCloth, desc));
    EXPECT_FLOAT_EQ(desc.dampingCoefficient, 0.2F);
    EXPECT_FLOAT_EQ(desc.collisionResponseCoefficient, 0.5F);
    EXPECT_FLOAT_EQ(desc.attachmentTearFactor, 1.5F) << "handed on as value + 1";
}

TEST_F(ClothTest, TheFixedStepDrawsTheSharedGeneratorLikeXorshift128)
{
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/cloth_reference.py", "draws 6");
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::vector<uint32_t> draws;
    for (uint64_t d; lines >> d;)
        draws.push_back(uint32_t(d));
    ASSERT_EQ(draws.size(), 6u);
    auto unit = [](uint32_t d) { return float(d & 0x7FFFFF) / 8388608.0F; };

    InteractiveCloth& cloth = ClothOf(Sheet());
    ASSERT_TRUE(cloth.GetKitCloth());
    Nerin::gClothRand = Rand(1);
    // No random part: exactly the external acceleration, and still three draws.
    cloth.SetExternalAcceleration(Vector3f(1.0F, -2.0F, 3.0F));
    cloth.FixedUpdate();
    EXPECT_EQ(Kit().GetClothExternalAcceleration(cloth.GetKitCloth()), Vector3f(1.0F, -2.0F, 3.0F));
    cloth.SetRandomAcceleration(Vector3f(2.0F, 4.0F, 8.0F));
    cloth.FixedUpdate();
    const Vector3f expected(1.0F + 2.0F * (1.0F - 2.0F * unit(draws[5])), -2.0F + 4.0F * (1.0F - 2.0F * unit(draws[4])),
                            3.0F + 8.0F * (1.0F - 2.0F * unit(draws[3])));
    EXPECT_EQ(Kit().GetClothExternalAcceleration(cloth.GetKitCloth()), expected);
}

TEST_F(ClothTest, WeldedVerticesWithOtherUVsGiveSeparateBuffersAndTearingRoomDoubles)
{
    InteractiveCloth& plain = ClothOf(Sheet(3));
    EXPECT_TRUE(plain.IsSharedMode());
    EXPECT_EQ(plain.m_NumVertices, 9u);
    EXPECT_EQ(plain.m_Vertices.size(), 9u);
    EXPECT_EQ(plain.m_NumRenderVertices, 9u);
    EXPECT_TRUE(plain.m_ParentIndices.empty());

    // Two quads sharing an edge whose vertices are doubled with other UVs (a seam).
    Mesh& seam = Make<Mesh>();
    const Vector3f p[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 1}};
    const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Vector3f up[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    const uint16_t t[] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
    seam.SetVertices(p, 8);
    seam.SetNormals(up, 8);
    seam.SetUv(0, uv, 8);
    seam.SetIndices(t, 12, 0, kPrimitiveTriangles);
    InteractiveCloth& separate = ClothOf(seam);
    ASSERT_TRUE(separate.GetKitCloth());
    EXPECT_FALSE(separate.IsSharedMode());
    EXPECT_EQ(separate.m_NumVertices, 6u);
    EXPECT_EQ(separate.m_NumRenderVertices, 8u);
    EXPECT_EQ(separate.m_VertexRemap.size(), 8u);
    EXPECT_EQ(separate.m_VertexRemap[4], separate.m_VertexRemap[1]);
    separate.ProcessMeshForRenderer();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(separate.m_RenderVertices[size_t(i)], p[i]) << i;

    separate.SetTearFactor(1.0F);
    EXPECT_TRUE(Kit().GetClothFlags(separate.GetKitCloth()) & kClothTearable) << "tearability rebuilds the cloth";
    EXPECT_EQ(separate.m_Vertices.size(), 12u);
    EXPECT_EQ(separate.m_Indices.size(), 24u);
    EXPECT_EQ(separate.m_ParentIndices.size(), 12u);
    EXPECT_FALSE(separate.GetIsTeared());
}

TEST_F(ClothTest, AMeshWithoutNormalsWarnsAndSimulatesWithZeroNormals)
{
    Mesh& mesh = Make<Mesh>();
    const Vector3f p[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint16_t t[] = {0, 2, 1};
    mesh.SetVertices(p, 3);
    mesh.SetIndices(t, 3, 0, kPrimitiveTriangles);
    LogCapture log;
    InteractiveCloth& cloth = ClothOf(mesh);
    EXPECT_TRUE(log.Contains("Cloth simulation requires normals!"));
    ASSERT_EQ(cloth.m_NumVertices, 3u);
    EXPECT_TRUE(cloth.GetKitCloth());
}

TEST_F(ClothTest, PositionsNormalsAndTangentsGoToWorldSpace)
{
    Mesh& mesh = Sheet(2);
    const Vector4f tangents[] = {{2, 0, 0, -1}, {2, 0, 0, -1}, {2, 0, 0, -1}, {0, 0, 0, 1}};
    mesh.SetTangents(tangents, 4);
    Nerin::GameObject& go = Node("Turned", Vector3f(1.0F, 2.0F, 3.0F));
    Transform& transform = go.GetComponent<Transform>();
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), 1.5707964F));
    transform.SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    InteractiveCloth& cloth = Add<InteractiveCloth>(go);
    cloth.SetMesh(PPtr<Mesh>(&mesh));
    ASSERT_EQ(cloth.m_NumVertices, 4u);
    // (x, 0, z) turned a quarter about z is (0, x, z); scaled by 2 and moved.
    EXPECT_NEAR(cloth.m_Vertices[0].x, 1.0F, 1e-5F);
    EXPECT_NEAR(cloth.m_Vertices[0].y, 2.0F - 1.0F, 1e-5F);
    EXPECT_NEAR(cloth.m_Vertices[0].z, 3.0F - 1.0F, 1e-5F);
    EXPECT_NEAR(cloth.m_Normals[0].x, -1.0F, 1e-5F);
    EXPECT_NEAR(cloth.m_Normals[0].y, 0.0F, 1e-5F);
    EXPECT_NEAR(cloth.m_Tangents[0].y, 1.0F, 1e-5F) << "renormalised";
    EXPECT_EQ(cloth.m_Tangents[0].w, -1.0F);
    EXPECT_EQ(cloth.m_Tangents[3], Vector4f(0.0F, 0.0F, 0.0F, 1.0F));
    EXPECT_EQ(cloth.m_NumVerticesFromKit, 4u);
}

TEST_F(ClothTest, AFreeCloththFallsAsTheClosedForm)
{
    InteractiveCloth& cloth = ClothOf(Sheet(), Vector3f(0.0F, 10.0F, 0.0F));
    ASSERT_TRUE(cloth.GetKitCloth());
    const float dt = 0.02F, g = 9.81F;
    for (int n = 1; n <= 25; ++n)
    {
        Kit().Simulate(GetDynamicsScene(), dt);
        if (n % 5 == 0)
        {
            EXPECT_NEAR(cloth.m_Vertices[12].y, 10.0F - g * dt * dt * float(n * (n + 1)) / 2.0F, 1e-3F) << n;
        }
    }
    EXPECT_NEAR(cloth.m_Vertices[12].x, 0.0F, 1e-5F);
}

TEST_F(ClothTest, DroppedOnABoxItRestsOnTop)
{
    Nerin::GameObject& table = Node("Table", Vector3f(0.0F, 0.0F, 0.0F));
    Add<BoxCollider>(table).SetSize(Vector3f(4.0F, 1.0F, 4.0F));
    InteractiveCloth& cloth = ClothOf(Sheet(6, 2.0F), Vector3f(0.0F, 1.5F, 0.0F));
    cloth.SetThickness(0.05F);
    Step(2.0F);
    EXPECT_GT(LowestY(cloth), 0.5F - 0.02F);
    EXPECT_LT(MeanY(cloth), 0.5F + 0.05F + 0.05F);
}

TEST_F(ClothTest, AttachedAlongOneEdgeItHangsBelowTheCollider)
{
    Nerin::GameObject& bar = Node("Bar", Vector3f(0.0F, 5.0F, -0.5F));
    BoxCollider& box = Add<BoxCollider>(bar);
    box.SetSize(Vector3f(2.0F, 0.1F, 0.1F));
    InteractiveCloth& cloth = ClothOf(Sheet(5), Vector3f(0.0F, 5.0F, 0.0F));
    cloth.AttachToCollider(&box, false, false);
    EXPECT_EQ(Kit().GetClothAttachmentCount(cloth.GetKitCloth()), 5);
    Step(3.0F);
    for (int x = 0; x < 5; ++x)
        EXPECT_NEAR(cloth.m_Vertices[size_t(x)].y, 5.0F, 0.05F) << "the held edge stays";
    EXPECT_LT(cloth.m_Vertices[22].y, 4.3F) << "the free edge hangs down";
    cloth.DetachFromCollider(&box);
    EXPECT_EQ(Kit().GetClothAttachmentCount(cloth.GetKitCloth()), 0);
    Step(0.5F);
    EXPECT_LT(cloth.m_Vertices[0].y, 4.5F) << "let go, it falls";
    EXPECT_GT(cloth.m_Vertices[0].y, 2.0F) << "under gravity only";
}

TEST_F(ClothTest, PressureInflatesAClosedMesh)
{
    // An octahedron.
    float x = 0.0F;
    auto volumeAt = [&](float pressure) {
        x += 10.0F;
        const Vector3f centre(x, 20.0F, 0.0F);
        Mesh& mesh = Make<Mesh>();
        const Vector3f p[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        const uint16_t t[] = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
        mesh.SetVertices(p, 6);
        mesh.SetNormals(p, 6);
        mesh.SetIndices(t, 24, 0, kPrimitiveTriangles);
        InteractiveCloth& cloth = ClothOf(mesh, centre);
        cloth.SetUseGravity(false);
        cloth.SetStretchingStiffness(0.05F);
        cloth.SetPressure(pressure);
        Step(1.0F);
        double volume = 0.0;
        for (size_t i = 0; i < 24; i += 3)
        {
            const Vector3f a = cloth.m_Vertices[t[i]] - centre, b = cloth.m_Vertices[t[i + 1]] - centre, c = cloth.m_Vertices[t[i + 2]] - centre;
            volume += Dot(a, Cross(b, c)) / 6.0;
        }
        return volume;
    };
    const double none = volumeAt(0.0F), some = volumeAt(50.0F), more = volumeAt(200.0F);
    EXPECT_NEAR(none, 4.0 / 3.0, 1e-3);
    EXPECT_GT(some, none * 1.01);
    EXPECT_GT(more, some * 1.01);
}

TEST_F(ClothTest, AForceAtAPositionMovesOnlyTheVerticesWithinItsRadius)
{
    InteractiveCloth& cloth = ClothOf(Sheet(5, 4.0F), Vector3f(0.0F, 5.0F, 0.0F));
    cloth.SetUseGravity(false);
    cloth.SetStretchingStiffness(0.01F);
    const std::vector<Vector3f> before(cloth.m_Vertices.begin(), cloth.m_Vertices.begin() + 25);
    cloth.AddForceAtPosition(Vector3f(0.0F, 10.0F, 0.0F), Vector3f(-2.0F, 5.0F, -2.0F), 0.5F, kVelocityChange);
    Kit().Simulate(GetDynamicsScene(), 0.02F);
    EXPECT_GT(cloth.m_Vertices[0].y, 5.1F);
    for (int i = 2; i < 25; ++i)
        if (i != 5 && i != 6)
        {
            EXPECT_NEAR(cloth.m_Vertices[size_t(i)].y, before[size_t(i)].y, 1e-3F) << i;
        }
}

TEST_F(ClothTest, APausedClothIsStaticCollidesWithNothingAndResumesWhenNoReasonIsLeft)
{
    InteractiveCloth& cloth = ClothOf(Sheet(), Vector3f(0.0F, 5.0F, 0.0F));
    const ClothHandle kitCloth = cloth.GetKitCloth();
    cloth.SetSuspended(true);
    cloth.SetEnabled(false);
    EXPECT_EQ(cloth.GetSuspendCount(), 2);
    const uint32_t paused = Kit().GetClothFlags(kitCloth);
    EXPECT_EQ(paused & (kClothStatic | kClothDisableCollision), kClothStatic | kClothDisableCollision);
    cloth.AddForceAtPosition(Vector3f(0.0F, 10.0F, 0.0F), Vector3f(0.0F, 5.0F, 0.0F), 10.0F, kVelocityChange);
    EXPECT_TRUE(Kit().IsClothSleeping(kitCloth)) << "a force does not wake a paused cloth";
    Step(0.5F);
    EXPECT_EQ(cloth.m_Vertices[12].y, 5.0F);
    cloth.SetEnabled(true);
    EXPECT_TRUE(cloth.IsSuspended()) << "the renderer's reason is still there";
    cloth.SetSuspended(false);
    EXPECT_FALSE(cloth.IsSuspended());
    EXPECT_EQ(Kit().GetClothFlags(kitCloth) & (kClothStatic | kClothDisableCollision), 0u);
    Step(0.2F);
    EXPECT_LT(cloth.m_Vertices[12].y, 5.0F);
}

TEST_F(ClothTest, StoredLayoutMatchesBytesPackedByPython)
{
    InteractiveCloth& cloth = Make<InteractiveCloth>();
    Nerin::GameObject& go = Node("Stored");
    const int goID = go.GetInstanceID();
    const std::vector<uint8_t> output =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/cloth_reference.py", "layout " + std::to_string(goID));
    std::string hex(output.begin(), output.end());
    while (!hex.empty() && (hex.back() == '\n'))
        hex.pop_back();
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    ASSERT_TRUE(ReadAllObjectBytes(cloth, bytes, false));
    EXPECT_FLOAT_EQ(cloth.GetBendingStiffness(), 0.25F);
    EXPECT_FLOAT_EQ(cloth.GetThickness(), 0.125F);
    EXPECT_TRUE(cloth.GetSelfCollision());
    EXPECT_EQ(cloth.GetRandomAcceleration(), Vector3f(0.5F, 0.25F, 0.0F));
    EXPECT_FLOAT_EQ(cloth.GetFriction(), 0.3F);
    EXPECT_FLOAT_EQ(cloth.GetAttachmentTearFactor(), 0.6F);
    EXPECT_FLOAT_EQ(cloth.GetCollisionResponse(), 0.4F);
    EXPECT_FLOAT_EQ(cloth.GetTearFactor(), 0.0F);
    ASSERT_EQ(cloth.m_AttachedColliders.size(), 2u);
    EXPECT_TRUE(cloth.m_AttachedColliders[0].m_TwoWayInteraction);
    EXPECT_TRUE(cloth.m_AttachedColliders[1].m_Tearable);
    EXPECT_EQ(WriteObjectBytes(cloth), bytes);
}

// A stored thickness past the kit's largest (the crash of Bullet's contact test at 1e10) or NaN is refused
// when the cloth wakes, with the cloth named, and the cloth then simulates over a box with finite vertices;
// a script's huge thickness reaches the kit as its largest.
TEST_F(ClothTest, AStoredThicknessBeyondTheLargestIsRefusedAndTheClothPlays)
{
    const struct
    {
        float stored;
        float read;
        const char* message;
    } cases[] = {
        {1e17F, kLargestClothThickness, "Cloth 'Cloth' has the stored thickness 1e+17, beyond the largest of 100; it is read as 100"},
        {1e10F, kLargestClothThickness, "Cloth 'Cloth' has the stored thickness 1e+10, beyond the largest of 100; it is read as 100"},
        {std::nanf(""), 0.2F, "Cloth 'Cloth' has the stored thickness nan, beyond the largest of 100; it is read as 0.2"},
    };
    Nerin::GameObject& table = Node("Table", Vector3f(0.0F, 0.0F, 0.0F));
    Add<BoxCollider>(table).SetSize(Vector3f(4.0F, 1.0F, 4.0F));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        InteractiveCloth& cloth = ClothOf(Sheet(6, 2.0F), Vector3f(0.0F, 1.5F, 0.0F));
        std::vector<uint8_t> bytes = WriteObjectBytes(cloth);
        const float good = cloth.GetThickness();
        size_t at = 0;
        while (at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, &good, 4) != 0)
            at += 4;
        ASSERT_LT(at + 4, bytes.size()) << "the stored thickness";
        std::memcpy(bytes.data() + at, &c.stored, 4);
        LogCapture log;
        ASSERT_TRUE(ReadAllObjectBytes(cloth, bytes, false));
        EXPECT_TRUE(log.Messages().empty()) << "the read itself logs nothing";
        cloth.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_NE(std::string::npos, log.Messages()[0].find(c.message)) << log.Messages()[0];
        EXPECT_FLOAT_EQ(cloth.GetThickness(), c.read);
        ClothDesc desc;
        ASSERT_TRUE(Kit().SaveClothToDesc(cloth.GetKitCloth(), desc));
        EXPECT_FLOAT_EQ(desc.thickness, c.read);
        Step(0.5F);
        for (uint32_t i = 0; i < cloth.m_NumVertices; ++i)
            ASSERT_TRUE(std::isfinite(cloth.m_Vertices[i].x + cloth.m_Vertices[i].y + cloth.m_Vertices[i].z)) << i;
        log.Clear();
        cloth.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Messages().empty()) << "nothing is left for a later wake to report";
        // A script's thickness has no upper bound of its own; the kit simulates the largest.
        cloth.SetThickness(1e10F);
        Step(0.2F);
        for (uint32_t i = 0; i < cloth.m_NumVertices; ++i)
            ASSERT_TRUE(std::isfinite(cloth.m_Vertices[i].x + cloth.m_Vertices[i].y + cloth.m_Vertices[i].z)) << i;
        DestroyObjectHighLevel(&cloth.GetGameObject());
    }
}

// A banner held by a pole's collider along one edge and by a kinematic body's along the other tears when
// the body is dragged 3 m away: isTeared is set, the torn-off vertices take the texture coordinates of the
// vertices they came from, and every triangle stays short; with no tear factor it only stretches.
TEST_F(ClothTest, ABannerTearsWhenItsPostIsDraggedAway)
{
    for (float tearFactor : {0.5F, 0.0F})
    {
        SCOPED_TRACE(tearFactor);
        Nerin::GameObject& pole = Node("Pole", Vector3f(0.0F, 5.0F, -0.5F));
        BoxCollider& poleBox = Add<BoxCollider>(pole);
        poleBox.SetSize(Vector3f(1.2F, 0.1F, 0.1F));
        Nerin::GameObject& post = Node("Post", Vector3f(0.0F, 5.0F, 0.5F));
        BoxCollider& postBox = Add<BoxCollider>(post);
        postBox.SetSize(Vector3f(1.2F, 0.1F, 0.1F));
        Rigidbody& body = Add<Rigidbody>(post);
        body.SetIsKinematic(true);
        Mesh& sheet = Sheet(5, 1.0F);
        Nerin::GameObject& banner = Node("Banner", Vector3f(0.0F, 5.0F, 0.0F));
        InteractiveCloth& cloth = Add<InteractiveCloth>(banner);
        cloth.SetTearFactor(tearFactor);
        cloth.SetMesh(PPtr<Mesh>(&sheet));
        cloth.AttachToCollider(&poleBox, false, false);
        cloth.AttachToCollider(&postBox, false, false);
        for (int step = 1; step <= 75; ++step)
        {
            body.MovePosition(Vector3f(0.0F, 5.0F, 0.5F + 3.0F * float(std::min(step, 50)) / 50.0F));
            Kit().Simulate(GetDynamicsScene(), 0.02F);
        }
        cloth.ProcessMeshForRenderer();
        if (tearFactor == 0.0F)
        {
            EXPECT_FALSE(cloth.GetIsTeared());
            EXPECT_EQ(cloth.m_NumVertices, 25u);
            continue;
        }
        EXPECT_TRUE(cloth.GetIsTeared());
        ASSERT_GT(cloth.m_NumVertices, 25u);
        ASSERT_LE(cloth.m_NumVertices, cloth.m_UV.size());
        for (uint32_t i = 25; i < cloth.m_NumVertices; ++i)
        {
            const uint16_t parent = cloth.m_ParentIndices[i];
            ASSERT_LT(parent, 25u);
            EXPECT_EQ(cloth.m_UV[i], cloth.m_UV[parent]) << i;
        }
        for (uint32_t i = 0; i + 2 < cloth.m_NumIndices; i += 3)
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(Magnitude(cloth.m_Vertices[cloth.m_Indices[i + k]] - cloth.m_Vertices[cloth.m_Indices[i + (k + 1) % 3]]), 1.0F) << i / 3;
        DestroyObjectHighLevel(&banner);
        DestroyObjectHighLevel(&post);
        DestroyObjectHighLevel(&pole);
    }
}
