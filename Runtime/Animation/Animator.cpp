#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/generic/CRC32.h"

NERIN_IMPLEMENT_CLASS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Animator)

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CullingMode(kCullingBasedOnRenderers), m_ApplyRootMotion(true), m_AnimatePhysics(false), m_DeltaPosition(0.0F, 0.0F, 0.0F),
      m_DeltaRotation(0.0F, 0.0F, 0.0F, 1.0F), m_PivotPosition(0.0F, 0.0F, 0.0F), m_TargetPosition(0.0F, 0.0F, 0.0F),
      m_TargetRotation(0.0F, 0.0F, 0.0F, 1.0F), m_MatchStartTime(-1.0F), m_MatchPosition(0.0F, 0.0F, 0.0F), m_MatchRotation(0.0F, 0.0F, 0.0F, 1.0F), m_MustCompleteMatch(false), m_ManagerIndex{-1, -1}, m_Visible(false), m_ContainedRenderers(MemLabelId(kMemDynamicArrayId)), m_Speed(1.0F),
      m_ForceStateTime(false), m_ForcedStateTime(0.0F), m_LogWarnings(true), m_AvatarPlayback(label), m_RecorderMode(kRecorderNormal), m_PlaybackDeltaTime(0.0F), m_PlaybackTime(0.0F),
      m_RecordedAvatar(nullptr), m_RecordedController(nullptr), m_RecordedSize(0),
      m_Allocator(label), m_AvatarConstant(nullptr), m_AvatarInput(nullptr), m_AvatarMemory(nullptr), m_AvatarWorkspace(nullptr),
      m_AvatarOutput(nullptr), m_ControllerConstant(nullptr), m_ControllerMemory(nullptr), m_AnimationSet(nullptr),
      m_AnimationSetMemory(nullptr), m_ClipCounts(nullptr), m_ClipCountLayers(0), m_AvatarMemorySize(0), m_BoundTransformIDs(MemLabelId(kMemDynamicArrayId)), m_BoundNodes(MemLabelId(kMemDynamicArrayId)),
      m_AvatarUser(this), m_ControllerUser(this)
{
}

Animator::~Animator()
{
    RemoveFromManager();
    ClearObject();
}

namespace
{
void AnimatorClearObject(void* receiver, int, MessageData&) { static_cast<Animator*>(static_cast<Object*>(receiver))->ClearObject(); }
void AnimatorTransformChanged(void* receiver, int, MessageData& data) { static_cast<Animator*>(static_cast<Object*>(receiver))->TransformChanged(data.data.intValue); }
void AnimatorDidAddComponent(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(static_cast<Object*>(receiver))->OnAddComponent(static_cast<Nerin::Component*>(data.data.pointer));
}
}

void Animator::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Animator), kTransformChanged, &AnimatorTransformChanged, kMessageParamInt);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyAnimatorController, &AnimatorClearObject, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyAvatar, &AnimatorClearObject, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Animator), kDidAddComponent, &AnimatorDidAddComponent, ClassID(Component));
    AnimatorManager::InitializeClass();
    // Name hashes share the core library's CRC-32 table.
    gaitrix::crc32::Initialize();
}

void Animator::CleanupClass() { AnimatorManager::CleanupClass(); }

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

void Animator::UpdateInManager()
{
    const bool wanted = IsValid() && IsAddedToManager();
    if (wanted && !IsInManagerList())
        AddToManager();
    else if (!wanted && IsInManagerList())
        RemoveFromManager();
}

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingBasedOnRenderers;
    m_ApplyRootMotion = true;
    m_AnimatePhysics = false;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && IsActive())
        CreateObject();
    UpdateInManager();
}

bool Animator::IsValid() const { return m_Controller.GetInstanceID() != 0 && m_Avatar.GetInstanceID() != 0; }

Avatar* Animator::GetAvatar() const { return m_Avatar; }

void Animator::SetAvatar(Avatar* avatar)
{
    if (m_Avatar == PPtr<Avatar>(avatar))
        return;
    m_Avatar = avatar;
    UpdateInManager();
    CreateObject();
}

AnimatorController* Animator::GetAnimatorController() const { return m_Controller; }

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return GetAnimatorController(); }

void Animator::SetAnimatorController(AnimatorController* controller)
{
    if (m_Controller == PPtr<AnimatorController>(controller))
        return;
    m_Controller = controller;
    UpdateInManager();
    CreateObject();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (controller == nullptr || !controller->IsDerivedFrom(ClassID(AnimatorController)))
        return;
    SetAnimatorController(static_cast<AnimatorController*>(controller));
}

void Animator::SetAnimatePhysics(bool animatePhysics)
{
    if (m_AnimatePhysics == animatePhysics)
        return;
    m_AnimatePhysics = animatePhysics;
    // Out of one list and into the other.
    if (IsInManagerList())
    {
        RemoveFromManager();
        AddToManager();
    }
}


void Animator::WarningStringIfLoggingActive(const std::string& text) const
{
    if (m_LogWarnings)
        NERIN_LOG_AT(text.c_str(), kScriptingWarning, GetInstanceID());
}
