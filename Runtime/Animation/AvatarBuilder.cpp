#include "Runtime/Animation/AvatarBuilder.h"

#include <cstdio>
#include <cmath>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
using gaitrix::skeleton::Skeleton;
using gaitrix::skeleton::SkeletonPose;

const size_t kScratchBlockSize = 30720;
const float kDegreesToRadians = 0.017453292F;
const float kRadiansToDegrees = 57.29578F;

uint32_t Crc(const std::string& name) { return gaitrix::processCRC32(name.c_str()); }

const HumanBone* FindHumanBone(const HumanDescription& description, const std::string& humanName)
{
    for (const HumanBone& bone : description.m_Human)
        if (bone.m_HumanName == humanName)
            return &bone;
    return nullptr;
}

Transform* FindNamed(const NamedTransforms& transforms, const std::string& name)
{
    for (const auto& pair : transforms)
        if (pair.first == name)
            return pair.second;
    return nullptr;
}

bool IsNamed(const NamedTransforms& transforms, const std::string& name) { return FindNamed(transforms, name) != nullptr; }

bool IsBoneName(const HumanDescription& description, const std::string& name)
{
    for (const HumanBone& bone : description.m_Human)
        if (bone.m_BoneName == name)
            return true;
    return false;
}

Transform* GetHipsNode(const HumanDescription& description, const NamedTransforms& transforms)
{
    const HumanBone* hips = FindHumanBone(description, "Hips");
    return hips != nullptr ? FindNamed(transforms, hips->m_BoneName) : nullptr;
}

Transform* GetTransform(int bone, const HumanDescription& description, const NamedTransforms& transforms, const std::vector<std::string>& boneNames)
{
    const HumanBone* human = FindHumanBone(description, boneNames[bone]);
    return human != nullptr ? FindNamed(transforms, human->m_BoneName) : nullptr;
}

// A transform detached from its game object by a damaged level has no name.
std::string NameOf(const Transform& transform)
{
    const Nerin::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? std::string(gameObject->GetName()) : std::string();
}

