// The kit's solver settings of bodies on the real kit: each island solved with the largest iteration count
// of its bodies (two ten-box stacks side by side, at 1 and at 30 iterations), cone friction (a diagonal
// push past the cone slides, a push within it holds), and anisotropic friction along a material's
// direction in its shape's space (a slab slides further across the direction than along it).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
constexpr float kG = 9.81F;

class KitSolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -kG, 0.0F);
        desc.fixedTimestep = false;
        desc.softBodies = true;
        scene = kit->CreateScene(desc);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    // A static box whose top is at y = 0.
    ShapeHandle Ground(uint16_t material = 0)
    {
        ActorDesc desc;
        desc.position = Vector3f(0.0F, -0.5F, 0.0F);
        ShapeDesc shape;
        shape.halfExtents = Vector3f(100.0F, 0.5F, 100.0F);
        shape.materialIndex = material;
        return kit->CreateShape(kit->CreateActor(scene, desc), shape);
    }
    ActorHandle Box(const Vector3f& position, const Vector3f& half, float mass = 1.0F, uint16_t material = 0,
                    const Quaternionf& shapeRotation = Quaternionf::identity)
    {
        BodyDesc body;
        body.mass = mass;
        body.massSpaceInertia = Vector3f(mass / 3.0F * (half.y * half.y + half.z * half.z), mass / 3.0F * (half.x * half.x + half.z * half.z),
                                         mass / 3.0F * (half.x * half.x + half.y * half.y));
        ActorDesc desc;
        desc.body = &body;
        desc.position = position;
        const ActorHandle actor = kit->CreateActor(scene, desc);
        ShapeDesc shape;
        shape.halfExtents = half;
        shape.materialIndex = material;
        shape.localRotation = shapeRotation;
        kit->CreateShape(actor, shape);
        return actor;
    }
    std::vector<ActorHandle> Stack(float x, int iterations)
    {
        std::vector<ActorHandle> boxes;
        for (int i = 0; i < 10; ++i)
        {
            boxes.push_back(Box(Vector3f(x, 0.5F + float(i), 0.0F), Vector3f(0.5F, 0.5F, 0.5F), 1.0F));
            kit->SetSolverIterationCount(boxes.back(), iterations);
        }
        return boxes;
    }
    void Step(float seconds)
    {
        for (float t = 0.0F; t < seconds - 1e-6F; t += 0.02F)
            kit->Simulate(scene, 0.02F);
    }
    uint16_t Material(float friction, float secondFriction = 0.0F, const Vector3f& direction = Vector3f(0.0F, 0.0F, 0.0F))
    {
        MaterialDesc desc;
        desc.dynamicFriction = desc.staticFriction = friction;
        desc.dynamicFrictionV = desc.staticFrictionV = secondFriction;
        if (secondFriction > 0.0F)
        {
            desc.dirOfAnisotropy = direction;
            desc.flags = kMaterialAnisotropic;
        }
        return kit->GetMaterialIndex(kit->CreateMaterial(scene, desc));
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
};
} // namespace

// Two stacks 10 m apart are two islands: the one at 30 iterations stands as it does alone, its top box
// within 5 cm of 9.5 m and at rest; the one at 1 iteration sags by more than 20 cm (or falls).
TEST_F(KitSolverTest, EachIslandIsSolvedWithTheLargestIterationCountOfItsBodies)
{
    Ground();
    const std::vector<ActorHandle> loose = Stack(-5.0F, 1);
    const std::vector<ActorHandle> firm = Stack(5.0F, 30);
    EXPECT_EQ(kit->GetSolverIterationCount(loose[0]), 1);
    EXPECT_EQ(kit->GetSolverIterationCount(firm[0]), 30);
    Step(3.0F);
    const float firmTop = kit->GetGlobalPosition(firm.back()).y;
    const float looseTop = kit->GetGlobalPosition(loose.back()).y;
    EXPECT_NEAR(firmTop, 9.5F, 0.05F);
    EXPECT_LT(Magnitude(kit->GetLinearVelocity(firm.back())), 0.05F);
    EXPECT_LT(looseTop, 9.5F - 0.2F) << "a stack at one iteration sags";

    // The firm stack alone ends where it ended beside the loose one; one box at 30 raises its whole
    // stack's island to 30.
    TearDown();
    SetUp();
    Ground();
    const std::vector<ActorHandle> alone = Stack(5.0F, 30);
    Step(3.0F);
    EXPECT_NEAR(kit->GetGlobalPosition(alone.back()).y, firmTop, 2e-3F);
    TearDown();
    SetUp();
    Ground();
    const std::vector<ActorHandle> raised = Stack(5.0F, 1);
    kit->SetSolverIterationCount(raised[0], 30);
    Step(3.0F);
    EXPECT_NEAR(kit->GetGlobalPosition(raised.back()).y, 9.5F, 0.05F);
}

