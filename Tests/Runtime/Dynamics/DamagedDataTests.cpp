// Damaged stored physics objects: cut short, or with words replaced by NaN, infinity, huge or negative
// values. Reading refuses what runs past the bytes; whatever is read awakes and simulates without a
// crash, and the kit-held and clamped settings stay usable.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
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

// Stored settings out of range are refused once the body wakes, with a message naming the body and the
// fields, and read as their defaults: the body then falls as a sound one does.
TEST_F(DamagedPhysicsDataTest, StoredSettingsOutOfRangeAreRefusedWithTheBodyNamed)
{
    // Words placed after the stored mass: drag, angular drag, then the two flags and the interpolation
    // byte, the constraints and the detection mode.
    enum Field : size_t { kMass = 0, kDrag = 4, kAngularDrag = 8, kInterpolate = 14, kDetection = 20 };
    const struct
    {
        std::vector<std::pair<size_t, uint32_t>> words;
        const char* refused;
    } cases[] = {
        {{{kDrag, 0x7FC00000U}}, "(m_Drag nan)"},
        {{{kAngularDrag, 0x7F800000U}}, "(m_AngularDrag inf)"},
        {{{kMass, 0xC0400000U}}, "(m_Mass -3)"},
        {{{kMass, 0x7FC00000U}, {kDrag, 0xBF800000U}}, "(m_Mass nan, m_Drag -1)"},
        {{{kInterpolate, 9U}}, "(m_Interpolate 9)"},
        {{{kDetection, 0xFFFFFFFBU}}, "(m_CollisionDetection -5)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.refused);
        Nerin::GameObject* go = CreateGameObject("Crate", "Transform", nullptr);
        std::string error;
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*go, ClassID(Rigidbody), nullptr, &error));
        ASSERT_NE(body, nullptr) << error;
        physkit::ShapeDesc shape;
        GetDynamicsSDK()->CreateShape(body->GetActor(), shape);
        // A mass to find the stored settings by.
        body->SetMass(2.5F);
        std::vector<uint8_t> bytes = WriteObjectBytes(*body);
        const float mass = 2.5F;
        size_t at = 0;
        while (at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, &mass, 4) != 0)
            at += 4;
        ASSERT_LE(at + kDetection + 4, bytes.size()) << "the stored mass";
        for (const auto& [field, word] : c.words)
        {
            if (field == kInterpolate)
                bytes[at + field] = uint8_t(word);
            else
                std::memcpy(bytes.data() + at + field, &word, 4);
        }
        LogCapture log;
        ASSERT_TRUE(ReadAllObjectBytes(*body, bytes, false));
        EXPECT_TRUE(log.Messages().empty()) << "the read itself logs nothing: it may run on the loading thread";
        body->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_NE(std::string::npos, log.Messages()[0].find(std::string("Rigidbody 'Crate' has stored values out of range ") + c.refused +
                                                            "; they are read as their defaults"))
            << log.Messages()[0];
        const bool massRefused = c.words[0].first == kMass;
        EXPECT_EQ(massRefused ? 1.0F : 2.5F, body->GetMass());
        EXPECT_EQ(0.0F, body->GetDrag());
        EXPECT_FLOAT_EQ(0.05F, body->GetAngularDrag());
        EXPECT_EQ(0, body->GetInterpolation());
        EXPECT_EQ(0, body->GetCollisionDetectionMode());
        for (int step = 0; step < 10; ++step)
            GetDynamicsSDK()->Simulate(GetDynamicsScene(), 0.02F);
        const Vector3f position = body->GetPosition();
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
        EXPECT_LT(position.y, -0.01F) << "it falls";
        log.Clear();
        body->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Messages().empty()) << "nothing is left for a later wake to report";
        DestroyObjectHighLevel(go);
    }
}