// A child that did not load, or lost its game object, is passed over with what lies below it.
void GetAllChildrenFiltered(Transform& transform, const std::vector<std::string>* filter, NamedTransforms& out)
{
    if (transform.GetGameObjectPtr() == nullptr)
        return;
    const std::string name = NameOf(transform);
    bool listed = filter == nullptr;
    for (size_t i = 0; !listed && i < filter->size(); ++i)
        listed = (*filter)[i] == name;
    if (listed)
        out.emplace_back(name, &transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            GetAllChildrenFiltered(*child, filter, out);
}

void GetAllParent(Transform& transform, const std::vector<std::string>* filter, NamedTransforms& out)
{
    Transform* parent = transform.GetParent();
    if (parent == nullptr)
        return;
    GetAllParent(*parent, filter, out);
    const std::string name = NameOf(transform);
    bool listed = filter == nullptr;
    for (size_t i = 0; !listed && i < filter->size(); ++i)
        listed = (*filter)[i] == name;
    if (listed)
        out.emplace_back(NameOf(*parent), parent);
}

// One pass; true when it removed an entry.
bool RemoveAllNoneHumanLeaf(NamedTransforms& list, const HumanDescription& description)
{
    if (list.size() < 2)
        return false;
    bool removed = false;
    for (size_t i = 0; i < list.size();)
    {
        Transform& transform = *list[i].second;
        bool isLeaf = true;
        for (int c = 0; isLeaf && c < transform.GetChildrenCount(); ++c)
            isLeaf = transform.GetChild(c) == nullptr || !IsNamed(list, NameOf(*transform.GetChild(c)));
        if (isLeaf && !IsBoneName(description, list[i].first))
        {
            list.erase(list.begin() + long(i));
            removed = true;
        }
        else
            ++i;
    }
    return removed;
}

std::string IsValidHumanDescription(const HumanDescription& description)
{
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
        if (HumanTrait::RequiredBone(bone) && FindHumanBone(description, HumanTrait::Body::GetBoneName(bone)) == nullptr)
            return Format("Required human bone '%s' not found", HumanTrait::Body::GetBoneName(bone).c_str());
    const std::vector<HumanBone>& bones = description.m_Human;
    for (size_t i = 0; i < bones.size(); ++i)
    {
        if (bones[i].m_BoneName.empty())
            continue;
        for (size_t j = i + 1; j < bones.size(); ++j)
            if (bones[j].m_BoneName == bones[i].m_BoneName)
                return Format("Found duplicate transform '%s' for human bone '%s' and '%s'", bones[i].m_BoneName.c_str(),
                              bones[j].m_HumanName.c_str(), bones[i].m_HumanName.c_str());
    }
    return std::string();
}

std::string IsValidHuman(const HumanDescription& description, const NamedTransforms& transforms)
{
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
    {
        if (!HumanTrait::RequiredBone(bone))
            continue;
        const std::string humanName = HumanTrait::Body::GetBoneName(bone);
        const HumanBone* human = FindHumanBone(description, humanName);
        if (human == nullptr)
            return Format("Required human bone '%s' not found", humanName.c_str());
        if (!IsNamed(transforms, human->m_BoneName))
            return Format("Transform '%s' for human bone '%s' not found", human->m_BoneName.c_str(), humanName.c_str());
    }
    Transform* hips = GetHipsNode(description, transforms);
    if (hips != nullptr && hips->GetParent() == nullptr)
        return Format("Hips bone '%s' must have a parent", NameOf(*hips).c_str());
    const std::vector<std::string> boneNames = HumanTrait::GetBoneName();
    for (int bone = 0; bone < HumanTrait::BoneCount; ++bone)
    {
        Transform* transform = GetTransform(bone, description, transforms, boneNames);
        if (transform == nullptr)
            continue;
        int ancestor = HumanTrait::GetParent(bone);
        while (ancestor != -1 && !HumanTrait::RequiredBone(ancestor))
            ancestor = HumanTrait::GetParent(ancestor);
        if (ancestor == -1)
            continue;
        Transform* ancestorTransform = GetTransform(ancestor, description, transforms, boneNames);
        if (ancestorTransform != nullptr && !IsChildOrSameTransform(*transform, *ancestorTransform))
            return Format("Transform '%s' is not an ancestor of '%s'", NameOf(*ancestorTransform).c_str(), NameOf(*transform).c_str());
    }
    return std::string();
}

// Collects the named transforms (and checks a humanoid's description against them).
std::string GenerateAvatarMap(Nerin::GameObject& gameObject, const HumanDescription& description, const AvatarBuilder::Options& options,
                              NamedTransforms& named)
{
    const bool humanoid = options.avatarType == kHumanoid;
    if (humanoid)
    {
        std::string error = IsValidHumanDescription(description);
        if (!error.empty())
            return error;
    }
    Transform& own = *gameObject.QueryTransform();
    NamedTransforms all;
    GetAllChildrenFiltered(own, nullptr, all);

    Transform* root = &own;
    if (!humanoid && !description.m_RootMotionBoneName.empty())
    {
        root = FindNamed(all, description.m_RootMotionBoneName);
        if (root == nullptr)
            return Format("Cannot find root motion transform '%s'", description.m_RootMotionBoneName.c_str());
    }
    else if (humanoid)
    {
        root = GetHipsNode(description, all);
        if (root == nullptr)
            return Format("Transform '%s' for human bone '%s' not found", FindHumanBone(description, "Hips")->m_BoneName.c_str(), "Hips");
    }

    std::vector<std::string> filterNames;
    for (const SkeletonBone& bone : description.m_Skeleton)
        filterNames.push_back(bone.m_Name);
    const std::vector<std::string>* filter = options.skeletonBonesOnly ? &filterNames : nullptr;
    named.clear();
    GetAllParent(*root, filter, named);
    GetAllChildrenFiltered(*root, filter, named);
    if (!humanoid)
        return std::string();

    NamedTransforms pruned = named;
    while (RemoveAllNoneHumanLeaf(pruned, description))
    {
    }
    if (!options.includeAllTransforms)
        named = pruned;
    return IsValidHuman(description, named);
}

math::float4 Position(const Vector3f& v) { return math::float4(v.x, v.y, v.z, 0.0F); }
math::float4 ScaleOf(const Vector3f& v) { return math::float4(v.x, v.y, v.z, 1.0F); }
math::float4 Rotation(const Quaternionf& q) { return math::float4(q.x, q.y, q.z, q.w); }
math::xform XformOf(const Vector3f& t, const Quaternionf& q, const Vector3f& s) { return math::xform(Position(t), Rotation(q), ScaleOf(s)); }
bool IsZero(const Vector3f& v) { return v.x == 0.0F && v.y == 0.0F && v.z == 0.0F; }

struct FingerList
{
    std::vector<int32_t> map;
    int count = 0;
};

// Body bone b, or finger bone f of a hand, for every full-skeleton node whose name is that bone's
// transform.
int MapBones(const HumanDescription& description, const NamedTransforms& named, int boneCount, std::string (*boneName)(int), std::vector<int32_t>& map)
{
    map.assign(named.size(), -1);
    int count = 0;
    for (int bone = 0; bone < boneCount; ++bone)
    {
        const HumanBone* human = FindHumanBone(description, boneName(bone));
        if (human == nullptr)
            continue;
        for (size_t node = 0; node < named.size(); ++node)
            if (named[node].first == human->m_BoneName)
            {
                map[node] = bone;
                ++count;
            }
    }
    return count;
}

int32_t FindNodeAmong(const Skeleton& skeleton, int32_t filled, uint32_t id)
{
    for (int32_t i = 0; i < filled; ++i)
        if (skeleton.m_ID[i] == id)
            return i;
    return -1;
}

// Builds the human part over the full skeleton; "" or the reason.
std::string BuildHuman(const HumanDescription& description, const NamedTransforms& named, const Skeleton& full, const SkeletonPose& globalPose,
                       TOSVector& tos, gaitrix::memory::Allocator& allocator, gaitrix::human::Human*& outHuman)
{
    using namespace gaitrix;
    const int32_t nodeCount = int32_t(full.m_Count);
    std::vector<int32_t> body, left, right;
    MapBones(description, named, HumanTrait::Body::GetBoneCount(), &HumanTrait::Body::GetBoneName, body);
    const int leftCount = MapBones(description, named, HumanTrait::LeftFinger::GetBoneCount(), &HumanTrait::LeftFinger::GetBoneName, left);
    const int rightCount = MapBones(description, named, HumanTrait::RightFinger::GetBoneCount(), &HumanTrait::RightFinger::GetBoneName, right);
    int32_t hipsNode = -1;
    for (int32_t i = 0; i < nodeCount; ++i)
        if (body[i] == human::kHips)
            hipsNode = i;
    if (hipsNode == -1 || full.m_Node[hipsNode].m_ParentId == -1)
        return Format("Hips bone '%s' must have a parent", hipsNode == -1 ? "" : named[hipsNode].first.c_str());

    // Mapped nodes and their chains up to the hips. A chain that ends at a node without parent (a
    // transform in between was not collected) has nothing to hang from.
    std::vector<bool> marked(size_t(nodeCount), false);
    int32_t axesCount = 0;
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        const bool mapped = body[i] != -1 || left[i] != -1 || right[i] != -1;
        if (!mapped)
            continue;
        ++axesCount;
        for (int32_t node = i; node != hipsNode; node = full.m_Node[node].m_ParentId)
        {
            if (node == -1)
                return Format("Transform '%s' does not reach the hips through the collected transforms", named[i].first.c_str());
            marked[node] = true;
        }
        marked[hipsNode] = true;
    }
    int32_t markedCount = 0;
    for (bool m : marked)
        markedCount += m ? 1 : 0;

    Skeleton* humanSkeleton = skeleton::CreateSkeleton(markedCount + 1, axesCount, allocator);
    if (humanSkeleton == nullptr)
        return "no memory for the human skeleton";
    humanSkeleton->m_ID[0] = full.m_ID[full.m_Node[hipsNode].m_ParentId];
    humanSkeleton->m_Node[0].m_ParentId = -1;
    humanSkeleton->m_Node[0].m_AxesId = -1;
    int32_t filled = 1;
    int32_t nextAxes = 0;
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        if (!marked[i])
            continue;
        humanSkeleton->m_ID[filled] = full.m_ID[i];
        const int32_t parent = full.m_Node[i].m_ParentId;
        humanSkeleton->m_Node[filled].m_ParentId = parent == -1 ? -1 : FindNodeAmong(*humanSkeleton, filled, full.m_ID[parent]);
        const bool mapped = body[i] != -1 || left[i] != -1 || right[i] != -1;
        humanSkeleton->m_Node[filled].m_AxesId = mapped ? nextAxes++ : -1;
        ++filled;
    }

    SkeletonPose* humanPose = skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    SkeletonPose* humanGlobal = skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    if (humanPose == nullptr || humanGlobal == nullptr)
        return "no memory for the human poses";
    human::Human* h = human::CreateHuman(humanSkeleton, humanPose, uint32_t(description.m_Handles.size()), uint32_t(axesCount), allocator);
    if (h == nullptr)
        return "no memory for the human";
    hand::Hand* leftHand = leftCount > 0 ? hand::CreateHand(allocator) : nullptr;
    hand::Hand* rightHand = rightCount > 0 ? hand::CreateHand(allocator) : nullptr;
    if ((leftCount > 0 && leftHand == nullptr) || (rightCount > 0 && rightHand == nullptr))
        return "no memory for the hands";
    h->m_LeftHand = leftHand;
    h->m_RightHand = rightHand;
    h->m_HasLeftHand = leftHand != nullptr;
    h->m_HasRightHand = rightHand != nullptr;
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        const int32_t humanNode = skeleton::SkeletonFindNode(humanSkeleton, full.m_ID[i]);
        if (body[i] != -1)
            h->m_HumanBoneIndex[body[i]] = humanNode;
        if (left[i] != -1 && leftHand != nullptr)
            leftHand->m_HandBoneIndex[left[i]] = humanNode;
        if (right[i] != -1 && rightHand != nullptr)
            rightHand->m_HandBoneIndex[right[i]] = humanNode;
    }
    h->m_ArmTwist = description.m_ArmTwist;
    h->m_ForeArmTwist = description.m_ForeArmTwist;
    h->m_UpperLegTwist = description.m_UpperLegTwist;
    h->m_LegTwist = description.m_LegTwist;
    h->m_ArmStretch = description.m_ArmStretch;
    h->m_LegStretch = description.m_LegStretch;
    h->m_FeetSpacing = description.m_FeetSpacing;

    skeleton::SkeletonPoseCopy(&full, &globalPose, humanSkeleton, humanGlobal);
    humanGlobal->m_X[0] = math::xformIdentity();
    human::HumanAdjustMass(h);
    human::HumanSetupAxes(h, humanGlobal);
    human::HumanSetupCollider(h, humanGlobal);
    if (leftHand != nullptr)
        hand::HandSetupAxes(leftHand, humanGlobal, humanSkeleton, true);
    if (rightHand != nullptr)
        hand::HandSetupAxes(rightHand, humanGlobal, humanSkeleton, false);

    for (size_t i = 0; i < description.m_Handles.size(); ++i)
    {
        const HumanHandle& source = description.m_Handles[i];
        human::Handle& handle = h->m_Handles[i];
        handle.m_X = XformOf(source.m_Position, source.m_Rotation, source.m_Scale);
        handle.m_ID = ProccessString(tos, source.m_Name);
        const uint32_t boneId = Crc(source.m_BoneName);
        for (int bone = 0; bone < human::kLastBone; ++bone)
        {
            const int32_t node = h->m_HumanBoneIndex[bone];
            if (node != -1 && humanSkeleton->m_ID[node] == boneId)
            {
                handle.m_ParentHumanIndex = uint32_t(bone);
                break;
            }
        }
    }

    auto applyLimit = [&](const std::string& humanName, int32_t node) {
        const HumanBone* bone = FindHumanBone(description, humanName);
        if (bone == nullptr || node == -1)
            return;
        const int32_t axesId = humanSkeleton->m_Node[node].m_AxesId;
        if (axesId == -1)
            return;
        const SkeletonBoneLimit& limit = bone->m_Limit;
        if (!limit.m_Modified && IsZero(limit.m_Min) && IsZero(limit.m_Max))
            return;
        math::Limit& target = humanSkeleton->m_AxesArray[axesId].m_Limit;
        target.m_Min = math::float4(limit.m_Min.x * kDegreesToRadians, limit.m_Min.y * kDegreesToRadians, limit.m_Min.z * kDegreesToRadians, 0.0F);
        target.m_Max = math::float4(limit.m_Max.x * kDegreesToRadians, limit.m_Max.y * kDegreesToRadians, limit.m_Max.z * kDegreesToRadians, 0.0F);
    };
    for (int bone = 0; bone < human::kLastBone; ++bone)
        applyLimit(HumanTrait::Body::GetBoneName(bone), h->m_HumanBoneIndex[bone]);
    for (int bone = 0; leftHand != nullptr && bone < hand::kLastBone; ++bone)
        applyLimit(HumanTrait::LeftFinger::GetBoneName(bone), leftHand->m_HandBoneIndex[bone]);
    for (int bone = 0; rightHand != nullptr && bone < hand::kLastBone; ++bone)
        applyLimit(HumanTrait::RightFinger::GetBoneName(bone), rightHand->m_HandBoneIndex[bone]);
    outHuman = h;
    return std::string();
}