// On the default material (friction 0.5) a box with cone friction pushed diagonally by 1.2 times its
// friction limit slides with the rest of the force, (1.2 - 1) · 0.5 g, as a cone allows and two separate
// friction limits would not; pushed along one axis by half its limit, it holds.
TEST_F(KitSolverTest, ConeFrictionHoldsTheFrictionForceWithinTheCone)
{
    Ground();
    const float mu = 0.5F;
    const struct
    {
        bool cone;
        Vector3f direction;
        float share; // of the friction limit
        float distance; // after 1 s
        float tolerance;
    } cases[] = {
        {true, Normalize(Vector3f(1.0F, 0.0F, 1.0F)), 1.2F, 0.5F * 0.2F * mu * kG, 0.06F},
        {true, Vector3f(0.0F, 0.0F, 1.0F), 0.5F, 0.0F, 0.002F},
        {true, Vector3f(1.0F, 0.0F, 0.0F), 0.5F, 0.0F, 0.002F},
        {false, Normalize(Vector3f(1.0F, 0.0F, 1.0F)), 1.2F, 0.5F * 0.2F * mu * kG, 0.06F},
        {false, Vector3f(0.0F, 0.0F, 1.0F), 0.5F, 0.0F, 0.002F},
        {false, Vector3f(1.0F, 0.0F, 0.0F), 0.5F, 0.0F, 0.002F},
    };
    float x = -80.0F;
    for (const auto& c : cases)
    {
        const ActorHandle box = Box(Vector3f(x += 20.0F, 0.1F, 0.0F), Vector3f(0.5F, 0.1F, 0.5F));
        if (c.cone)
            kit->SetActorFlags(box, kit->GetActorFlags(box) | kActorForceConeFriction);
        Step(0.2F);
        const Vector3f start = kit->GetGlobalPosition(box);
        for (int step = 0; step < 50; ++step)
        {
            kit->AddForce(box, c.direction * (c.share * mu * kG), kForce, true);
            kit->Simulate(scene, 0.02F);
        }
        const Vector3f moved = kit->GetGlobalPosition(box) - start;
        EXPECT_NEAR(Magnitude(Vector3f(moved.x, 0.0F, moved.z)), c.distance, c.tolerance) << c.share << " cone " << c.cone << " "
                                                                                           << c.direction.x;
        kit->ReleaseActor(box);
    }
}

// A ground whose material has friction 0.2 and, along z of its shape, 0.8: a slab on a material of 0.2
// sent at 3 m/s along x slides v² / (2 · 0.2 g) = 2.29 m, along z a quarter of that. With the material on
// the slab's own shape, turned a quarter about y, the slab's shape z is the world's x: the axes swap.
TEST_F(KitSolverTest, AnisotropicFrictionActsAlongTheMaterialsDirectionInShapeSpace)
{
    const float across = 9.0F / (2.0F * 0.2F * kG), along = 9.0F / (2.0F * 0.8F * kG);
    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.5707964F);
    const struct
    {
        bool onGround;
        Vector3f velocity;
        float distance;
    } cases[] = {
        {true, Vector3f(3.0F, 0.0F, 0.0F), across},
        {true, Vector3f(0.0F, 0.0F, 3.0F), along},
        {false, Vector3f(3.0F, 0.0F, 0.0F), along},
        {false, Vector3f(0.0F, 0.0F, 3.0F), across},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        const uint16_t groundMaterial = c.onGround ? Material(0.2F, 0.8F, Vector3f(0.0F, 0.0F, 1.0F)) : Material(0.2F);
        const uint16_t slabMaterial = c.onGround ? Material(0.2F) : Material(0.2F, 0.8F, Vector3f(0.0F, 0.0F, 1.0F));
        Ground(groundMaterial);
        const ActorHandle slab = Box(Vector3f(0.0F, 0.1F, 0.0F), Vector3f(0.5F, 0.1F, 0.5F), 1.0F, slabMaterial, quarter);
        Step(0.2F);
        const Vector3f start = kit->GetGlobalPosition(slab);
        kit->SetLinearVelocity(slab, c.velocity);
        Step(3.0F);
        const Vector3f moved = kit->GetGlobalPosition(slab) - start;
        EXPECT_NEAR(Magnitude(Vector3f(moved.x, 0.0F, moved.z)), c.distance, 0.1F * c.distance)
            << (c.onGround ? "ground" : "slab") << " " << c.velocity.x << " " << c.velocity.z;
        EXPECT_LT(Magnitude(kit->GetLinearVelocity(slab)), 0.01F) << "it stopped";
    }
}
