// The avatar builder on small hierarchies made here: each check's message, the skeleton, pose, limits,
// handles and root motion it builds, the synthetic humanoid against its direct set-up, the way back to a
// description, the T-pose comparison and the script entry points.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/Animation/HumanoidTestRig.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));

uint32_t Crc(const char* text) { return gaitrix::processCRC32(text); }

using avatartest::MinimalDescription;
using avatartest::MinimalHumanoid;
using avatartest::Node;

// A hierarchy of game objects; the scene roots are destroyed with their children at the end.
struct Hierarchy
{
    std::map<std::string, Nerin::GameObject*> objects;
    std::vector<Nerin::GameObject*> roots;

    explicit Hierarchy(const std::vector<Node>& nodes)
    {
        for (const Node& node : nodes)
        {
            Nerin::GameObject* go = CreateGameObject(node.name, "Transform", nullptr);
            objects.emplace(node.name, go);
        }
        for (const Node& node : nodes)
        {
            Transform& t = T(node.name);
            if (node.parent != nullptr && objects.count(node.parent) != 0)
                t.SetParent(&T(node.parent));
            else
                roots.push_back(objects[node.name]);
        }
        for (const Node& node : nodes)
            T(node.name).SetLocalPosition(Vector3f(node.x, node.y, node.z));
    }
    ~Hierarchy()
    {
        for (Nerin::GameObject* root : roots)
            DestroyObjectHighLevel(root);
    }
    Nerin::GameObject& operator[](const std::string& name) { return *objects.at(name); }
    Transform& T(const std::string& name) { return *objects.at(name)->QueryTransform(); }
};

HumanBone* Bone(HumanDescription& d, const std::string& humanName)
{
    for (HumanBone& b : d.m_Human)
        if (b.m_HumanName == humanName)
            return &b;
    return nullptr;
}

void RemoveBone(HumanDescription& d, const std::string& humanName)
{
    for (size_t i = 0; i < d.m_Human.size(); ++i)
        if (d.m_Human[i].m_HumanName == humanName)
        {
            d.m_Human.erase(d.m_Human.begin() + long(i));
            return;
        }
}

struct ScopedAvatar
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    ~ScopedAvatar() { DestroySingleObject(avatar); }
    Avatar* operator->() const { return avatar; }
    Avatar& operator*() const { return *avatar; }
};

AvatarBuilder::Options HumanOptions(bool readLocal = true, bool bonesOnly = false)
{
    AvatarBuilder::Options o;
    o.avatarType = kHumanoid;
    o.includeAllTransforms = true;
    o.readLocalTransforms = readLocal;
    o.skeletonBonesOnly = bonesOnly;
    return o;
}

AvatarBuilder::Options GenericOptions()
{
    AvatarBuilder::Options o;
    o.avatarType = kGeneric;
    o.includeAllTransforms = true;
    return o;
}

std::string NodeName(const Avatar& avatar, int node)
{
    return FindString(avatar.GetTOS(), avatar.GetAsset()->m_Skeleton->m_ID[node]);
}

void ExpectXform(const math::xform& x, float tx, float ty, float tz, const std::string& what)
{
    EXPECT_NEAR(tx, x.t.x, 1e-6F) << what;
    EXPECT_NEAR(ty, x.t.y, 1e-6F) << what;
    EXPECT_NEAR(tz, x.t.z, 1e-6F) << what;
    EXPECT_NEAR(1.0F, x.q.w, 1e-6F) << what;
    EXPECT_NEAR(1.0F, x.s.x, 1e-6F) << what;
}
}