std::string BuildAvatarInternal(Avatar& avatar, Nerin::GameObject& gameObject, const HumanDescription& description, AvatarBuilder::Options options)
{
    using namespace gaitrix;
    NamedTransforms named;
    std::string error = GenerateAvatarMap(gameObject, description, options, named);
    if (!error.empty())
        return error;

    memory::ChainedAllocator allocator(kScratchBlockSize);
    TOSVector tos;
    const int32_t nodeCount = int32_t(named.size());
    Skeleton* full = skeleton::CreateSkeleton(nodeCount, 0, allocator);
    if (full == nullptr)
        return "no memory for the skeleton";
    for (int32_t i = 0; i < nodeCount; ++i)
    {
        Transform* parent = named[i].second->GetParent();
        int32_t parentIndex = -1;
        for (int32_t j = 0; parent != nullptr && j < nodeCount; ++j)
            if (named[j].second == parent)
            {
                parentIndex = j;
                break;
            }
        full->m_Node[i].m_ParentId = parentIndex;
        full->m_Node[i].m_AxesId = -1;
        full->m_ID[i] = ProccessString(tos, named[i].first);
    }
    SkeletonPose* defaultPose = skeleton::CreateSkeletonPose(full, allocator);
    SkeletonPose* globalPose = skeleton::CreateSkeletonPose(full, allocator);
    if (defaultPose == nullptr || globalPose == nullptr)
        return "no memory for the skeleton poses";
    if (options.readLocalTransforms)
        AvatarBuilder::ReadFromLocalTransformToSkeletonPose(*defaultPose, named);
    const std::vector<SkeletonBone>& bones = description.m_Skeleton;
    if (bones.size() >= 2 && nodeCount >= 2)
    {
        if (full->m_ID[0] == Crc(bones[0].m_Name))
            defaultPose->m_X[0] = XformOf(bones[0].m_Position, bones[0].m_Rotation, bones[0].m_Scale);
        for (size_t b = 1; b < bones.size(); ++b)
        {
            const uint32_t id = Crc(bones[b].m_Name);
            for (int32_t i = 1; i < nodeCount; ++i)
                if (full->m_ID[i] == id)
                {
                    defaultPose->m_X[i] = XformOf(bones[b].m_Position, bones[b].m_Rotation, bones[b].m_Scale);
                    break;
                }
        }
    }
    skeleton::SkeletonPoseComputeGlobal(full, defaultPose, globalPose);

    human::Human* h = nullptr;
    if (options.avatarType == kHumanoid)
    {
        error = BuildHuman(description, named, *full, *globalPose, tos, allocator, h);
        if (!error.empty())
            return error;
    }
    animation::AvatarConstant* constant = animation::CreateAvatarConstant(full, defaultPose, h, allocator);
    if (constant == nullptr)
        return "no memory for the avatar constant";
    if (h != nullptr)
        skeleton::SkeletonBuildIndexArray(constant->m_HumanSkeletonIndexArray.Get(), h->m_Skeleton.Get(), full);

    const uint32_t rootId = Crc(description.m_RootMotionBoneName);
    constant->m_RootMotionBoneIndex = -1;
    for (int32_t i = 0; i < nodeCount; ++i)
        if (full->m_ID[i] == rootId)
        {
            constant->m_RootMotionBoneIndex = i;
            constant->m_RootMotionBoneX = globalPose->m_X[i];
            break;
        }
    avatar.SetAsset(constant, tos);
    return std::string();
}

