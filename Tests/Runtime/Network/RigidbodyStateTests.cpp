// A rigid body's network state (position, rotation, velocity, angular velocity) on the real physics kit:
// written in the plain form against the python bit writer's bits, read into another body, and
// delta-coded against the last state (unchanged values one bit each). Part of the physics tests'
// program, whose fixture makes the physics manager.

#include <gtest/gtest.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/StateSerializers.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"

namespace
{
class RigidbodyStateTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object);
        PhysicsTest::TearDown();
    }
    Rigidbody& Body()
    {
        Nerin::GameObject* object = CreateGameObject("Body", "Transform", nullptr);
        m_Objects.push_back(object->GetInstanceID());
        std::string error;
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*object, ClassID(Rigidbody), nullptr, &error));
        EXPECT_NE(body, nullptr) << error;
        body->SetUseGravity(false);
        return *body;
    }
    std::vector<int> m_Objects;
};
}

TEST_F(RigidbodyStateTest, StateTravelsInTheBodysOrderAndIsAppliedToTheReceiver)
{
    Rigidbody& sender = Body();
    sender.SetPosition(Vector3f(1, 2, 3));
    sender.SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    sender.SetVelocity(Vector3f(4, 5, 6));
    sender.SetAngularVelocity(Vector3f(0.5f, 0.25f, 0.125f));
    BitStream stream;
    BitstreamPacker writer(stream, false);
    EXPECT_TRUE(SerializeRigidbody(sender, writer));
    EXPECT_EQ(BuildBits("f32 1\nf32 2\nf32 3\nf32 0\nf32 0.6\nf32 0\nf32 0.8\nf32 4\nf32 5\nf32 6\nf32 0.5\nf32 0.25\nf32 0.125\n"),
              std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()));

    Rigidbody& receiver = Body();
    (void)stream.SetReadOffset(0);
    BitstreamPacker reader(stream, true);
    SerializeRigidbody(receiver, reader);
    EXPECT_TRUE(reader.IsReadOK());
    EXPECT_EQ(Vector3f(1, 2, 3), receiver.GetPosition());
    EXPECT_NEAR(0.6f, receiver.GetRotation().y, 1e-6f);
    EXPECT_EQ(Vector3f(4, 5, 6), receiver.GetVelocity());
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.125f), receiver.GetAngularVelocity());

    // Delta-coded against the state just sent: a velocity change within 0.00001 is no change, one
    // beyond it is sent alone.
    std::vector<uint8_t> reference, next;
    BitStream first;
    BitstreamPacker initial(first, &reference, nullptr, 0, false);
    SerializeRigidbody(sender, initial);
    const struct
    {
        float vx;
        bool changed;
        size_t bits;
    } cases[] = { { 4.000004f, false, 13 }, { 4.5f, true, 13 + 32 } };
    for (const auto& c : cases)
    {
        sender.SetVelocity(Vector3f(c.vx, 5, 6));
        BitStream delta;
        BitstreamPacker packer(delta, &next, reference.data(), int(reference.size()), false);
        EXPECT_EQ(c.changed, SerializeRigidbody(sender, packer)) << c.vx;
        EXPECT_EQ(c.bits, delta.GetNumberOfBitsUsed()) << c.vx;
    }
}
