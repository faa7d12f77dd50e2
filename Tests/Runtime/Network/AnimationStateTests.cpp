// An Animation component's network state: per animation state, in the component's order, whether it
// is enabled, its weight and its time, against the python bit writer's bits; read into a second
// component, and delta-coded (a change within 0.01 is no change). Part of the Animation component
// tests' program, whose scene makes the animation manager.

#include <gtest/gtest.h>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/StateSerializers.h"
#include "Tests/Runtime/Animation/Component/AnimationTestScene.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"

using namespace animationtest;

namespace
{
class AnimationStateTest : public AnimationScene
{
};
}

TEST_F(AnimationStateTest, StatesTravelInOrderAndAreAppliedToTheReceiver)
{
    AddClip("walk", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 2.0F);
    AddClip("run", Vector3f(0, 0, 0), Vector3f(4, 0, 0), 2.0F);
    animation->BuildAnimationStates();
    ASSERT_EQ(2u, animation->GetStates().size());
    AnimationState& walk = *animation->GetState("walk");
    walk.SetEnabled(true);
    walk.SetWeight(0.75F);
    walk.SetTime(0.5F);
    AnimationState& run = *animation->GetState("run");
    run.SetEnabled(false);
    run.SetWeight(0.25F);
    run.SetTime(1.5F);
    const bool walkFirst = animation->GetStates()[0] == &walk;

    BitStream stream;
    BitstreamPacker writer(stream, false);
    SerializeAnimation(*animation, writer);
    const std::string walkBits = "flag 1\nf32 0.75\nf32 0.5\n", runBits = "flag 0\nf32 0.25\nf32 1.5\n";
    EXPECT_EQ(BuildBits(walkFirst ? walkBits + runBits : runBits + walkBits),
              std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()));

    // The receiver: another object with the same clips in the same order.
    Nerin::GameObject* other = CreateGameObject("Other", "Transform", nullptr);
    Animation* receiver = static_cast<Animation*>(AddComponent(*other, "Animation", nullptr));
    for (AnimationClip* clip : clips)
        receiver->AddClip(*clip);
    (void)stream.SetReadOffset(0);
    BitstreamPacker reader(stream, true);
    SerializeAnimation(*receiver, reader);
    EXPECT_TRUE(reader.IsReadOK());
    EXPECT_TRUE(receiver->GetState("walk")->GetEnabled());
    EXPECT_FLOAT_EQ(0.75F, receiver->GetState("walk")->GetWeight());
    EXPECT_FLOAT_EQ(0.5F, float(receiver->GetState("walk")->GetTime()));
    EXPECT_FALSE(receiver->GetState("run")->GetEnabled());
    EXPECT_FLOAT_EQ(1.5F, float(receiver->GetState("run")->GetTime()));
    DestroyObjectHighLevel(other, true);

    // Delta-coded: three change bits a state when nothing moved beyond 0.01.
    std::vector<uint8_t> reference, next;
    BitStream first;
    BitstreamPacker initial(first, &reference, nullptr, 0, false);
    SerializeAnimation(*animation, initial);
    const struct
    {
        float time;
        bool changed;
        size_t bits;
    } cases[] = { { 0.505F, false, 6 }, { 0.6F, true, 6 + 32 } };
    for (const auto& c : cases)
    {
        walk.SetTime(c.time);
        BitStream delta;
        BitstreamPacker packer(delta, &next, reference.data(), int(reference.size()), false);
        EXPECT_EQ(c.changed, SerializeAnimation(*animation, packer)) << c.time;
        EXPECT_EQ(c.bits, delta.GetNumberOfBitsUsed()) << c.time;
    }
}
