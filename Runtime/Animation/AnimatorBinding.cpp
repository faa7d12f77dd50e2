// The animator's binding to its avatar: the bound transforms of the skeleton nodes and the avatar's
// per-instance data of the animation core library.

#include <string>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
// Below root (not compared itself), depth first, each child before its own children.
Transform* FindBelow(Transform& root, const std::string& name)
{
    for (int i = 0; i < root.GetChildrenCount(); ++i)
    {
        Transform& child = *root.GetChild(i);
        if (name == child.GetGameObject().GetName())
            return &child;
        if (Transform* found = FindBelow(child, name))
            return found;
    }
    return nullptr;
}
}

bool Animator::BindSkeleton()
{
    m_BoundTransformIDs.clear();
    m_BoundNodes.clear();
    Avatar* avatar = m_Avatar;
    const gaitrix::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr)
    {
        ErrorStringObject("Avatar binding is not valid", this);
        return false;
    }
    const TOSVector& tos = avatar->GetTOS();
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    m_BoundTransformIDs.push_back(own != nullptr ? own->GetInstanceID() : 0);
    m_BoundNodes.push_back(0);
    const gaitrix::skeleton::Skeleton& skeleton = *constant->m_Skeleton;
    for (uint32_t node = 1; node < skeleton.m_Count; ++node)
    {
        const std::string name = FindString(tos, skeleton.m_ID[node]);
        if (name.empty())
        {
            ErrorStringObject("Binding Skeleton to Avatar failed", this);
            m_BoundTransformIDs.clear();
            m_BoundNodes.clear();
            return false;
        }
        Transform* found = own != nullptr ? FindBelow(*own, name) : nullptr;
        if (found == nullptr)
        {
            LogString("[gaitrix]: BindSkeleton: cannot find Transform '" + name + "'");
            continue;
        }
        m_BoundTransformIDs.push_back(found->GetInstanceID());
        m_BoundNodes.push_back(int(node));
    }
    return true;
}

void Animator::CreateObject()
{
    using namespace gaitrix::animation;
    ClearObject();
    Avatar* avatar = m_Avatar;
    if (avatar == nullptr || avatar->GetAsset() == nullptr)
        return;
    if (!BindSkeleton())
        return;
    avatar->GetObjectUsers().AddUser(m_AvatarUser);
    m_AvatarConstant = avatar->GetAsset();
    m_AvatarMemory = CreateAvatarMemory(*m_AvatarConstant, m_Allocator);
    m_AvatarInput = CreateAvatarInput(*m_AvatarConstant, m_Allocator);
    m_AvatarWorkspace = CreateAvatarWorkspace(*m_AvatarConstant, m_Allocator);
    m_AvatarOutput = CreateAvatarOutput(*m_AvatarConstant, m_Allocator);
    if (m_AvatarMemory == nullptr || m_AvatarInput == nullptr || m_AvatarWorkspace == nullptr || m_AvatarOutput == nullptr)
    {
        ErrorStringObject("Animator: no memory for the avatar's instance data", this);
        ClearObject();
        return;
    }
    // The controller's side of binding is not built: the animator stays avatar-bound.
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (own != nullptr)
    {
        const Vector3f p = own->GetPosition();
        const Quaternionf q = own->GetRotation();
        m_AvatarMemory->m_AvatarX.t = math::float4(p.x, p.y, p.z, 0.0F);
        m_AvatarMemory->m_AvatarX.q = math::float4(q.x, q.y, q.z, q.w);
    }
}

void Animator::ClearObject()
{
    using namespace gaitrix::animation;
    DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
    DestroyAvatarInput(m_AvatarInput, m_Allocator);
    DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    m_AvatarMemory = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarOutput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarConstant = nullptr;
    m_AvatarUser.Clear();
    m_ControllerUser.Clear();
}

bool Animator::Prepare()
{
    if (!IsInitialize())
        CreateObject();
    return IsInitialize();
}

Transform* Animator::GetBone(int index) const
{
    if (index < 0 || size_t(index) >= m_BoundTransformIDs.size())
        return nullptr;
    return dynamic_instanceID_cast<Transform*>(m_BoundTransformIDs[size_t(index)]);
}

bool Animator::IsControlled(const Transform& transform) const
{
    for (int id : m_BoundTransformIDs)
        if (id == transform.GetInstanceID())
            return true;
    return false;
}

bool Animator::IsHuman() const { return m_AvatarConstant != nullptr && m_AvatarConstant->IsHuman(); }

float Animator::GetHumanScale() const { return IsHuman() ? m_AvatarConstant->m_Human->m_Scale : 1.0F; }

void Animator::TransformChanged(int changeMask)
{
    if (m_AvatarMemory == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Transform* own = GetGameObject().QueryTransform();
    if (own == nullptr)
        return;
    if (changeMask & 1)
    {
        const Vector3f p = own->GetPosition();
        m_AvatarMemory->m_AvatarX.t = math::float4(p.x, p.y, p.z, 0.0F);
    }
    if (changeMask & 2)
    {
        const Quaternionf q = own->GetRotation();
        m_AvatarMemory->m_AvatarX.q = math::float4(q.x, q.y, q.z, q.w);
    }
}

void BuildLayerSkeletonMask(const gaitrix::skeleton::SkeletonMask& mask, const gaitrix::skeleton::Skeleton& skeleton,
                            std::vector<gaitrix::skeleton::SkeletonMaskElement>& kept)
{
    kept.clear();
    uint32_t first = 0;
    if (mask.m_Count > 0 && mask.m_Data[0].m_Index == 0)
    {
        gaitrix::skeleton::SkeletonMaskElement root;
        root.m_Index = 0;
        root.m_Weight = mask.m_Data[0].m_Weight;
        kept.push_back(root);
        first = 1;
    }
    for (uint32_t i = first; i < mask.m_Count; ++i)
    {
        const int32_t node = gaitrix::skeleton::SkeletonFindNode(&skeleton, mask.m_Data[i].m_Index);
        if (node <= 0)
            continue;
        gaitrix::skeleton::SkeletonMaskElement element;
        element.m_Index = uint32_t(node);
        element.m_Weight = mask.m_Data[i].m_Weight;
        kept.push_back(element);
    }
    bool changesNothing = kept.size() == skeleton.m_Count;
    for (size_t i = 0; changesNothing && i < kept.size(); ++i)
        changesNothing = kept[i].m_Weight >= 1.0F;
    if (changesNothing)
        kept.clear();
}
