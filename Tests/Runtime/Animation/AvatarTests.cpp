// The human body traits against the tables, and the Avatar asset: its stored form against avatars
// written by avatar_layout_bytes.py in both byte orders and through its type tree, our writer
// reproducing those bytes, the constant's blob against hand-written tables for the player and a 32-bit
// target, the asset's operations and messages, and damaged avatars.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

using namespace avatartest;

namespace avatartest
{
Received& GetReceived()
{
    static Received s_Received;
    return s_Received;
}
}

namespace
{
void RecordAvatarMessage(void* receiver, int, MessageData&) { GetReceived().avatar.push_back(static_cast<Object*>(receiver)); }
void RecordControllerMessage(void* receiver, int, MessageData&)
{
    Received& r = GetReceived();
    r.controller.push_back(static_cast<Object*>(receiver));
    if (r.probe != nullptr)
        r.probeHadConstant.push_back(r.probe->GetAsset() != nullptr);
}
void RegisterRecorders()
{
    Nerin::RegisterMessageHandler(ClassID(Avatar), kDidModifyAvatar, &RecordAvatarMessage, 0);
    Nerin::RegisterMessageHandler(ClassID(Avatar), kDidModifyAnimatorController, &RecordControllerMessage, 0);
}
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers, &RegisterRecorders));

}

TEST(HumanTrait, CountsNamesAndParents)
{
    EXPECT_EQ(24, HumanTrait::Body::GetBoneCount());
    EXPECT_EQ(52, HumanTrait::Body::GetMuscleCount());
    EXPECT_EQ(15, HumanTrait::LeftFinger::GetBoneCount());
    EXPECT_EQ(20, HumanTrait::RightFinger::GetMuscleCount());
    EXPECT_TRUE(HumanTrait::LeftFinger::IsLeftHand());
    EXPECT_FALSE(HumanTrait::RightFinger::IsLeftHand());
    EXPECT_EQ(54, int(HumanTrait::BoneCount));
    EXPECT_EQ(92, int(HumanTrait::MuscleCount));
    EXPECT_EQ(15, HumanTrait::RequiredBoneCount());

    const std::vector<std::string> bones = HumanTrait::GetBoneName();
    const std::vector<std::string> muscles = HumanTrait::GetMuscleName();
    ASSERT_EQ(54u, bones.size());
    ASSERT_EQ(92u, muscles.size());
    const struct
    {
        const std::vector<std::string>& list;
        size_t index;
        const char* name;
    } names[] = {
        {bones, 0, "Hips"}, {bones, 23, "Jaw"}, {bones, 24, "Left Thumb Proximal"}, {bones, 39, "Right Thumb Proximal"},
        {bones, 53, "Right Little Distal"}, {muscles, 0, "Spine Front-Back"}, {muscles, 51, "Right Hand In-Out"},
        {muscles, 52, "Left Thumb 1 Stretched"}, {muscles, 53, "Left Thumb Spread"}, {muscles, 91, "Right Little 3 Stretched"},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.name, n.list[n.index]) << n.index;
    EXPECT_EQ("Left ", HumanTrait::GetFingerName(15, true));
    EXPECT_EQ("Right ", HumanTrait::GetFingerMuscleName(-1, false));

    const int parents[][2] = {{0, -1}, {11, 8}, {12, 8}, {19, 5}, {23, 10}, {24, 17}, {25, 24}, {39, 18}, {40, 39}, {53, 52}};
    for (const auto& p : parents)
        EXPECT_EQ(p[1], HumanTrait::GetParent(p[0])) << p[0];
}