// Every check of the description and of the hierarchy, in the order they run, with its exact message;
// a failed build leaves the avatar as it was.
TEST(AvatarBuilder, EachFailedCheckGivesItsMessageAndLeavesTheAvatar)
{
    struct Case
    {
        const char* what;
        void (*edit)(HumanDescription&, std::vector<Node>&);
        const char* buildOn;
        AvatarType type;
        const char* expected;
    } kCases[] = {
        {"no hips", [](HumanDescription& d, std::vector<Node>&) { RemoveBone(d, "Hips"); }, "Root", kHumanoid,
         "AvatarBuilder 'Root': Required human bone 'Hips' not found"},
        {"a required bone missing", [](HumanDescription& d, std::vector<Node>&) { RemoveBone(d, "Head"); }, "Root", kHumanoid,
         "AvatarBuilder 'Root': Required human bone 'Head' not found"},
        {"a transform named twice, the later bone first",
         [](HumanDescription& d, std::vector<Node>&) {
             HumanBone chest;
             chest.m_BoneName = "Spine";
             chest.m_HumanName = "Chest";
             d.m_Human.push_back(chest);
         },
         "Root", kHumanoid, "AvatarBuilder 'Root': Found duplicate transform 'Spine' for human bone 'Chest' and 'Spine'"},
        {"missing root-motion transform", [](HumanDescription& d, std::vector<Node>&) { d.m_RootMotionBoneName = "Nowhere"; }, "Root", kGeneric,
         "AvatarBuilder 'Root': Cannot find root motion transform 'Nowhere'"},
        {"hips not found", [](HumanDescription& d, std::vector<Node>&) { Bone(d, "Hips")->m_BoneName = "Pelvis"; }, "Root", kHumanoid,
         "AvatarBuilder 'Root': Transform 'Pelvis' for human bone 'Hips' not found"},
        {"a required bone's transform not found", [](HumanDescription& d, std::vector<Node>&) { Bone(d, "LeftFoot")->m_BoneName = "Ankle"; }, "Root",
         kHumanoid, "AvatarBuilder 'Root': Transform 'Ankle' for human bone 'LeftFoot' not found"},
        {"hips at the scene root",
         [](HumanDescription&, std::vector<Node>& nodes) {
             nodes.erase(nodes.begin());
             nodes[0].parent = nullptr;
         },
         "Hips", kHumanoid, "AvatarBuilder 'Hips': Hips bone 'Hips' must have a parent"},
        {"a finger outside its hand",
         [](HumanDescription&, std::vector<Node>& nodes) {
             for (Node& n : nodes)
                 if (std::string(n.name) == "LeftIndex1")
                     n.parent = "RightHand";
         },
         "Root", kHumanoid, "AvatarBuilder 'Root': Transform 'LeftHand' is not an ancestor of 'LeftIndex1'"},
        {"a leg under the other leg",
         [](HumanDescription&, std::vector<Node>& nodes) {
             for (Node& n : nodes)
                 if (std::string(n.name) == "LeftLowerLeg")
                     n.parent = "RightUpperLeg";
         },
         "Root", kHumanoid, "AvatarBuilder 'Root': Transform 'LeftUpperLeg' is not an ancestor of 'LeftLowerLeg'"},
    };
    for (const Case& c : kCases)
    {
        HumanDescription description = MinimalDescription();
        std::vector<Node> nodes = MinimalHumanoid();
        c.edit(description, nodes);
        Hierarchy h(nodes);
        ScopedAvatar avatar;
        AvatarBuilder::Options options = c.type == kHumanoid ? HumanOptions() : GenericOptions();
        EXPECT_EQ(c.expected, AvatarBuilder::BuildAvatar(*avatar, h[c.buildOn], description, options)) << c.what;
        EXPECT_FALSE(avatar->IsValid()) << c.what;
    }

    // A valid avatar stays as it was after a failed rebuild.
    Hierarchy h(MinimalHumanoid());
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], MinimalDescription(), HumanOptions()));
    const uint32_t size = avatar->GetAvatarSize();
    HumanDescription broken = MinimalDescription();
    RemoveBone(broken, "Hips");
    EXPECT_NE("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], broken, HumanOptions()));
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ(size, avatar->GetAvatarSize());
}

