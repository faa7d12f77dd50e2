#include "Runtime/Animation/HumanTrait.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace HumanTrait
{
namespace
{
    const int kBodyBones = gaitrix::human::kLastBone;
    const int kHandBones = gaitrix::hand::kLastBone;
    const int kBodyMuscles = gaitrix::human::kLastDoF;
    const int kHandMuscles = gaitrix::hand::kLastDoF;
    const int kLeftHandBone = kBodyBones;
    const int kRightHandBone = kBodyBones + kHandBones;
    const int kLeftHandMuscle = kBodyMuscles;
    const int kRightHandMuscle = kBodyMuscles + kHandMuscles;

    const char* SidePrefix(bool left) { return left ? "Left " : "Right "; }

    // The limit of the axis of the muscle's bone that carries it; 0 outside the muscle range.
    float DefaultLimit(int muscle, bool maximum)
    {
        const int bone = BoneFromMuscle(muscle);
        if (bone == -1)
            return 0.0F;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (MuscleFromBone(bone, axis) != muscle)
                continue;
            const gaitrix::skeleton::SetupAxesInfo& info = bone < kBodyBones ? gaitrix::human::GetAxeInfo(uint32_t(bone))
                                                                               : gaitrix::hand::GetAxeInfo(uint32_t((bone - kBodyBones) % kHandBones));
            return maximum ? info.m_Max[axis] : info.m_Min[axis];
        }
        return 0.0F;
    }

    const gaitrix::human::Human* HumanOf(const Avatar& avatar)
    {
        const gaitrix::animation::AvatarConstant* constant = avatar.GetAsset();
        return constant != nullptr && constant->IsHuman() ? constant->m_Human.Get() : nullptr;
    }
}

std::string Body::GetBoneName(int bone) { return gaitrix::human::BoneName(uint32_t(bone)); }
std::string Body::GetMuscleName(int muscle) { return gaitrix::human::MuscleName(uint32_t(muscle)); }
std::string LeftFinger::GetBoneName(int handBone) { return GetFingerName(handBone, true); }
std::string LeftFinger::GetMuscleName(int handMuscle) { return GetFingerMuscleName(handMuscle, true); }
std::string RightFinger::GetBoneName(int handBone) { return GetFingerName(handBone, false); }
std::string RightFinger::GetMuscleName(int handMuscle) { return GetFingerMuscleName(handMuscle, false); }

int GetParent(int bone)
{
    if (bone >= kLeftHandBone)
    {
        const bool left = bone < kRightHandBone;
        const int handBone = bone - (left ? kLeftHandBone : kRightHandBone);
        if (handBone % gaitrix::hand::kLastPhalange != 0)
            return bone - 1;
        return left ? gaitrix::human::kLeftHand : gaitrix::human::kRightHand;
    }
    static const int kParents[kBodyBones] = {-1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 8, 8, 11, 12, 13, 14, 15, 16, 5, 6, 10, 10, 10};
    return kParents[bone];
}

bool RequiredBone(int bone)
{
    return bone >= 0 && bone < kBodyBones && gaitrix::human::RequiredBone(uint32_t(bone));
}

int RequiredBoneCount()
{
    int count = 0;
    for (int bone = 0; bone < kBodyBones; ++bone)
        count += RequiredBone(bone) ? 1 : 0;
    return count;
}

int BoneFromMuscle(int muscle)
{
    if (muscle >= 0 && muscle < kBodyMuscles)
        return gaitrix::human::BoneFromMuscle(muscle);
    if (muscle >= kLeftHandMuscle && muscle < kRightHandMuscle)
        return kLeftHandBone + gaitrix::hand::BoneFromMuscle(muscle - kLeftHandMuscle);
    if (muscle >= kRightHandMuscle && muscle < MuscleCount)
        return kRightHandBone + gaitrix::hand::BoneFromMuscle(muscle - kRightHandMuscle);
    return -1;
}