Avatar* NewAvatar()
{
    Avatar* avatar = NERIN_NEW(Avatar, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(avatar);
    avatar->Reset();
    return avatar;
}

Avatar* BuildFromScript(Nerin::GameObject& gameObject, const HumanDescription& description, AvatarBuilder::Options options)
{
    Avatar* avatar = NewAvatar();
    const std::string error = AvatarBuilder::BuildAvatar(*avatar, gameObject, description, options);
    if (!error.empty())
        ErrorString(error);
    avatar->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return avatar;
}
}

namespace AvatarBuilder
{
std::string BuildAvatar(Avatar& avatar, Nerin::GameObject& gameObject, const HumanDescription& description, Options options)
{
    const std::string reason = BuildAvatarInternal(avatar, gameObject, description, options);
    if (reason.empty())
        return reason;
    return Format("AvatarBuilder '%s': %s", gameObject.GetName(), reason.c_str());
}

Avatar* BuildHumanAvatar(Nerin::GameObject& gameObject, const HumanDescription& description)
{
    Options options;
    options.avatarType = kHumanoid;
    options.includeAllTransforms = true;
    options.readLocalTransforms = false;
    options.skeletonBonesOnly = true;
    return BuildFromScript(gameObject, description, options);
}

Avatar* BuildGenericAvatar(Nerin::GameObject& gameObject, const std::string& rootMotionTransformName)
{
    HumanDescription description;
    description.m_RootMotionBoneName = rootMotionTransformName;
    Options options;
    options.avatarType = kGeneric;
    options.includeAllTransforms = true;
    options.readLocalTransforms = false;
    options.skeletonBonesOnly = false;
    return BuildFromScript(gameObject, description, options);
}

SkeletonBoneLimit GetAxes(const gaitrix::human::Human& human, int node)
{
    SkeletonBoneLimit limit;
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr || node < 0 || uint32_t(node) >= skeleton->m_Count)
        return limit;
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0 || uint32_t(axesId) >= skeleton->m_AxesCount)
        return limit;
    const math::Axes& axes = skeleton->m_AxesArray[axesId];
    limit.m_Min = Vector3f(axes.m_Limit.m_Min.x * kRadiansToDegrees, axes.m_Limit.m_Min.y * kRadiansToDegrees, axes.m_Limit.m_Min.z * kRadiansToDegrees);
    limit.m_Max = Vector3f(axes.m_Limit.m_Max.x * kRadiansToDegrees, axes.m_Limit.m_Max.y * kRadiansToDegrees, axes.m_Limit.m_Max.z * kRadiansToDegrees);
    const math::float4 pre = math::normalise(axes.m_PreQ);
    const math::float4 post = math::normalise(axes.m_PostQ);
    limit.m_PreQ = Quaternionf(pre.x, pre.y, pre.z, pre.w);
    limit.m_PostQ = Quaternionf(post.x, post.y, post.z, post.w);
    limit.m_Length = axes.m_Length;
    limit.m_Value = Vector3f(0.8F * axes.m_Length, 0.0F, 0.4F * axes.m_Length);
    limit.m_Modified = true;
    return limit;
}