// A bone whose chain in the collected skeleton breaks before the hips (a transform in between left out
// of the skeleton list) is refused with a reason instead of being walked past the root.
TEST(AvatarBuilder, BrokenParentChainInTheSkeletonIsRefused)
{
    std::vector<Node> ordered;
    for (const Node& n : MinimalHumanoid())
    {
        ordered.push_back(n);
        if (std::string(n.name) == "LeftUpperLeg")
            ordered.push_back({"Knee", "LeftUpperLeg", 0, -0.2F, 0});
        if (std::string(n.name) == "LeftLowerLeg")
            ordered.back().parent = "Knee";
    }
    Hierarchy h(ordered);
    ScopedAvatar avatar;
    // The skeleton list has no "Knee": LeftLowerLeg becomes a node without parent.
    EXPECT_EQ("AvatarBuilder 'Root': Transform 'LeftLowerLeg' does not reach the hips through the collected transforms",
              AvatarBuilder::BuildAvatar(*avatar, h["Root"], MinimalDescription(), HumanOptions(true, true)));
    EXPECT_FALSE(avatar->IsValid());

    // With every transform collected the same hierarchy builds.
    EXPECT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], MinimalDescription(), HumanOptions(true, false)));
    EXPECT_TRUE(avatar->IsHuman());
}

// The humanoid's skeleton: the hips' parent first even when only the hips are listed, then the hips'
// subtree depth first; IDs are the names' CRC-32 and the table names them.
TEST(AvatarBuilder, SkeletonBonesOnlyBringsTheHipsParent)
{
    Hierarchy h(MinimalHumanoid());
    HumanDescription description = MinimalDescription();
    // Neither "Root" nor "Prop" (the last entry) is listed.
    description.m_Skeleton.erase(description.m_Skeleton.begin());
    description.m_Skeleton.pop_back();
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], description, HumanOptions(true, true)));
    const gaitrix::skeleton::Skeleton& s = *avatar->GetAsset()->m_Skeleton;
    ASSERT_EQ(uint32_t(MinimalHumanoid().size() - 1), s.m_Count);
    EXPECT_EQ(Crc("Root"), s.m_ID[0]);
    EXPECT_EQ("Root", NodeName(*avatar, 0));
    EXPECT_EQ("Hips", NodeName(*avatar, 1));
    EXPECT_EQ("LeftUpperLeg", NodeName(*avatar, 2));
    EXPECT_EQ("LeftLowerLeg", NodeName(*avatar, 3));
    EXPECT_EQ(-1, s.m_Node[0].m_ParentId);
    EXPECT_EQ(0, s.m_Node[1].m_ParentId);
    EXPECT_EQ(2, s.m_Node[3].m_ParentId);

    // The filter leaves the unlisted "Prop" (under the right hand) out.
    for (uint32_t i = 0; i < s.m_Count; ++i)
        EXPECT_NE("Prop", NodeName(*avatar, int(i)));

    // The human skeleton: node 0 carries the hips' parent's ID; the index array pairs it with node 0.
    const gaitrix::human::Human& human = *avatar->GetAsset()->m_Human;
    EXPECT_EQ(Crc("Root"), human.m_Skeleton->m_ID[0]);
    EXPECT_EQ(1, human.m_HumanBoneIndex[gaitrix::human::kHips]);
    EXPECT_EQ(-1, human.m_HumanBoneIndex[gaitrix::human::kChest]);
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_FALSE(human.m_HasRightHand);
    EXPECT_EQ(0, avatar->GetAsset()->m_HumanSkeletonIndexArray[0]);
}

// Without includeAllTransforms, leaves that play no bone are pruned until none is left.
TEST(AvatarBuilder, PruningDropsNonHumanLeaves)
{
    std::vector<Node> nodes = MinimalHumanoid();
    nodes.push_back({"Holster", "Prop", 0, 0, 0});
    Hierarchy h(nodes);
    ScopedAvatar avatar;
    AvatarBuilder::Options options = HumanOptions();
    options.includeAllTransforms = false;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], MinimalDescription(), options));
    const gaitrix::skeleton::Skeleton& s = *avatar->GetAsset()->m_Skeleton;
    EXPECT_EQ(uint32_t(MinimalHumanoid().size() - 1), s.m_Count);
    for (uint32_t i = 0; i < s.m_Count; ++i)
    {
        EXPECT_NE("Prop", NodeName(*avatar, int(i)));
        EXPECT_NE("Holster", NodeName(*avatar, int(i)));
    }
}