TEST(HumanTrait, MapsAreInverseAndSafeOutsideTheirRange)
{
    for (int m = 0; m < 92; ++m)
    {
        const int bone = HumanTrait::BoneFromMuscle(m);
        ASSERT_GE(bone, 0) << m;
        ASSERT_LT(bone, 54) << m;
        int matches = 0;
        for (int axis = 0; axis < 3; ++axis)
            matches += HumanTrait::MuscleFromBone(bone, axis) == m ? 1 : 0;
        EXPECT_EQ(1, matches) << "muscle " << m;
    }
    for (int bad : {-1, 92, INT_MIN, INT_MAX, -5})
    {
        EXPECT_EQ(-1, HumanTrait::BoneFromMuscle(bad)) << bad;
        EXPECT_EQ(-1, HumanTrait::MuscleFromBone(bad, 0)) << bad;
        EXPECT_EQ(-1, HumanTrait::MuscleFromBone(1, bad)) << bad;
        EXPECT_FALSE(HumanTrait::RequiredBone(bad)) << bad;
        EXPECT_EQ(0.0F, HumanTrait::GetMuscleDefaultMin(bad)) << bad;
        EXPECT_EQ(0.0F, HumanTrait::GetMuscleDefaultMax(bad)) << bad;
    }
    EXPECT_FALSE(HumanTrait::RequiredBone(24));
    EXPECT_FALSE(HumanTrait::RequiredBone(8));
    EXPECT_TRUE(HumanTrait::RequiredBone(10));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(-1, HumanTrait::MuscleFromBone(0, axis));
    EXPECT_EQ(20, HumanTrait::MuscleFromBone(1, 0));
    EXPECT_EQ(19, HumanTrait::MuscleFromBone(1, 1));
    EXPECT_EQ(18, HumanTrait::MuscleFromBone(1, 2));
    EXPECT_EQ(-1, HumanTrait::MuscleFromBone(25, 1));
    EXPECT_EQ(53, HumanTrait::MuscleFromBone(24, 1));
    EXPECT_EQ(24, HumanTrait::BoneFromMuscle(52));
    EXPECT_EQ(53, HumanTrait::BoneFromMuscle(91));
}

TEST(HumanTrait, DefaultLimitsAreTheTabulatedDegrees)
{
    const struct
    {
        int muscle;
        float min, max;
    } limits[] = {{18, -90, 50}, {36, -60, 100}, {57, -20, 20}, {58, -45, 45}, {0, -40, 40}, {52, -20, 20}, {60, -50, 50}, {73, -25, 25}};
    for (const auto& l : limits)
    {
        EXPECT_EQ(l.min, HumanTrait::GetMuscleDefaultMin(l.muscle)) << l.muscle;
        EXPECT_EQ(l.max, HumanTrait::GetMuscleDefaultMax(l.muscle)) << l.muscle;
    }
}

namespace
{
const gaitrix::animation::AvatarConstant& ConstantOf(const Avatar& avatar)
{
    const gaitrix::animation::AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr)
        throw std::runtime_error("no constant");
    return *constant;
}
}

TEST(Avatar, ReadsTheStoredHumanoidInBothByteOrdersAndWritesItBack)
{
    const std::vector<uint8_t> little = Fixture("avatar");
    for (bool big : {false, true})
    {
        Scoped<Avatar> avatar;
        ASSERT_TRUE(ReadAllObjectBytes(*avatar, big ? Fixture("avatar", true) : little, big)) << big;
        avatar->CheckConsistency();
        avatar->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(avatar->IsValid());
        EXPECT_TRUE(avatar->IsHuman());
        EXPECT_EQ(1024u, avatar->GetAvatarSize());
        EXPECT_STREQ("Hero", avatar->GetName());
        const gaitrix::animation::AvatarConstant& c = ConstantOf(*avatar);
        ASSERT_EQ(3u, c.m_Skeleton->m_Count);
        EXPECT_EQ(1, c.m_Skeleton->m_Node[2].m_ParentId);
        EXPECT_EQ(Crc("LeftUpperLeg"), c.m_Skeleton->m_ID[2]);
        EXPECT_EQ(1.0F, c.m_SkeletonPose->m_X[1].t.y);
        const gaitrix::human::Human& h = *c.m_Human;
        EXPECT_EQ(1.5F, h.m_Scale);
        EXPECT_EQ(0.3F, h.m_FeetSpacing);
        EXPECT_TRUE(h.m_HasLeftHand);
        EXPECT_FALSE(h.m_HasRightHand);
        ASSERT_FALSE(h.m_LeftHand.IsNull());
        ASSERT_FALSE(h.m_RightHand.IsNull()) << "the hand pointers are set whenever a human is read";
        EXPECT_EQ(1, h.m_LeftHand->m_HandBoneIndex[0]);
        EXPECT_EQ(-1, h.m_RightHand->m_HandBoneIndex[14]);
        EXPECT_EQ(1, h.m_HumanBoneIndex[1]);
        EXPECT_FLOAT_EQ(12.0F / 82.5F, h.m_HumanBoneMass[0]);
        ASSERT_EQ(1u, h.m_HandlesCount);
        EXPECT_EQ(Crc("Grip"), h.m_Handles[0].m_ID);
        EXPECT_EQ(0.7F, h.m_Skeleton->m_AxesArray[0].m_Limit.m_Max.z);
        ASSERT_EQ(2u, c.m_HumanSkeletonIndexCount);
        EXPECT_EQ(2, c.m_HumanSkeletonIndexArray[1]);
        EXPECT_EQ(0, c.m_RootMotionBoneIndex);
        EXPECT_EQ("LeftUpperLeg", FindString(avatar->GetTOS(), Crc("LeftUpperLeg")));
        EXPECT_EQ(4u, avatar->GetTOS().size());
        EXPECT_EQ(1, HumanTrait::GetBoneId(*avatar, 1));
        EXPECT_EQ(1, HumanTrait::GetBoneId(*avatar, 24));
        EXPECT_EQ(-1, HumanTrait::GetBoneId(*avatar, 39));
        EXPECT_EQ(-1, HumanTrait::GetBoneId(*avatar, 54));
        EXPECT_FALSE(HumanTrait::HasCollider(*avatar, 0));

        // Write, read, write: the same bytes as the script's.
        EXPECT_EQ(little, WriteObjectBytes(*avatar)) << big;
    }
}

