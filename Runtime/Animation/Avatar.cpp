#include "Runtime/Animation/Avatar.h"

#include <string>

#include "Runtime/Animation/ConstantAssetTransfer.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/ConstantCheck.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

using gaitrix::animation::AvatarConstant;

namespace
{
const float kMuscleLimitDegreesToRadians = 0.017453292F;
}

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(4096), m_Avatar(nullptr), m_AvatarSize(0), m_ObjectUsers(this)
{
}

Avatar::~Avatar()
{
    NotifyObjectUsers(kDidModifyAvatar);
    m_ObjectUsers.Clear();
    m_TOS.clear();
    m_Avatar = nullptr;
    m_Allocator.Release();
}

const AvatarConstant* Avatar::GetAsset() const
{
    if (m_Avatar == nullptr || m_Avatar->m_Skeleton.IsNull() || m_Avatar->m_Skeleton->m_Count == 0)
        return nullptr;
    return m_Avatar;
}

bool Avatar::IsHuman() const
{
    const AvatarConstant* constant = GetAsset();
    return constant != nullptr && constant->IsHuman();
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsValid())
        m_Avatar->AwakeFromLoad(m_Allocator);
    NotifyObjectUsers(kDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsHuman())
        return;
    const gaitrix::skeleton::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t count = humanSkeleton->m_Count;
    if (m_Avatar->m_HumanSkeletonIndexCount == count)
        return;
    int32_t* indices = m_Allocator.ConstructArray<int32_t>(count, 4);
    if (indices == nullptr)
    {
        ErrorStringObject(std::string("Avatar '") + GetName() + "': no memory to rebuild its human skeleton index array; it is left without a constant.", this);
        m_Avatar = nullptr;
        return;
    }
    gaitrix::skeleton::SkeletonBuildIndexArray(indices, humanSkeleton, m_Avatar->m_Skeleton.Get());
    m_Avatar->m_HumanSkeletonIndexArray = indices;
    m_Avatar->m_HumanSkeletonIndexCount = count;
}

void Avatar::SetAsset(const AvatarConstant* constant, const TOSVector& tos)
{
    m_Allocator.Release();
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    if (constant != nullptr)
    {
        size_t size = 0;
        m_Avatar = CopyBlob(const_cast<AvatarConstant&>(*constant), m_Allocator, size);
        if (m_Avatar != nullptr)
            m_AvatarSize = uint32_t(size);
    }
    if (&tos != &m_TOS)
        m_TOS = tos;
    NotifyObjectUsers(kDidModifyAvatar);
}

void Avatar::SetParameter(int index, float value)
{
    if (!IsHuman())
        return;
    gaitrix::human::Human& human = *m_Avatar->m_Human;
    float* const fields[] = {&human.m_ArmTwist, &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                             &human.m_ArmStretch, &human.m_LegStretch, &human.m_FeetSpacing};
    if (index >= 0 && index < int(sizeof(fields) / sizeof(fields[0])))
        *fields[index] = value;
}

void Avatar::SetMuscleMinMax(int muscle, float minimum, float maximum)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    if (bone == -1 || !IsHuman())
        return;
    const int node = HumanTrait::GetBoneId(*this, bone);
    if (node == -1)
        return;
    gaitrix::skeleton::Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId == -1)
        return;
    math::Limit& limit = skeleton.m_AxesArray[axesId].m_Limit;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (HumanTrait::MuscleFromBone(bone, axis) != muscle)
            continue;
        float* const minLanes[] = {&limit.m_Min.x, &limit.m_Min.y, &limit.m_Min.z};
        float* const maxLanes[] = {&limit.m_Max.x, &limit.m_Max.y, &limit.m_Max.z};
        *minLanes[axis] = minimum * kMuscleLimitDegreesToRadians;
        *maxLanes[axis] = maximum * kMuscleLimitDegreesToRadians;
        return;
    }
}

template<class TransferFunction>
void Avatar::TransferConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsProxyTransfer())
    {
        AvatarConstant layout;
        transfer.Transfer(layout, "m_Avatar");
    }
    else
    {
        if (m_Avatar == nullptr)
        {
            m_Allocator.Reserve(constantasset::ReservationFor(transfer, m_AvatarSize));
            m_Avatar = m_Allocator.Construct<AvatarConstant>(16);
        }
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Allocator));
        if (m_Avatar != nullptr)
            transfer.Transfer(*m_Avatar, "m_Avatar");
        else
        {
            ErrorStringObject(std::string("Avatar '") + GetName() + "': no memory for its avatar constant.", this);
            AvatarConstant scratch;
            transfer.Transfer(scratch, "m_Avatar");
        }
        transfer.SetUserData(previous);
        if constexpr (TransferFunction::IsReading())
        {
            if (m_Avatar != nullptr)
            {
                const char* fault = transfer.GetCachedReader().IsOutOfBounds() ? "the stored data ends early or is corrupt"
                                                                               : gaitrix::animation::ValidateAvatarConstant(*m_Avatar);
                if (fault != nullptr)
                {
                    ErrorStringObject(std::string("Avatar '") + GetName() + "' has a damaged avatar constant: " + fault + "; it is left without one.", this);
                    m_Avatar = nullptr;
                    m_Allocator.Release();
                }
            }
        }
    }
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    TransferConstant(transfer);
    transfer.Transfer(m_TOS, "m_TOS");
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)
NERIN_IMPLEMENT_CLASS(Avatar, nullptr, nullptr, nullptr)