void AvatarToHumanDescription(const Avatar& avatar, HumanDescription& description)
{
    const gaitrix::animation::AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr)
        return;
    const TOSVector& tos = avatar.GetTOS();
    const Skeleton& skeleton = *constant->m_Skeleton;
    const SkeletonPose& pose = *constant->m_SkeletonPose;
    description.m_Skeleton.clear();
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        auto found = tos.find(skeleton.m_ID[i]);
        if (found == tos.end())
            continue;
        const math::xform& x = pose.m_X[i];
        const math::float4 q = math::normalise(x.q);
        SkeletonBone bone;
        bone.m_Name = found->second.c_str();
        bone.m_Position = Vector3f(x.t.x, x.t.y, x.t.z);
        bone.m_Rotation = Quaternionf(q.x, q.y, q.z, q.w);
        bone.m_Scale = Vector3f(x.s.x, x.s.y, x.s.z);
        bone.m_TransformModified = true;
        description.m_Skeleton.push_back(bone);
    }
    if (constant->m_RootMotionBoneIndex >= 0 && size_t(constant->m_RootMotionBoneIndex) < description.m_Skeleton.size())
        description.m_RootMotionBoneName = description.m_Skeleton[constant->m_RootMotionBoneIndex].m_Name;
    if (!constant->IsHuman())
        return;
    const gaitrix::human::Human& human = *constant->m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    description.m_Human.clear();
    auto append = [&](const std::string& humanName, int32_t node) {
        if (node < 0 || uint32_t(node) >= humanSkeleton.m_Count)
            return;
        auto found = tos.find(humanSkeleton.m_ID[node]);
        if (found == tos.end())
            return;
        HumanBone bone;
        bone.m_BoneName = found->second.c_str();
        bone.m_HumanName = humanName;
        bone.m_Limit = GetAxes(human, node);
        description.m_Human.push_back(bone);
    };
    for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
        append(HumanTrait::Body::GetBoneName(bone), human.m_HumanBoneIndex[bone]);
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        for (int bone = 0; bone < HumanTrait::LeftFinger::GetBoneCount(); ++bone)
            append(HumanTrait::LeftFinger::GetBoneName(bone), human.m_LeftHand->m_HandBoneIndex[bone]);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        for (int bone = 0; bone < HumanTrait::RightFinger::GetBoneCount(); ++bone)
            append(HumanTrait::RightFinger::GetBoneName(bone), human.m_RightHand->m_HandBoneIndex[bone]);
    description.m_ArmTwist = human.m_ArmTwist;
    description.m_ForeArmTwist = human.m_ForeArmTwist;
    description.m_UpperLegTwist = human.m_UpperLegTwist;
    description.m_LegTwist = human.m_LegTwist;
    description.m_ArmStretch = human.m_ArmStretch;
    description.m_LegStretch = human.m_LegStretch;
    description.m_FeetSpacing = human.m_FeetSpacing;
}