TEST(Avatar, TypeTreeNamesSizesAndTheAlignAfterTheHuman)
{
    Scoped<Avatar> avatar;
    TypeTree tree;
    GenerateTypeTree(*avatar, tree, kNoTransferInstructionFlags);
    EXPECT_EQ("Avatar", tree.m_Type);
    EXPECT_EQ(1, tree.m_Version);
    const TypeTree* size = Child(tree, "m_AvatarSize");
    ASSERT_NE(nullptr, size);
    EXPECT_EQ("UInt32", size->m_Type);
    EXPECT_EQ(4, size->m_ByteSize);
    const TypeTree* constant = Child(tree, "m_Avatar");
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ("AvatarConstant", constant->m_Type);
    const TypeTree* human = Path(tree, {"m_Avatar", "m_Human"});
    ASSERT_NE(nullptr, human);
    EXPECT_EQ("OffsetPtr", human->m_Type);
    const TypeTree* humanData = Child(*human, "data");
    ASSERT_NE(nullptr, humanData);
    EXPECT_EQ("Human", humanData->m_Type);
    EXPECT_TRUE(humanData->HasMetaFlag(0x8000)) << "a child of the human aligns";
    const TypeTree* lastBool = Child(*humanData, "m_HasRightHand");
    ASSERT_NE(nullptr, lastBool);
    EXPECT_EQ("bool", lastBool->m_Type);
    EXPECT_EQ(1, lastBool->m_ByteSize);
    EXPECT_TRUE(lastBool->HasMetaFlag(0x4000));
    EXPECT_FALSE(Child(*humanData, "m_HasLeftHand")->HasMetaFlag(0x4000));
    const TypeTree* boneIndex = Child(*humanData, "m_HumanBoneIndex");
    ASSERT_NE(nullptr, boneIndex);
    EXPECT_EQ("staticvector", boneIndex->m_Type);
    const struct
    {
        std::vector<const char*> path;
        const char* type;
    } types[] = {
        {{"m_Avatar", "m_Skeleton", "data", "m_Node", "Array", "data"}, "Node"},
        {{"m_Avatar", "m_Skeleton", "data", "m_AxesArray", "Array", "data", "m_Limit"}, "Limit"},
        {{"m_Avatar", "m_Skeleton", "data", "m_ID", "Array", "data"}, "UInt32"},
        {{"m_Avatar", "m_SkeletonPose", "data", "m_X", "Array", "data"}, "xform"},
        {{"m_Avatar", "m_Human", "data", "m_LeftHand", "data"}, "Hand"},
        {{"m_Avatar", "m_Human", "data", "m_Handles", "Array", "data"}, "Handle"},
        {{"m_Avatar", "m_Human", "data", "m_ColliderArray", "Array", "data"}, "Collider"},
        {{"m_Avatar", "m_HumanSkeletonIndexArray", "Array", "data"}, "SInt32"},
        {{"m_Avatar", "m_RootMotionBoneX", "t"}, "float4"},
        {{"m_TOS", "Array", "data", "second"}, "string"},
    };
    for (const auto& t : types)
    {
        const TypeTree* node = Path(tree, t.path);
        ASSERT_NE(nullptr, node) << t.type;
        EXPECT_EQ(t.type, node->m_Type);
    }
    EXPECT_FALSE(Child(tree, "m_TOS")->HasMetaFlag(0x4000)) << "no alignment after the last field";

    // The by-name reader with that tree reads the script's bytes as the streamed reader does.
    Scoped<Avatar> safe;
    ASSERT_TRUE(SafeReadObjectBytes(*safe, tree, Fixture("avatar")));
    ASSERT_TRUE(safe->IsHuman());
    EXPECT_EQ(0.3F, safe->GetAsset()->m_Human->m_FeetSpacing);
    EXPECT_EQ(Fixture("avatar"), WriteObjectBytes(*safe));
}