// The reference pose from the skeleton list: one entry changes nothing; with two or more, entry 0 sets
// only node 0 and later entries the first matching node from node 1 on.
TEST(AvatarBuilder, SkeletonListSetsTheDefaultPose)
{
    Hierarchy h({{"Top", nullptr, 0, 0, 0}, {"A", "Top", 1, 0, 0}, {"B", "A", 0, 2, 0}});
    auto build = [&](const std::vector<SkeletonBone>& list, Avatar& avatar) {
        HumanDescription d;
        d.m_Skeleton = list;
        return AvatarBuilder::BuildAvatar(avatar, h["Top"], d, GenericOptions());
    };
    auto bone = [](const char* name, float x) {
        SkeletonBone b;
        b.m_Name = name;
        b.m_Position = Vector3f(x, 0, 0);
        return b;
    };
    ScopedAvatar avatar;
    ASSERT_EQ("", build({bone("Top", 5)}, *avatar));
    const gaitrix::skeleton::SkeletonPose* pose = avatar->GetAsset()->m_SkeletonPose.Get();
    ExpectXform(pose->m_X[0], 0, 0, 0, "one entry");

    ASSERT_EQ("", build({bone("A", 5), bone("B", 7), bone("Top", 9)}, *avatar));
    pose = avatar->GetAsset()->m_SkeletonPose.Get();
    ExpectXform(pose->m_X[0], 0, 0, 0, "entry 0 names node 1, later entries never set node 0");
    ExpectXform(pose->m_X[1], 0, 0, 0, "entry 0 only looks at node 0");
    ExpectXform(pose->m_X[2], 7, 0, 0, "entry 1");

    ASSERT_EQ("", build({bone("Top", 3), bone("A", 4)}, *avatar));
    pose = avatar->GetAsset()->m_SkeletonPose.Get();
    ExpectXform(pose->m_X[0], 3, 0, 0, "entry 0 on node 0");
    ExpectXform(pose->m_X[1], 4, 0, 0, "entry 1");
}

// A generic avatar from the script entry point: the whole hierarchy, identity pose, no root motion for
// an empty name; with a name, root motion on that node with its global transform.
TEST(AvatarBuilder, GenericAvatarFromScript)
{
    Hierarchy h({{"Top", nullptr, 0, 0, 0}, {"A", "Top", 1, 0, 0}, {"B", "A", 0, 2, 0}});
    Avatar* avatar = AvatarBuilder::BuildGenericAvatar(h["Top"], "");
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    const gaitrix::animation::AvatarConstant& c = *avatar->GetAsset();
    ASSERT_EQ(3u, c.m_Skeleton->m_Count);
    for (int i = 0; i < 3; ++i)
        ExpectXform(c.m_SkeletonPose->m_X[i], 0, 0, 0, "identity");
    EXPECT_EQ(-1, c.m_RootMotionBoneIndex);
    EXPECT_EQ("B", NodeName(*avatar, 2));
    DestroySingleObject(avatar);

    // With a root-motion name the collection starts at that transform, its ancestors first.
    ScopedAvatar local;
    HumanDescription d;
    d.m_RootMotionBoneName = "A";
    AvatarBuilder::Options options = GenericOptions();
    options.readLocalTransforms = true;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*local, h["Top"], d, options));
    const gaitrix::animation::AvatarConstant& r = *local->GetAsset();
    EXPECT_EQ(1, r.m_RootMotionBoneIndex);
    ExpectXform(r.m_RootMotionBoneX, 1, 0, 0, "root motion global");
    ExpectXform(r.m_SkeletonPose->m_X[2], 0, 2, 0, "local read");

    // A failed script build logs the error and still gives an avatar, not valid.
    LogCapture log;
    Avatar* failed = AvatarBuilder::BuildGenericAvatar(h["Top"], "Nope");
    EXPECT_EQ(1, log.Count("AvatarBuilder 'Top': Cannot find root motion transform 'Nope'"));
    ASSERT_NE(nullptr, failed);
    EXPECT_FALSE(failed->IsValid());
    DestroySingleObject(failed);
}

