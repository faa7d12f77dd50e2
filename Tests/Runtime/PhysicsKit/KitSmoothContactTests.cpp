// Smooth contacts on the real kit: a ball rolling from rest down a planar slope of 14 degrees made of
// triangles, a height field's and a triangle mesh's that asks for smooth sphere collisions, keeps to the
// line of steepest descent (sideways under 0.1 % of its speed) and gains speed as a rolling ball does,
// (5/7) g sin θ, as on one box at that slope; the same mesh without the flag lets the triangles' inner
// edges kick the ball aside.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Quaternion.h"

#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
constexpr float kGravity = 9.81F;
// 8 m over 32 m.
const float kSlopeAngle = std::atan(0.25F);

class KitSmoothContactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -kGravity, 0.0F);
        desc.fixedTimestep = false;
        desc.softBodies = true;
        scene = kit->CreateScene(desc);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    // A 33 x 33 field of 1 m cells, its height z / 4 (rising along z).
    void HeightFieldSlope()
    {
        std::vector<uint32_t> samples;
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                samples.push_back(uint32_t(uint16_t(int16_t(z * 1000))));
        HeightFieldDesc field;
        field.rows = 33;
        field.columns = 33;
        field.samples = samples.data();
        ShapeDesc shape;
        shape.type = ShapeType::HeightField;
        shape.heightField = kit->CreateHeightField(field);
        shape.heightScale = 0.25F / 1000.0F;
        ASSERT_TRUE(kit->CreateShape(kit->CreateActor(scene, ActorDesc()), shape));
    }
    // The same slope of 32 x 32 cells as a triangle mesh, each cell cut along its other diagonal.
    void MeshSlope(uint32_t meshFlags)
    {
        std::vector<Vector3f> points;
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                points.emplace_back(float(x), 0.25F * float(z), float(z));
        std::vector<uint16_t> triangles;
        for (int x = 0; x < 32; ++x)
            for (int z = 0; z < 32; ++z)
            {
                const uint16_t a = uint16_t(x * 33 + z), b = uint16_t(a + 1), c = uint16_t(a + 33), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
        TriangleMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        desc.numTriangles = uint32_t(triangles.size() / 3);
        desc.points = points.data();
        desc.triangles = triangles.data();
        desc.triangleStrideBytes = 6;
        desc.flags = kMesh16BitIndices;
        MemoryStream stream(nullptr, 0);
        ASSERT_TRUE(CookTriangleMesh(desc, stream));
        ShapeDesc shape;
        shape.type = ShapeType::TriangleMesh;
        shape.triangleMesh = kit->CreateTriangleMesh(stream);
        shape.meshFlags = meshFlags;
        ASSERT_TRUE(kit->CreateShape(kit->CreateActor(scene, ActorDesc()), shape));
    }

    // One box whose top is the same slope.
    void BoxSlope()
    {
        ActorDesc desc;
        const Vector3f normal(0.0F, std::cos(kSlopeAngle), -std::sin(kSlopeAngle));
        desc.rotation = AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), -kSlopeAngle);
        desc.position = Vector3f(16.0F, 4.0F, 16.0F) - normal * 0.5F;
        ShapeDesc box;
        box.halfExtents = Vector3f(16.0F, 0.5F, 17.0F);
        ASSERT_TRUE(kit->CreateShape(kit->CreateActor(scene, desc), box));
    }

    struct Roll
    {
        float sideways = 0.0F; // the largest |vx| / |v| from 0.8 s to 1.8 s
        float gained = 0.0F;   // speed gained in that second
    };
    // A ball of radius 0.5 let go on the slope at (16.37, z = 28), rolling down towards -z.
    Roll RollBall()
    {
        BodyDesc body;
        body.mass = 1.0F;
        body.massSpaceInertia = Vector3f(0.1F, 0.1F, 0.1F);
        body.angularDamping = 0.0F;
        ActorDesc desc;
        desc.body = &body;
        const Vector3f normal(0.0F, std::cos(kSlopeAngle), -std::sin(kSlopeAngle));
        desc.position = Vector3f(16.37F, 7.0F, 28.0F) + normal * 0.501F;
        const ActorHandle ball = kit->CreateActor(scene, desc);
        ShapeDesc sphere;
        sphere.type = ShapeType::Sphere;
        sphere.radius = 0.5F;
        kit->CreateShape(ball, sphere);
        Roll roll;
        float start = 0.0F;
        for (int step = 1; step <= 90; ++step)
        {
            kit->Simulate(scene, 0.02F);
            const Vector3f v = kit->GetLinearVelocity(ball);
            if (step == 40)
                start = Magnitude(v);
            if (step >= 40)
                roll.sideways = std::max(roll.sideways, std::fabs(v.x) / Magnitude(v));
            if (step == 90)
                roll.gained = Magnitude(v) - start;
        }
        return roll;
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
};
} // namespace

// On the field, on the smooth mesh and on one box tilted to the same slope, the ball rolls as a solid ball
// does, within 1 %.
TEST_F(KitSmoothContactTest, ABallRollsStraightDownAHeightFieldAndASmoothMeshAsDownABox)
{
    const float rolling = 5.0F / 7.0F * kGravity * std::sin(kSlopeAngle);
    for (int ground = 0; ground < 3; ++ground)
    {
        SCOPED_TRACE(ground == 0 ? "height field" : ground == 1 ? "smooth mesh" : "box");
        TearDown();
        SetUp();
        if (ground == 0)
            HeightFieldSlope();
        else if (ground == 1)
            MeshSlope(kMeshSmoothSphereCollisions);
        else
            BoxSlope();
        const Roll roll = RollBall();
        EXPECT_LT(roll.sideways, 0.001F);
        EXPECT_NEAR(roll.gained, rolling, 0.01F * rolling);
    }
}

TEST_F(KitSmoothContactTest, WithoutTheFlagAMeshsInnerEdgesKickTheBallAside)
{
    MeshSlope(0);
    EXPECT_GT(RollBall().sideways, 0.002F);
}
