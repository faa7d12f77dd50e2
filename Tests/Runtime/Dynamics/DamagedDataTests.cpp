// Damaged stored physics objects: cut short, or with words replaced by NaN, infinity, huge or negative
// values. Reading refuses what runs past the bytes; whatever is read awakes and simulates without a
// crash, and the kit-held and clamped settings stay usable.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
class DamagedPhysicsDataTest : public PhysicsTest
{
protected:
    // Every cut and every word replaced by each of the hostile values; `use` runs after each read.
    template<class Use>
    void ForEachDamage(Object& object, Use use)
    {
        const std::vector<uint8_t> good = WriteObjectBytes(object);
        for (size_t length = 0; length < good.size(); ++length)
        {
            std::vector<uint8_t> cut(good.begin(), good.begin() + length);
            EXPECT_FALSE(ReadAllObjectBytes(object, cut, false)) << "cut to " << length;
            use();
        }
        const uint32_t hostile[] = {0x7FC00000U, 0x7F800000U, 0xFF800000U, 0xFFFFFFFFU, 0x80000000U, 0x7FFFFFFFU, 0U};
        for (size_t word = 0; word + 4 <= good.size(); word += 4)
            for (uint32_t value : hostile)
            {
                std::vector<uint8_t> damaged = good;
                std::memcpy(damaged.data() + word, &value, 4);
                ReadObjectBytes(object, damaged, false);
                use();
            }
        ASSERT_TRUE(ReadAllObjectBytes(object, good, false));
        use();
    }
};
} // namespace

TEST_F(DamagedPhysicsDataTest, ManagerSettingsNeverBreakTheKit)
{
    LogCapture quiet;
    ForEachDamage(*manager, [&] {
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(manager->GetLayerCollisionMatrix().size(), 32U);
        EXPECT_GE(manager->GetSolverIterationCount(), 1);
        EXPECT_LE(manager->GetSolverIterationCount(), 100);
        GetDynamicsSDK()->Simulate(GetDynamicsScene(), 0.02F);
    });
}

TEST_F(DamagedPhysicsDataTest, MaterialsAndBodiesAwakeAndSimulate)
{
    LogCapture quiet;
    PhysicMaterial& material = Make<PhysicMaterial>();
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    ForEachDamage(material, [&] {
        material.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_NE(material.GetMaterialIndex(), 0xFFFF);
    });

    Nerin::GameObject* go = CreateGameObject("Body", "Transform", nullptr);
    std::string error;
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*go, ClassID(Rigidbody), nullptr, &error));
    ASSERT_NE(body, nullptr) << error;
    physkit::ShapeDesc shape;
    GetDynamicsSDK()->CreateShape(body->GetActor(), shape);
    ForEachDamage(*body, [&] {
        body->CheckConsistency();
        body->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_GE(body->GetMass(), 0.0000001F);
        EXPECT_EQ(body->GetConstraints() & ~0x7E, 0);
        body->AddForce(Vector3f(0.0F, 1.0F, 0.0F), physkit::kImpulse);
        GetDynamicsSDK()->Simulate(GetDynamicsScene(), 0.02F);
    });
    DestroyObjectHighLevel(go);
}