// Limits left at zero and unmodified keep the set-up's; any non-zero component (or the flag) replaces
// both vectors, in radians.
TEST(AvatarBuilder, LimitsDefaultOrReplaced)
{
    Hierarchy h(MinimalHumanoid());
    ScopedAvatar plain;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*plain, h["Root"], MinimalDescription(), HumanOptions()));
    auto limitOf = [](const Avatar& avatar, int bone) {
        const gaitrix::human::Human& human = *avatar.GetAsset()->m_Human;
        const gaitrix::skeleton::Skeleton& s = *human.m_Skeleton;
        return s.m_AxesArray[s.m_Node[human.m_HumanBoneIndex[bone]].m_AxesId].m_Limit;
    };
    const math::Limit setUp = limitOf(*plain, gaitrix::human::kLeftUpperLeg);

    struct Case
    {
        const char* what;
        Vector3f min, max;
        bool modified;
        bool replaces;
    } kCases[] = {
        {"zero, not modified", Vector3f(0, 0, 0), Vector3f(0, 0, 0), false, false},
        {"zero, modified", Vector3f(0, 0, 0), Vector3f(0, 0, 0), true, true},
        {"one minimum component", Vector3f(0, -10, 0), Vector3f(0, 0, 0), false, true},
        {"one maximum component", Vector3f(0, 0, 0), Vector3f(0, 0, 30), false, true},
    };
    for (const Case& c : kCases)
    {
        HumanDescription d = MinimalDescription();
        Bone(d, "LeftUpperLeg")->m_Limit.m_Min = c.min;
        Bone(d, "LeftUpperLeg")->m_Limit.m_Max = c.max;
        Bone(d, "LeftUpperLeg")->m_Limit.m_Modified = c.modified;
        ScopedAvatar avatar;
        ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], d, HumanOptions())) << c.what;
        const math::Limit limit = limitOf(*avatar, gaitrix::human::kLeftUpperLeg);
        if (c.replaces)
        {
            EXPECT_FLOAT_EQ(c.min.y * 0.017453292F, limit.m_Min.y) << c.what;
            EXPECT_FLOAT_EQ(c.max.z * 0.017453292F, limit.m_Max.z) << c.what;
            EXPECT_EQ(0.0F, limit.m_Min.x) << c.what;
            EXPECT_EQ(0.0F, limit.m_Max.w) << c.what;
        }
        else
        {
            EXPECT_EQ(setUp.m_Min.y, limit.m_Min.y) << c.what;
            EXPECT_EQ(setUp.m_Max.z, limit.m_Max.z) << c.what;
        }
        // The other leg always keeps the set-up.
        EXPECT_EQ(limitOf(*plain, gaitrix::human::kRightUpperLeg).m_Max.x, limitOf(*avatar, gaitrix::human::kRightUpperLeg).m_Max.x) << c.what;
    }
}

// Handles: the transform as given, the ID recorded in the table, the parent body bone found by the
// transform's name; a handle on no mapped bone keeps the default parent.
TEST(AvatarBuilder, HandlesHangOnTheirBones)
{
    Hierarchy h(MinimalHumanoid());
    HumanDescription d = MinimalDescription();
    HumanHandle grip;
    grip.m_Name = "Grip";
    grip.m_BoneName = "RightHand";
    grip.m_Position = Vector3f(0.1F, 0.2F, 0.3F);
    HumanHandle loose;
    loose.m_Name = "Loose";
    loose.m_BoneName = "Prop";
    d.m_Handles = {grip, loose};
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], d, HumanOptions()));
    const gaitrix::human::Human& human = *avatar->GetAsset()->m_Human;
    ASSERT_EQ(2u, human.m_HandlesCount);
    EXPECT_EQ(Crc("Grip"), human.m_Handles[0].m_ID);
    EXPECT_EQ(uint32_t(gaitrix::human::kRightHand), human.m_Handles[0].m_ParentHumanIndex);
    ExpectXform(human.m_Handles[0].m_X, 0.1F, 0.2F, 0.3F, "handle");
    EXPECT_EQ(0.0F, human.m_Handles[0].m_X.t.w);
    EXPECT_EQ(0xFFFFFFFFu, human.m_Handles[1].m_ParentHumanIndex);
    EXPECT_EQ("Grip", FindString(avatar->GetTOS(), Crc("Grip")));
    EXPECT_EQ("Loose", FindString(avatar->GetTOS(), Crc("Loose")));
}