bool TPoseMatch(const gaitrix::animation::AvatarConstant& avatar, const NamedTransforms& transforms, std::string& report)
{
    using namespace gaitrix;
    if (!avatar.IsHuman())
        return true;
    const human::Human& human = *avatar.m_Human;
    const Skeleton* full = avatar.m_Skeleton.Get();
    const Skeleton* humanSkeleton = human.m_Skeleton.Get();
    memory::GaitrixAllocator allocator(kMemAnimationTemp);
    SkeletonPose* local = skeleton::CreateSkeletonPose(full, allocator);
    SkeletonPose* humanLocal = skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    SkeletonPose* now = skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    SkeletonPose* reference = skeleton::CreateSkeletonPose(humanSkeleton, allocator);
    bool match = true;
    if (local != nullptr && humanLocal != nullptr && now != nullptr && reference != nullptr)
    {
        ReadFromLocalTransformToSkeletonPose(*local, transforms);
        skeleton::SkeletonPoseCopy(full, local, humanSkeleton, humanLocal);
        skeleton::SkeletonPoseComputeGlobal(humanSkeleton, humanLocal, now);
        skeleton::SkeletonPoseComputeGlobal(humanSkeleton, human.m_SkeletonPose.Get(), reference);
        const int32_t first = human.m_HumanBoneIndex[human::kLeftUpperLeg];
        for (int32_t i = first < 0 ? 0 : first; i < int32_t(humanSkeleton->m_Count); ++i)
        {
            const int32_t p = humanSkeleton->m_Node[i].m_ParentId;
            if (p == -1)
                continue;
            const float a = math::length(now->m_X[i].t - now->m_X[p].t);
            const float r = math::length(reference->m_X[i].t - reference->m_X[p].t);
            if (std::fabs(a - r) > 0.000001F && std::fabs(r) > 0.000001F && std::fabs(1.0F - a / r) > 0.3F)
            {
                const int32_t index = uint32_t(i) < avatar.m_HumanSkeletonIndexCount ? avatar.m_HumanSkeletonIndexArray[i] : -1;
                const std::string name = index >= 0 && size_t(index) < transforms.size() ? transforms[index].first : std::string();
                report += Format("'%s' : avatar = %.2f, animation = %.2f\n", name.c_str(), r, a);
                match = false;
            }
        }
    }
    skeleton::DestroySkeletonPose(reference, allocator);
    skeleton::DestroySkeletonPose(now, allocator);
    skeleton::DestroySkeletonPose(humanLocal, allocator);
    skeleton::DestroySkeletonPose(local, allocator);
    return match;
}