int MuscleFromBone(int bone, int axis)
{
    if (axis < 0 || axis > 2)
        return -1;
    if (bone >= 0 && bone < kBodyBones)
        return gaitrix::human::MuscleFromBone(bone, axis);
    int handMuscle = -1;
    int base = 0;
    if (bone >= kLeftHandBone && bone < kRightHandBone)
    {
        handMuscle = gaitrix::hand::MuscleFromBone(bone - kLeftHandBone, axis);
        base = kLeftHandMuscle;
    }
    else if (bone >= kRightHandBone && bone < BoneCount)
    {
        handMuscle = gaitrix::hand::MuscleFromBone(bone - kRightHandBone, axis);
        base = kRightHandMuscle;
    }
    return handMuscle == -1 ? -1 : base + handMuscle;
}

float GetMuscleDefaultMin(int muscle) { return DefaultLimit(muscle, false); }
float GetMuscleDefaultMax(int muscle) { return DefaultLimit(muscle, true); }

std::string GetFingerName(int handBone, bool left)
{
    std::string name = SidePrefix(left);
    if (handBone >= 0 && handBone < kHandBones)
        name.append(gaitrix::hand::FingerName(uint32_t(handBone / gaitrix::hand::kLastPhalange)))
            .append(" ")
            .append(gaitrix::hand::PhalangeName(uint32_t(handBone % gaitrix::hand::kLastPhalange)));
    return name;
}

std::string GetFingerMuscleName(int handMuscle, bool left)
{
    std::string name = SidePrefix(left);
    if (handMuscle >= 0 && handMuscle < kHandMuscles)
        name.append(gaitrix::hand::FingerName(uint32_t(handMuscle / gaitrix::hand::kLastFingerDoF)))
            .append(" ")
            .append(gaitrix::hand::FingerDoFName(uint32_t(handMuscle % gaitrix::hand::kLastFingerDoF)));
    return name;
}

std::vector<std::string> GetBoneName()
{
    // Built once; a function-local static is constructed by the first caller only.
    static const std::vector<std::string> s_Names = [] {
        std::vector<std::string> names;
        names.reserve(BoneCount);
        for (int b = 0; b < kBodyBones; ++b)
            names.push_back(Body::GetBoneName(b));
        for (int b = 0; b < kHandBones; ++b)
            names.push_back(LeftFinger::GetBoneName(b));
        for (int b = 0; b < kHandBones; ++b)
            names.push_back(RightFinger::GetBoneName(b));
        return names;
    }();
    return s_Names;
}

std::vector<std::string> GetMuscleName()
{
    static const std::vector<std::string> s_Names = [] {
        std::vector<std::string> names;
        names.reserve(MuscleCount);
        for (int m = 0; m < kBodyMuscles; ++m)
            names.push_back(Body::GetMuscleName(m));
        for (int m = 0; m < kHandMuscles; ++m)
            names.push_back(LeftFinger::GetMuscleName(m));
        for (int m = 0; m < kHandMuscles; ++m)
            names.push_back(RightFinger::GetMuscleName(m));
        return names;
    }();
    return s_Names;
}

int GetBoneId(const Avatar& avatar, int bone)
{
    const gaitrix::human::Human* human = HumanOf(avatar);
    if (human == nullptr || bone < 0 || bone >= BoneCount)
        return -1;
    if (bone < kBodyBones)
        return human->m_HumanBoneIndex[bone];
    const bool left = bone < kRightHandBone;
    const OffsetPtr<gaitrix::hand::Hand>& hand = left ? human->m_LeftHand : human->m_RightHand;
    if (hand.IsNull())
        return -1;
    return hand->m_HandBoneIndex[bone - (left ? kLeftHandBone : kRightHandBone)];
}

int GetColliderId(const Avatar& avatar, int bone)
{
    const gaitrix::human::Human* human = HumanOf(avatar);
    if (human == nullptr || bone < 0 || bone >= kBodyBones)
        return -1;
    return human->m_ColliderIndex[bone];
}

bool HasCollider(const Avatar& avatar, int bone) { return GetColliderId(avatar, bone) != -1; }
}