// The synthetic humanoid built from game objects gets the human set-up made directly over the same
// skeleton: per bone the same axes, masses and colliders, the same body xform and scale.
TEST(AvatarBuilder, SyntheticHumanoidMatchesTheDirectSetUp)
{
    humanoidrig::HumanoidRig rig;
    ASSERT_TRUE(rig.ok);
    std::vector<Node> nodes;
    std::vector<std::string> names;
    std::map<std::string, math::float4> global;
    for (const humanoidrig::RigNode& n : rig.nodes)
        global[n.name] = math::float4(n.x, n.y, n.z, 0.0F);
    for (const humanoidrig::RigNode& n : rig.nodes)
    {
        names.push_back(n.name);
        math::float4 local = global[n.name] - (n.parent == "-" ? math::float4(0, 0, 0, 0) : global[n.parent]);
        nodes.push_back({nullptr, nullptr, local.x, local.y, local.z});
    }
    std::vector<std::string> parents;
    for (const humanoidrig::RigNode& n : rig.nodes)
        parents.push_back(n.parent);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].name = names[i].c_str();
        nodes[i].parent = parents[i] == "-" ? nullptr : parents[i].c_str();
    }
    Hierarchy h(nodes);
    HumanDescription d;
    const std::vector<std::string> boneNames = HumanTrait::GetBoneName();
    for (const humanoidrig::RigNode& n : rig.nodes)
    {
        const int bone = n.bone >= 0 ? n.bone : n.leftHandBone >= 0 ? 24 + n.leftHandBone : n.rightHandBone >= 0 ? 39 + n.rightHandBone : -1;
        if (bone < 0)
            continue;
        HumanBone b;
        b.m_BoneName = n.name;
        b.m_HumanName = boneNames[bone];
        d.m_Human.push_back(b);
    }
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], d, HumanOptions()));
    const gaitrix::human::Human& built = *avatar->GetAsset()->m_Human;
    const gaitrix::human::Human& direct = *rig.human;
    const gaitrix::skeleton::Skeleton& bs = *built.m_Skeleton;
    const gaitrix::skeleton::Skeleton& ds = *direct.m_Skeleton;
    auto expectAxes = [&](int32_t builtNode, int32_t directNode, const std::string& what) {
        ASSERT_NE(-1, builtNode) << what;
        ASSERT_EQ(bs.m_ID[builtNode], ds.m_ID[directNode]) << what;
        const math::Axes& a = bs.m_AxesArray[bs.m_Node[builtNode].m_AxesId];
        const math::Axes& b = ds.m_AxesArray[ds.m_Node[directNode].m_AxesId];
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(b.m_PreQ[k], a.m_PreQ[k], 1e-5F) << what;
            EXPECT_NEAR(b.m_PostQ[k], a.m_PostQ[k], 1e-5F) << what;
            EXPECT_NEAR(b.m_Limit.m_Min[k], a.m_Limit.m_Min[k], 1e-5F) << what;
            EXPECT_NEAR(b.m_Limit.m_Max[k], a.m_Limit.m_Max[k], 1e-5F) << what;
            EXPECT_EQ(b.m_Sgn[k], a.m_Sgn[k]) << what;
        }
        EXPECT_NEAR(b.m_Length, a.m_Length, 1e-5F) << what;
    };
    for (int bone = 0; bone < gaitrix::human::kLastBone; ++bone)
    {
        const std::string what = HumanTrait::Body::GetBoneName(bone);
        expectAxes(built.m_HumanBoneIndex[bone], direct.m_HumanBoneIndex[bone], what);
        EXPECT_FLOAT_EQ(direct.m_HumanBoneMass[bone], built.m_HumanBoneMass[bone]) << what;
        const math::Collider& bc = built.m_ColliderArray[built.m_ColliderIndex[bone]];
        const math::Collider& dc = direct.m_ColliderArray[direct.m_ColliderIndex[bone]];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(dc.m_X.t[k], bc.m_X.t[k], 1e-5F) << what;
        EXPECT_NEAR(dc.m_MaxLimitY, bc.m_MaxLimitY, 1e-5F) << what;
    }
    for (int bone = 0; bone < gaitrix::hand::kLastBone; ++bone)
    {
        expectAxes(built.m_LeftHand->m_HandBoneIndex[bone], direct.m_LeftHand->m_HandBoneIndex[bone], HumanTrait::LeftFinger::GetBoneName(bone));
        expectAxes(built.m_RightHand->m_HandBoneIndex[bone], direct.m_RightHand->m_HandBoneIndex[bone], HumanTrait::RightFinger::GetBoneName(bone));
    }
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(direct.m_RootX.t[k], built.m_RootX.t[k], 1e-5F);
        EXPECT_NEAR(direct.m_RootX.q[k], built.m_RootX.q[k], 1e-5F);
    }
    EXPECT_FLOAT_EQ(direct.m_Scale, built.m_Scale);
    EXPECT_EQ(direct.m_ColliderCount, built.m_ColliderCount);
}

