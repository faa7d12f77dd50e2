// The animator's binding to its avatar: the bound transforms of the skeleton nodes and the avatar's
// per-instance data of the animation core library.

#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/LayerPose.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluation.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
// Below root (not compared itself), depth first, each child before its own children. A child that did
// not load, or whose game object did not, is passed over with what lies below it: a damaged level wakes
// the animator before the transforms have dropped such children.
Transform* FindBelow(Transform& root, const std::string& name)
{
    for (int i = 0; i < root.GetChildrenCount(); ++i)
    {
        Transform* child = root.GetChild(i);
        Nerin::GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        if (name == gameObject->GetName())
            return child;
        if (Transform* found = FindBelow(*child, name))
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

    AnimatorController* controller = m_Controller;
    const ControllerConstant* controllerConstant = controller != nullptr ? controller->GetAsset() : nullptr;
    if (controllerConstant != nullptr)
    {
        for (const PPtr<AnimationClip>& reference : controller->GetAnimationClips())
        {
            AnimationClip* clip = reference;
            if (clip != nullptr && clip->GetRuntimeAsset() == nullptr)
                WarningStringIfLoggingActive(Format("Animatorcontroller failed to load AnimationClip %s", clip->GetName()));
        }
        controller->GetObjectUsers().AddUser(m_ControllerUser);
        m_ControllerConstant = controllerConstant;
        m_AvatarWorkspace->m_ControllerWorkspace = CreateControllerWorkspace(*m_ControllerConstant, *m_AvatarConstant, m_Allocator);
        ResetControllerMemory();
        if (m_AvatarWorkspace->m_ControllerWorkspace == nullptr || m_ControllerMemory == nullptr)
        {
            ErrorStringObject("Animator: no memory for the controller's instance data", this);
            ClearObject();
            return;
        }
        size_t size = 0;
        AvatarMemory* compact = CopyBlob(*m_AvatarMemory, m_Allocator, size);
        if (compact == nullptr)
        {
            ErrorStringObject("Animator: no memory for the avatar memory's block", this);
            ClearObject();
            return;
        }
        DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
        m_AvatarMemory = compact;
        m_AvatarMemorySize = uint32_t(size);
    }
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (own != nullptr)
    {
        const Vector3f p = own->GetPosition();
        const Quaternionf q = own->GetRotation();
        m_AvatarMemory->m_AvatarX.t = math::float4(p.x, p.y, p.z, 0.0F);
        m_AvatarMemory->m_AvatarX.q = math::float4(q.x, q.y, q.z, q.w);
    }
    InitializeVisibilityCulling();
}

void Animator::ClearSkeletonMask()
{
    if (m_ControllerMemory == nullptr || m_ControllerMemory->m_LayerSkeletonMask.IsNull())
        return;
    for (uint32_t layer = 0; layer < m_ControllerMemory->m_HumanLayerCount; ++layer)
    {
        gaitrix::skeleton::DestroySkeletonMask(m_ControllerMemory->m_LayerSkeletonMask[layer].Get(), m_Allocator);
        m_ControllerMemory->m_LayerSkeletonMask[layer] = nullptr;
    }
}

void Animator::ClearAnimationSet()
{
    using namespace gaitrix::animation;
    if (m_AnimationSetMemory != nullptr)
    {
        ControllerWorkspace* workspace = m_AvatarWorkspace != nullptr ? m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
        for (uint32_t layer = 0; layer < m_ClipCountLayers; ++layer)
            for (uint32_t slot = 0; slot < m_ClipCounts[layer]; ++slot)
            {
                DestroyClipMuscleMemory(m_AnimationSetMemory->m_ClipMemory[layer][slot], m_Allocator);
                m_AnimationSetMemory->m_ClipMemory[layer][slot] = nullptr;
                if (workspace != nullptr && workspace->m_ClipMuscleOutputArray != nullptr)
                {
                    DestroyClipMuscleOutput(workspace->m_ClipMuscleOutputArray[layer][slot], m_Allocator);
                    workspace->m_ClipMuscleOutputArray[layer][slot] = nullptr;
                }
            }
    }
    DestroyAnimationSet(m_AnimationSet, m_Allocator);
    DestroyAnimationSetMemory(m_AnimationSetMemory, m_Allocator);
    m_AnimationSet = nullptr;
    m_AnimationSetMemory = nullptr;
    if (m_ClipCounts != nullptr)
        m_Allocator.Deallocate(m_ClipCounts);
    m_ClipCounts = nullptr;
    m_ClipCountLayers = 0;
}

void Animator::ResetControllerMemory()
{
    using namespace gaitrix::animation;
    ClearAnimationSet();
    ClearSkeletonMask();
    m_AnimationSet = CreateAnimationSet(*m_ControllerConstant, m_Allocator);
    m_AnimationSetMemory = CreateAnimationSetMemory(*m_ControllerConstant, m_Allocator);
    DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    m_ControllerMemory = CreateControllerMemory(*m_ControllerConstant, *m_AvatarConstant, m_Allocator);
    if (m_ControllerMemory == nullptr || m_AnimationSet == nullptr || m_AnimationSetMemory == nullptr)
        return;
    std::vector<gaitrix::skeleton::SkeletonMaskElement> kept;
    for (uint32_t layer = 0; layer < m_ControllerConstant->m_LayerCount && layer < m_ControllerMemory->m_HumanLayerCount; ++layer)
    {
        const HumanLayerConstant& layerConstant = *m_ControllerConstant->m_HumanLayerArray[layer];
        m_ControllerMemory->m_LayerSkeletonMask[layer] = nullptr;
        if (layerConstant.m_SkeletonMask.IsNull())
            continue;
        BuildLayerSkeletonMask(*layerConstant.m_SkeletonMask, *m_AvatarConstant->m_Skeleton, kept);
        if (!kept.empty())
            m_ControllerMemory->m_LayerSkeletonMask[layer] = gaitrix::skeleton::CreateSkeletonMask(uint32_t(kept.size()), kept.data(), m_Allocator);
    }
    m_AvatarMemory->m_ControllerMemory = m_ControllerMemory;
    BindAnimationClips();
}

namespace
{
// The transform channel of a curve's attribute, or -1.
int32_t TransformChannel(uint32_t attribute)
{
    static const struct
    {
        const char* name;
        int32_t channel;
    } kChannels[] = {{"PositionX", 0}, {"PositionY", 1}, {"PositionZ", 2}, {"QuaternionX", 4}, {"QuaternionY", 5}, {"QuaternionZ", 6},
                     {"QuaternionW", 7}, {"ScaleX", 8}, {"ScaleY", 9}, {"ScaleZ", 10}};
    for (const auto& c : kChannels)
        if (gaitrix::processCRC32(c.name) == attribute)
            return c.channel;
    return -1;
}
}

void Animator::BindAnimationClips()
{
    using namespace gaitrix::animation;
    const ControllerConstant& controller = *m_ControllerConstant;
    m_ClipCounts = controller.m_LayerCount == 0 ? nullptr : m_Allocator.ConstructArray<uint32_t>(controller.m_LayerCount, 4);
    if (controller.m_LayerCount != 0 && m_ClipCounts == nullptr)
        return;
    for (uint32_t layer = 0; layer < controller.m_LayerCount; ++layer)
        m_ClipCounts[layer] = 0;
    m_ClipCountLayers = controller.m_LayerCount;
    AnimatorController* asset = m_Controller;
    asset->RegisterAnimationClips();
    const AnimatorController::AnimationClipVector& clips = asset->GetAnimationClips();
    ControllerWorkspace& workspace = *m_AvatarWorkspace->m_ControllerWorkspace;
    const bool human = m_AvatarConstant->IsHuman();
    const gaitrix::skeleton::Skeleton* skeleton = m_AvatarConstant->m_Skeleton.Get();
    size_t cursor = 0;
    for (uint32_t layer = 0; layer < controller.m_LayerCount && cursor < clips.size(); ++layer)
    {
        if (controller.m_StateMachineCount == 0)
            break;
        const HumanLayerConstant& layerConstant = *controller.m_HumanLayerArray[layer];
        const gaitrix::statemachine::StateMachineConstant& machine = *controller.m_StateMachineArray[layerConstant.m_StateMachineIndex];
        const bool additive = layerConstant.m_LayerBlendingMode == kLayerBlendingModeAdditive;
        uint32_t slot = 0;
        for (uint32_t state = 0; state < machine.m_StateConstantCount && cursor < clips.size(); ++state)
        {
            const gaitrix::statemachine::LeafInfoConstant& leaves = machine.m_StateConstantArray[state]->m_LeafInfoArray[layerConstant.m_StateMachineMotionSetIndex];
            for (uint32_t leaf = 0; leaf < leaves.m_Count && cursor < clips.size(); ++leaf, ++slot)
            {
                AnimationClip* clip = clips[cursor++];
                ClipMuscleConstant* muscle = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
                AnimationSetClip& entry = m_AnimationSet->m_ClipConstant[layer][slot];
                if (muscle == nullptr)
                {
                    entry.m_Clip = nullptr;
                    entry.m_ClipSize = 0;
                    m_AnimationSetMemory->m_ClipMemory[layer][slot] = nullptr;
                    workspace.m_ClipMuscleOutputArray[layer][slot] = nullptr;
                }
                else
                {
                    entry.m_Clip = muscle;
                    entry.m_ClipSize = clip->GetRuntimeAssetSize();
                    ClipMuscleOutput* output = CreateClipMuscleOutput(*muscle, m_Allocator);
                    ClipMuscleMemory* memory = CreateClipMuscleMemory(*muscle, additive && human, additive ? skeleton : nullptr, m_Allocator);
                    workspace.m_ClipMuscleOutputArray[layer][slot] = output;
                    m_AnimationSetMemory->m_ClipMemory[layer][slot] = memory;
                    if (output != nullptr && memory != nullptr)
                        BindClipCurves(*clip, *muscle, *output, *memory, additive);
                }
                if (!human && clip != nullptr && clip->IsHumanMotion())
                    WarningStringIfLoggingActive(Format("Generic Animator [%s] has a human AnimationClip [%s] that cannot be applied on non-human Animator",
                                                        GetName(), clip->GetName()));
            }
        }
        m_ClipCounts[layer] = slot;
    }
}

void Animator::BindClipCurves(AnimationClip& clip, gaitrix::animation::ClipMuscleConstant& muscle, gaitrix::animation::ClipMuscleOutput& output,
                              gaitrix::animation::ClipMuscleMemory& memory, bool additive)
{
    using namespace gaitrix::animation;
    const Clip& curves = *muscle.m_Clip;
    const gaitrix::ValueArrayConstant* binding = curves.m_Binding.Get();
    const uint32_t curveCount = curves.m_StreamedClip.curveCount + curves.m_DenseClip.m_CurveCount;
    const gaitrix::skeleton::Skeleton* skeleton = m_AvatarConstant->m_Skeleton.Get();
    const bool human = m_AvatarConstant->IsHuman();
    bool animatesHumanNodes = false;
    for (uint32_t n = 0; binding != nullptr && n < curveCount && n < binding->m_Count; ++n)
    {
        const gaitrix::ValueConstant& value = binding->m_ValueArray[n];
        const int32_t channel = TransformChannel(value.m_TypeID);
        if (channel < 0)
            continue;
        const int32_t node = value.m_ID == 0 ? 0 : gaitrix::skeleton::SkeletonFindNode(skeleton, value.m_ID);
        if (node < 0)
            continue;
        if (memory.m_ClipMemory != nullptr && memory.m_ClipMemory->m_SkeletonBinding != nullptr)
        {
            memory.m_ClipMemory->m_SkeletonBinding[n][0] = node;
            memory.m_ClipMemory->m_SkeletonBinding[n][1] = channel;
        }
        for (uint32_t k = 0; human && k < m_AvatarConstant->m_HumanSkeletonIndexCount; ++k)
            animatesHumanNodes = animatesHumanNodes || m_AvatarConstant->m_HumanSkeletonIndexArray[k] == node;
    }
    if (human && !clip.IsHumanMotion() && animatesHumanNodes)
        WarningStringIfLoggingActive(Format("Human Animator [%s], has a generic AnimationClip [%s],  with animation on human transforms, animation on those "
                                            "transforms will be discarded",
                                            GetName(), clip.GetName()));
    const gaitrix::ValueArrayConstant* parameters = m_ControllerConstant->m_Values.Get();
    for (uint32_t i = 0; binding != nullptr && parameters != nullptr && i < muscle.m_AdditionalCurveIndexCount; ++i)
    {
        const int32_t index = muscle.m_AdditionalCurveIndexArray[i];
        if (index < 0 || uint32_t(index) >= binding->m_Count)
            continue;
        const gaitrix::ValueConstant& value = binding->m_ValueArray[index];
        for (uint32_t p = 0; p < parameters->m_Count && p < m_ControllerMemory->m_AdditionalCount; ++p)
            if (parameters->m_ValueArray[p].m_ID == value.m_ID && parameters->m_ValueArray[p].m_Type == value.m_Type)
                m_ControllerMemory->m_IsAdditionalArray[p] = true;
    }
    if (!additive)
        return;
    // The additive reference: the clip's pose at time 0.
    ClipMuscleInput* input = CreateClipMuscleInput(muscle, m_Allocator);
    if (input == nullptr)
        return;
    input->m_Time = 0.0F;
    EvaluateClipMuscle(muscle, *input, output, memory);
    if (memory.m_SkeletonPose != nullptr)
        SkeletonPoseFromClip(*m_AvatarConstant, *memory.m_SkeletonPose, *m_AvatarWorkspace->m_BodySkeletonPoseWs, m_AvatarWorkspace->m_BodySkeletonPoseMask,
                             *m_AvatarWorkspace->m_BodySkeletonPoseWsA, *m_AvatarWorkspace->m_BodySkeletonPoseWsB, *m_AvatarConstant->m_SkeletonPose, muscle,
                             output, memory);
    if (human && memory.m_HumanPose != nullptr)
        gaitrix::human::HumanPoseCopy(*memory.m_HumanPose, output.m_HumanPose);
    DestroyClipMuscleInput(input, m_Allocator);
}

void Animator::ClearObject()
{
    using namespace gaitrix::animation;
    ClearAnimationSet();
    ClearSkeletonMask();
    DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
    DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    DestroyAvatarInput(m_AvatarInput, m_Allocator);
    DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    if (m_AvatarWorkspace != nullptr)
    {
        DestroyControllerWorkspace(m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
        m_AvatarWorkspace->m_ControllerWorkspace = nullptr;
    }
    DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    m_AvatarMemory = nullptr;
    m_ControllerMemory = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarOutput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarConstant = nullptr;
    m_ControllerConstant = nullptr;
    m_AvatarMemorySize = 0;
    ClearContainedRenderers();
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

void Animator::WriteSkeletonPose(const gaitrix::skeleton::SkeletonPose& pose)
{
    for (size_t i = 0; i < m_BoundTransformIDs.size(); ++i)
    {
        Transform* transform = GetBone(int(i));
        const int node = m_BoundNodes[i];
        if (transform == nullptr || node < 0 || uint32_t(node) >= pose.m_Count)
            continue;
        const math::xform& x = pose.m_X[node];
        const math::float4 q = math::normalise(x.q);
        *transform->GetLocalPositionField() = Vector3f(x.t.x, x.t.y, x.t.z);
        *transform->GetLocalRotationField() = Quaternionf(q.x, q.y, q.z, q.w);
        *transform->GetLocalScaleField() = Vector3f(x.s.x, x.s.y, x.s.z);
        transform->RecalculateTransformType();
    }
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (own != nullptr)
        own->SendTransformChanged(11);
}

void Animator::WriteDefaultPose()
{
    if (m_AvatarConstant != nullptr && !m_AvatarConstant->m_SkeletonPose.IsNull())
        WriteSkeletonPose(*m_AvatarConstant->m_SkeletonPose);
}

void Animator::ReadSkeletonPose(gaitrix::skeleton::SkeletonPose& pose) const
{
    for (size_t i = 0; i < m_BoundTransformIDs.size(); ++i)
    {
        const Transform* transform = GetBone(int(i));
        const int node = m_BoundNodes[i];
        if (transform == nullptr || node < 0 || uint32_t(node) >= pose.m_Count)
            continue;
        const Vector3f t = transform->GetLocalPosition();
        const Quaternionf q = transform->GetLocalRotation();
        const Vector3f s = transform->GetLocalScale();
        pose.m_X[node] = math::xform(math::float4(t.x, t.y, t.z, 0.0F), math::float4(q.x, q.y, q.z, q.w), math::float4(s.x, s.y, s.z, 1.0F));
    }
}