TEST(Avatar, BlobMatchesHandWrittenTablesForThePlayerAndA32BitTarget)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    gaitrix::skeleton::Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(1, 0, allocator);
    skeleton->m_ID[0] = 0x77;
    gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(skeleton, allocator);
    pose->m_X[0].t = math::float4(1, 2, 3, 0);
    gaitrix::animation::AvatarConstant* constant = gaitrix::animation::CreateAvatarConstant(skeleton, pose, nullptr, allocator);
    ASSERT_NE(nullptr, constant);
    int32_t* index = allocator.ConstructArray<int32_t>(1, 4);
    index[0] = 5;
    constant->m_HumanSkeletonIndexArray = index;
    constant->m_HumanSkeletonIndexCount = 1;

    struct Target
    {
        BuildTargetPlatform platform;
        int pointer;
        size_t skeletonPtr, poseHuman, indexCount, indexPtr, rootIndex, rootX;
        size_t skeleton, nodePtr, idPtr, axesCount, axesPtr, nodes, ids, pose, xPtr, xforms, indices;
    } targets[] = {
        {kBuildNoTargetPlatform, 8, 0, 16, 48, 56, 72, 80, 128, 8, 24, 40, 48, 192, 200, 208, 8, 240, 288},
        {BuildTargetPlatform(5), 4, 0, 8, 20, 24, 28, 32, 80, 8, 16, 20, 24, 112, 120, 128, 8, 144, 192},
    };
    for (const Target& t : targets)
    {
        ByteTable e;
        const size_t humanPtr = t.pointer == 8 ? 32 : 16;
        e.At(t.skeletonPtr, t.skeleton - t.skeletonPtr, t.pointer).At(t.poseHuman, t.pose - t.poseHuman, t.pointer).At(humanPtr, 0, t.pointer);
        e.At(t.indexCount, 1, 4).At(t.indexPtr, t.indices - t.indexPtr, t.pointer).At(t.rootIndex, uint32_t(-1), 4);
        e.F32(t.rootX + 28, 1).F32(t.rootX + 32, 1).F32(t.rootX + 36, 1).F32(t.rootX + 40, 1).F32(t.rootX + 44, 1);
        const size_t s = t.skeleton;
        e.At(s, 1, 4).At(s + t.nodePtr, t.nodes - (s + t.nodePtr), t.pointer).At(s + t.idPtr, t.ids - (s + t.idPtr), t.pointer);
        e.At(s + t.axesCount, 0, 4).At(s + t.axesPtr, 0, t.pointer);
        e.At(t.nodes, uint32_t(-1), 4).At(t.nodes + 4, uint32_t(-1), 4).At(t.ids, 0x77, 4);
        e.At(t.pose, 1, 4).At(t.pose + t.xPtr, t.xforms - (t.pose + t.xPtr), t.pointer);
        e.F32(t.xforms, 1).F32(t.xforms + 4, 2).F32(t.xforms + 8, 3).F32(t.xforms + 28, 1);
        e.F32(t.xforms + 32, 1).F32(t.xforms + 36, 1).F32(t.xforms + 40, 1).F32(t.xforms + 44, 1);
        e.At(t.indices, 5, 4);
        BlobBuffer buffer;
        BlobWrite writer(buffer, kNoTransferInstructionFlags, t.platform);
        writer.Transfer(*constant, "Base");
        EXPECT_EQ(e.out, std::vector<uint8_t>(buffer.begin(), buffer.end())) << t.platform;
    }

    // SetAsset copies that blob into the avatar: one block of the blob's size, every cache slot empty.
    Scoped<Avatar> avatar;
    TOSVector names;
    ProccessString(names, "Root");
    avatar->SetAsset(constant, names);
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_EQ(292u, avatar->GetAvatarSize());
    EXPECT_EQ(3.0F, avatar->GetAsset()->m_SkeletonPose->m_X[0].t.z);
    EXPECT_EQ("Root", FindString(avatar->GetTOS(), Crc("Root")));
    BlobBuffer again;
    BlobWrite writer(again, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(*constant, "Base");
    uint64_t slot = 1;
    std::memcpy(&slot, again.data() + 8, 8);
    EXPECT_EQ(0u, slot) << "a freshly laid-out blob caches no address";
}