// Back to a description: skeleton names with the default pose, root-motion name, human bones with limits
// in degrees and frame data, and the tuning values.
TEST(AvatarBuilder, AvatarToHumanDescriptionGivesBackTheBuild)
{
    Hierarchy h(MinimalHumanoid());
    HumanDescription d = MinimalDescription();
    d.m_RootMotionBoneName = "Hips";
    d.m_ArmStretch = 0.125F;
    d.m_FeetSpacing = 0.25F;
    Bone(d, "LeftUpperLeg")->m_Limit.m_Min = Vector3f(-10, -20, -30);
    Bone(d, "LeftUpperLeg")->m_Limit.m_Max = Vector3f(10, 20, 30);
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], d, HumanOptions()));

    HumanDescription back;
    AvatarBuilder::AvatarToHumanDescription(*avatar, back);
    ASSERT_EQ(MinimalHumanoid().size(), back.m_Skeleton.size());
    EXPECT_EQ("Root", back.m_Skeleton[0].m_Name);
    EXPECT_EQ("Hips", back.m_Skeleton[1].m_Name);
    EXPECT_FLOAT_EQ(1.0F, back.m_Skeleton[1].m_Position.y);
    EXPECT_TRUE(back.m_Skeleton[1].m_TransformModified);
    EXPECT_EQ("Hips", back.m_RootMotionBoneName);
    ASSERT_EQ(d.m_Human.size(), back.m_Human.size());
    EXPECT_EQ("Hips", back.m_Human[0].m_HumanName);
    const HumanBone* leg = Bone(back, "LeftUpperLeg");
    ASSERT_NE(nullptr, leg);
    EXPECT_EQ("LeftUpperLeg", leg->m_BoneName);
    EXPECT_NEAR(-20.0F, leg->m_Limit.m_Min.y, 1e-4F);
    EXPECT_NEAR(30.0F, leg->m_Limit.m_Max.z, 1e-4F);
    EXPECT_TRUE(leg->m_Limit.m_Modified);
    EXPECT_GT(leg->m_Limit.m_Length, 0.0F);
    EXPECT_FLOAT_EQ(0.8F * leg->m_Limit.m_Length, leg->m_Limit.m_Value.x);
    EXPECT_FLOAT_EQ(0.4F * leg->m_Limit.m_Length, leg->m_Limit.m_Value.z);
    const HumanBone* finger = Bone(back, "Left Index Intermediate");
    ASSERT_NE(nullptr, finger);
    EXPECT_EQ("LeftIndex2", finger->m_BoneName);
    EXPECT_FLOAT_EQ(0.125F, back.m_ArmStretch);
    EXPECT_FLOAT_EQ(0.25F, back.m_FeetSpacing);
    EXPECT_FLOAT_EQ(0.5F, back.m_LegTwist);

    // An avatar without a constant leaves the description alone.
    ScopedAvatar empty;
    HumanDescription untouched = MinimalDescription();
    AvatarBuilder::AvatarToHumanDescription(*empty, untouched);
    EXPECT_EQ(MinimalDescription().m_Human.size(), untouched.m_Human.size());
}

// GetAxes of a node without axes (the human skeleton's node 0) is the default limit.
TEST(AvatarBuilder, GetAxesOfANodeWithoutAxes)
{
    Hierarchy h(MinimalHumanoid());
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], MinimalDescription(), HumanOptions()));
    const SkeletonBoneLimit limit = AvatarBuilder::GetAxes(*avatar->GetAsset()->m_Human, 0);
    EXPECT_EQ(0.0F, limit.m_Min.x);
    EXPECT_EQ(0.0F, limit.m_Max.z);
    EXPECT_EQ(1.0F, limit.m_PreQ.w);
    EXPECT_EQ(0.0F, limit.m_PostQ.x);
    EXPECT_EQ(0.0F, limit.m_Length);
    EXPECT_FALSE(limit.m_Modified);
}