void GetAllChildren(Transform& root, NamedTransforms& out) { GetAllChildrenFiltered(root, nullptr, out); }

void NamedTransformFromSkeleton(const Skeleton& skeleton, const TOSVector& tos, Transform& root, NamedTransforms& out)
{
    out.clear();
    NamedTransforms all;
    GetAllChildren(root, all);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        auto found = tos.find(skeleton.m_ID[i]);
        Transform* transform = found != tos.end() ? FindNamed(all, found->second.c_str()) : nullptr;
        if (transform != nullptr)
            out.emplace_back(found->second.c_str(), transform);
        else
            out.emplace_back(NameOf(root), &root);
    }
}

void AddSkeletonBones(const NamedTransforms& all, const NamedTransforms& named, const HumanDescription& description)
{
    for (const SkeletonBone& bone : description.m_Skeleton)
        if (!IsNamed(named, bone.m_Name) && !IsNamed(all, bone.m_Name))
            ErrorString(Format("AvatarBuilder: skeleton bone '%s' not found", bone.m_Name.c_str()));
}

void ReadFromLocalTransformToSkeletonPose(SkeletonPose& pose, const NamedTransforms& transforms)
{
    for (size_t i = 0; i < transforms.size() && i < pose.m_Count; ++i)
    {
        const Transform& t = *transforms[i].second;
        pose.m_X[i] = XformOf(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    }
}
}