TEST(Avatar, TuningMuscleLimitsAndUsers)
{
    Scoped<Avatar> avatar, user;
    avatar->GetObjectUsers().AddUser(user->GetObjectUsers());
    GetReceived().Clear();
    ASSERT_TRUE(ReadAllObjectBytes(*avatar, Fixture("avatar"), false));
    avatar->CheckConsistency();
    avatar->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(std::vector<Object*>{user.object}, GetReceived().avatar) << "users are told after a load";

    gaitrix::human::Human& h = *avatar->GetAsset()->m_Human;
    avatar->SetParameter(6, 0.25F);
    EXPECT_EQ(0.25F, h.m_FeetSpacing);
    avatar->SetParameter(0, 0.9F);
    EXPECT_EQ(0.9F, h.m_ArmTwist);
    const float legStretch = h.m_LegStretch;
    avatar->SetParameter(7, 9.0F);
    avatar->SetParameter(-1, 9.0F);
    EXPECT_EQ(legStretch, h.m_LegStretch);
    EXPECT_EQ(0.25F, h.m_FeetSpacing);

    const math::Limit& limit = h.m_Skeleton->m_AxesArray[0].m_Limit;
    avatar->SetMuscleMinMax(18, -45.0F, 30.0F);
    EXPECT_EQ(-0.78539819F, limit.m_Min.z);
    EXPECT_EQ(0.52359879F, limit.m_Max.z);
    EXPECT_EQ(-0.5F, limit.m_Min.x);
    EXPECT_EQ(0.6F, limit.m_Max.y);
    avatar->SetMuscleMinMax(92, 1, 2);
    avatar->SetMuscleMinMax(-1, 1, 2);
    avatar->SetMuscleMinMax(72, 1, 2);
    EXPECT_EQ(-0.78539819F, limit.m_Min.z);
    EXPECT_EQ(-0.5F, limit.m_Min.x);
    EXPECT_EQ(1u, GetReceived().avatar.size()) << "tuning sends nothing";

    // SetAsset of a copy of the constant notifies; destruction notifies while the constant exists.
    Scoped<Avatar> second;
    second->GetObjectUsers().AddUser(user->GetObjectUsers());
    second->SetAsset(avatar->GetAsset(), avatar->GetTOS());
    EXPECT_TRUE(second->IsHuman());
    EXPECT_EQ(0.25F, second->GetAsset()->m_Human->m_FeetSpacing);
    EXPECT_EQ(2u, GetReceived().avatar.size());
    DestroySingleObject(second.object);
    second.object = nullptr;
    EXPECT_EQ(3u, GetReceived().avatar.size());
    EXPECT_EQ(1u, user->GetObjectUsers().GetSize()) << "the destroyed avatar left no link";
}