// The current pose against the avatar's reference: a bone stretched by 31 % is reported on its own line,
// one stretched by 29 % is not; an avatar without a human always matches.
TEST(AvatarBuilder, TPoseMatchReportsBonesStretchedBeyondThirtyPercent)
{
    Hierarchy h(MinimalHumanoid());
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Root"], MinimalDescription(), HumanOptions()));
    NamedTransforms transforms;
    AvatarBuilder::NamedTransformFromSkeleton(*avatar->GetAsset()->m_Skeleton, avatar->GetTOS(), h.T("Root"), transforms);
    ASSERT_EQ(MinimalHumanoid().size(), transforms.size());
    EXPECT_EQ("LeftLowerLeg", transforms[3].first);

    std::string report;
    EXPECT_TRUE(AvatarBuilder::TPoseMatch(*avatar->GetAsset(), transforms, report));
    EXPECT_EQ("", report);

    h.T("LeftLowerLeg").SetLocalPosition(Vector3f(0, -0.4F * 1.29F, 0));
    EXPECT_TRUE(AvatarBuilder::TPoseMatch(*avatar->GetAsset(), transforms, report));
    EXPECT_EQ("", report);

    h.T("LeftLowerLeg").SetLocalPosition(Vector3f(0, -0.4F * 1.31F, 0));
    report = "before\n";
    EXPECT_FALSE(AvatarBuilder::TPoseMatch(*avatar->GetAsset(), transforms, report));
    EXPECT_EQ("before\n'LeftLowerLeg' : avatar = 0.40, animation = 0.52\n", report);

    Hierarchy g({{"Top", nullptr, 0, 0, 0}, {"A", "Top", 1, 0, 0}});
    ScopedAvatar generic;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*generic, g["Top"], HumanDescription(), GenericOptions()));
    NamedTransforms pair;
    AvatarBuilder::NamedTransformFromSkeleton(*generic->GetAsset()->m_Skeleton, generic->GetTOS(), g.T("Top"), pair);
    g.T("A").SetLocalPosition(Vector3f(9, 0, 0));
    EXPECT_TRUE(AvatarBuilder::TPoseMatch(*generic->GetAsset(), pair, report));
}

// Pairs for nodes whose name is unknown or whose transform is gone fall back to the root; skeleton bones
// that no transform carries are logged.
TEST(AvatarBuilder, NamedTransformsAndSkeletonBones)
{
    Hierarchy h({{"Top", nullptr, 0, 0, 0}, {"A", "Top", 1, 0, 0}, {"B", "A", 0, 2, 0}});
    ScopedAvatar avatar;
    ASSERT_EQ("", AvatarBuilder::BuildAvatar(*avatar, h["Top"], HumanDescription(), GenericOptions()));
    TOSVector partial;
    ProccessString(partial, "Top");
    ProccessString(partial, "B");
    NamedTransforms pairs;
    AvatarBuilder::NamedTransformFromSkeleton(*avatar->GetAsset()->m_Skeleton, partial, h.T("Top"), pairs);
    ASSERT_EQ(3u, pairs.size());
    EXPECT_EQ(&h.T("Top"), pairs[1].second);
    EXPECT_EQ("Top", pairs[1].first);
    EXPECT_EQ(&h.T("B"), pairs[2].second);

    NamedTransforms all;
    AvatarBuilder::GetAllChildren(h.T("Top"), all);
    HumanDescription d;
    SkeletonBone known, unknown;
    known.m_Name = "A";
    unknown.m_Name = "Ghost";
    d.m_Skeleton = {known, unknown};
    LogCapture log;
    AvatarBuilder::AddSkeletonBones(all, NamedTransforms(), d);
    EXPECT_EQ(1, log.Count("AvatarBuilder: skeleton bone 'Ghost' not found"));
    EXPECT_EQ(0, log.Count("'A'"));
}
