// Avatars built from C#: what the script's human description carries to the builder (the skeleton
// bones' poses, the human bones' limits with the inverted "use default values" flag, the tuning values)
// and the avatar's tuning call.

#include <gtest/gtest.h>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
struct BuiltAvatar
{
    Avatar* avatar = nullptr;
    explicit BuiltAvatar(MonoObject* wrapper)
    {
        if (wrapper != nullptr)
            avatar = static_cast<Avatar*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(wrapper)));
    }
    ~BuiltAvatar()
    {
        if (avatar != nullptr)
            DestroySingleObject(avatar);
    }
};

const math::Limit& LimitOf(const Avatar& avatar, int bone)
{
    const gaitrix::human::Human& human = *avatar.GetAsset()->m_Human;
    const gaitrix::skeleton::Skeleton& s = *human.m_Skeleton;
    return s.m_AxesArray[s.m_Node[human.m_HumanBoneIndex[bone]].m_AxesId].m_Limit;
}
}

// "use default values" 1 keeps the set-up's limits; 0 and 2 replace them (here with zeros); given limits
// arrive in radians.
TEST(AvatarBindings, UseDefaultValuesIsTheInverseOfModified)
{
    int useDefaults = 1;
    BuiltAvatar defaults(CallScript("AvatarScripts", "BuildRig", {&useDefaults}));
    ASSERT_NE(nullptr, defaults.avatar);
    ASSERT_TRUE(defaults.avatar->IsHuman());
    const math::Limit setUp = LimitOf(*defaults.avatar, gaitrix::human::kLeftUpperLeg);
    EXPECT_NE(0.0F, setUp.m_Max.x);
    for (int flag : {0, 2})
    {
        BuiltAvatar built(CallScript("AvatarScripts", "BuildRig", {&flag}));
        ASSERT_NE(nullptr, built.avatar) << flag;
        ASSERT_TRUE(built.avatar->IsHuman()) << flag;
        const math::Limit& replaced = LimitOf(*built.avatar, gaitrix::human::kLeftUpperLeg);
        EXPECT_EQ(0.0F, replaced.m_Min.x) << flag;
        EXPECT_EQ(0.0F, replaced.m_Max.x) << flag;
        EXPECT_EQ(0.0F, replaced.m_Max.z) << flag;
    }
    const math::Limit& given = LimitOf(*defaults.avatar, gaitrix::human::kLeftLowerLeg);
    EXPECT_FLOAT_EQ(-6.0F * 0.017453292F, given.m_Min.y);
    EXPECT_FLOAT_EQ(7.0F * 0.017453292F, given.m_Max.z);
}

// The skeleton bones' 56-byte records: name, position, rotation and scale reach the default pose; the
// seven tuning values reach the human in order.
TEST(AvatarBindings, SkeletonBonesAndTuningValuesReachTheAvatar)
{
    int flag = 1;
    BuiltAvatar built(CallScript("AvatarScripts", "BuildRig", {&flag}));
    ASSERT_NE(nullptr, built.avatar);
    const gaitrix::animation::AvatarConstant& c = *built.avatar->GetAsset();
    const int32_t head = gaitrix::skeleton::SkeletonFindNode(c.m_Skeleton.Get(), gaitrix::processCRC32("Head"));
    ASSERT_NE(-1, head);
    const math::xform& x = c.m_SkeletonPose->m_X[head];
    EXPECT_FLOAT_EQ(0.5F, x.t.y);
    EXPECT_FLOAT_EQ(0.6F, x.q.y);
    EXPECT_FLOAT_EQ(0.8F, x.q.w);
    EXPECT_FLOAT_EQ(2.0F, x.s.x);
    EXPECT_FLOAT_EQ(3.0F, x.s.y);
    EXPECT_FLOAT_EQ(4.0F, x.s.z);
    const gaitrix::human::Human& h = *c.m_Human;
    EXPECT_FLOAT_EQ(0.1F, h.m_ArmTwist);
    EXPECT_FLOAT_EQ(0.2F, h.m_ForeArmTwist);
    EXPECT_FLOAT_EQ(0.3F, h.m_UpperLegTwist);
    EXPECT_FLOAT_EQ(0.4F, h.m_LegTwist);
    EXPECT_FLOAT_EQ(0.01F, h.m_ArmStretch);
    EXPECT_FLOAT_EQ(0.02F, h.m_LegStretch);
    EXPECT_FLOAT_EQ(0.03F, h.m_FeetSpacing);
}

// SetParameter 7 changes nothing; 4 is the arm stretch.
TEST(AvatarBindings, SetParameterOutsideTheSevenChangesNothing)
{
    BuiltAvatar tuned(CallScript("AvatarScripts", "TunedRig"));
    ASSERT_NE(nullptr, tuned.avatar);
    const gaitrix::human::Human& h = *tuned.avatar->GetAsset()->m_Human;
    EXPECT_FLOAT_EQ(0.1F, h.m_ArmTwist);
    EXPECT_FLOAT_EQ(0.2F, h.m_ForeArmTwist);
    EXPECT_FLOAT_EQ(0.3F, h.m_UpperLegTwist);
    EXPECT_FLOAT_EQ(0.4F, h.m_LegTwist);
    EXPECT_FLOAT_EQ(0.5F, h.m_ArmStretch);
    EXPECT_FLOAT_EQ(0.02F, h.m_LegStretch);
    EXPECT_FLOAT_EQ(0.03F, h.m_FeetSpacing);
}