TEST(Avatar, GenericEmptyRepairedAndDuplicateTables)
{
    {
        Scoped<Avatar> avatar, user;
        avatar->GetObjectUsers().AddUser(user->GetObjectUsers());
        GetReceived().Clear();
        ASSERT_TRUE(ReadAllObjectBytes(*avatar, Fixture("empty"), false));
        avatar->CheckConsistency();
        avatar->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(nullptr, avatar->GetAsset());
        EXPECT_FALSE(avatar->IsValid());
        EXPECT_EQ(1u, GetReceived().avatar.size()) << "an avatar without a constant still tells its users";
        EXPECT_EQ(-1, FirstDifference(Fixture("empty"), WriteObjectBytes(*avatar)));
    }
    {
        Scoped<Avatar> avatar;
        ASSERT_TRUE(ReadAllObjectBytes(*avatar, Fixture("generic"), false));
        avatar->CheckConsistency();
        EXPECT_TRUE(avatar->IsValid());
        EXPECT_FALSE(avatar->IsHuman());
        const float spacing = avatar->GetAsset()->m_Human->m_FeetSpacing;
        avatar->SetParameter(6, 5.0F);
        avatar->SetMuscleMinMax(18, -45.0F, 30.0F);
        EXPECT_EQ(spacing, avatar->GetAsset()->m_Human->m_FeetSpacing);
        for (int bone = 0; bone < 54; ++bone)
            EXPECT_EQ(-1, HumanTrait::GetBoneId(*avatar, bone));
    }
    {
        // A code-made avatar written without a constant writes the default one.
        Scoped<Avatar> avatar;
        avatar->SetName("Nobody");
        EXPECT_EQ(-1, FirstDifference(Fixture("empty"), WriteObjectBytes(*avatar)));
        EXPECT_FALSE(avatar->IsValid());
    }
    {
        Scoped<Avatar> avatar;
        ASSERT_TRUE(ReadAllObjectBytes(*avatar, Fixture("short_index"), false));
        ASSERT_EQ(1u, avatar->GetAsset()->m_HumanSkeletonIndexCount);
        avatar->CheckConsistency();
        ASSERT_EQ(2u, avatar->GetAsset()->m_HumanSkeletonIndexCount) << "rebuilt with one entry per human node";
        EXPECT_EQ(1, avatar->GetAsset()->m_HumanSkeletonIndexArray[0]);
        EXPECT_EQ(2, avatar->GetAsset()->m_HumanSkeletonIndexArray[1]);
    }
    {
        Scoped<Avatar> avatar;
        ASSERT_TRUE(ReadAllObjectBytes(*avatar, Fixture("dup_tos"), false));
        EXPECT_EQ(1u, avatar->GetTOS().size());
        EXPECT_EQ("First", FindString(avatar->GetTOS(), Crc("Hips")));
    }
}

TEST(Avatar, TablesOfStrings)
{
    TOSVector table;
    EXPECT_EQ(0x352441C2u, ProccessString(table, "abc"));
    EXPECT_EQ("abc", FindString(table, 0x352441C2u));
    table[Crc("Spine")] = "First";
    EXPECT_EQ(Crc("Spine"), ProccessString(table, "Spine"));
    EXPECT_EQ("First", FindString(table, Crc("Spine"))) << "an existing entry stays";
    EXPECT_EQ("", FindString(table, 12345));
    EXPECT_EQ("a -> b", BuildTransitionName("a", "b"));
    EXPECT_EQ("Run.anim", FileName("Assets\\Clips\\Run.anim"));
    EXPECT_EQ("Run", FileNameNoExt("Assets\\Clips\\Run.anim"));
}

TEST(Avatar, DamagedAvatarsLoadWithoutAConstantAndAnError)
{
    const char* cases[] = {"bad_parent", "bad_axes", "bad_bone", "bad_hand", "bad_index", "bad_root", "id_count", "pose_count", "huge_count"};
    for (const char* name : cases)
    {
        for (bool big : {false, true})
        {
            LogCapture log;
            Scoped<Avatar> avatar;
            ReadObjectBytes(*avatar, Fixture(name, big), big);
            avatar->CheckConsistency();
            avatar->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(nullptr, avatar->GetAsset()) << name;
            EXPECT_GE(log.Count("Avatar 'Hero' has a damaged avatar constant"), 1) << name << " " << big;
        }
    }
    // Truncated at every 52nd byte: never a crash, and a cut inside the constant leaves none.
    const std::vector<uint8_t> good = Fixture("avatar");
    for (size_t cut = 0; cut < good.size(); cut += 52)
    {
        LogCapture log;
        Scoped<Avatar> avatar;
        ReadObjectBytes(*avatar, std::vector<uint8_t>(good.begin(), good.begin() + cut), false);
        avatar->CheckConsistency();
        avatar->AwakeFromLoad(kDidLoadFromDisk);
        if (cut > 12 && cut < good.size() - 60)
        {
            EXPECT_EQ(nullptr, avatar->GetAsset()) << cut;
        }
    }
    // A huge stored size reserves no more than the data can make; the avatar loads.
    Scoped<Avatar> avatar;
    ASSERT_TRUE(ReadAllObjectBytes(*avatar, Fixture("huge_size"), false));
    EXPECT_TRUE(avatar->IsHuman());
}
