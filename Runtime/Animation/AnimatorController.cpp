#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ConstantAssetTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/ConstantCheck.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

using gaitrix::animation::ControllerConstant;

namespace
{
void ControllerOnDidModifyMotion(void* receiver, int, MessageData&)
{
    static_cast<RuntimeAnimatorController*>(receiver)->OnInvalidateAnimatorController();
}
}

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(4096), m_Controller(nullptr), m_ControllerSize(0), m_DependencyList(this), m_ObjectUsers(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_ObjectUsers.Clear();
    m_DependencyList.Clear();
    m_TOS.clear();
    m_AnimationClips.clear();
    m_Controller = nullptr;
    m_Allocator.Release();
}

void RuntimeAnimatorController::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(RuntimeAnimatorController), kDidModifyMotion, &ControllerOnDidModifyMotion, kMessageParamNone);
}

void RuntimeAnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Controller != nullptr)
    {
        m_Controller->AwakeFromLoad(m_Allocator);
        RegisterAnimationClips();
    }
    NotifyObjectUsers(kDidModifyAnimatorController);
}

std::string RuntimeAnimatorController::StringFromID(uint32_t id) const { return FindString(m_TOS, id); }

void RuntimeAnimatorController::RegisterAnimationClips()
{
    m_DependencyList.Clear();
    m_DependencyList.Reserve(m_AnimationClips.size());
    for (const PPtr<AnimationClip>& reference : m_AnimationClips)
    {
        const int id = reference.GetInstanceID();
        if (id == 0)
            continue;
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(id);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(AnimationClip)))
            continue;
        // A clip listed twice is linked once.
        AnimationClip* clip = static_cast<AnimationClip*>(object);
        bool linked = false;
        for (size_t i = 0; i < m_DependencyList.GetSize() && !linked; ++i)
            linked = m_DependencyList.GetEntry(int(i)).other->GetTarget() == clip;
        if (!linked)
            clip->AddObjectUser(m_DependencyList);
    }
}

void RuntimeAnimatorController::ClearAsset()
{
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear();
    m_DependencyList.Clear();
}

void RuntimeAnimatorController::OnInvalidateAnimatorController() { NotifyObjectUsers(kDidModifyAnimatorController); }

template<class TransferFunction>
void RuntimeAnimatorController::TransferConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsProxyTransfer())
    {
        ControllerConstant layout;
        transfer.Transfer(layout, "m_Controller");
    }
    else
    {
        if (m_Controller == nullptr)
        {
            m_Allocator.Reserve(constantasset::ReservationFor(transfer, m_ControllerSize));
            m_Controller = m_Allocator.Construct<ControllerConstant>(16);
        }
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Allocator));
        if (m_Controller != nullptr)
            transfer.Transfer(*m_Controller, "m_Controller");
        else
        {
            ErrorStringObject(std::string("Animator controller '") + GetName() + "': no memory for its controller constant.", this);
            ControllerConstant scratch;
            transfer.Transfer(scratch, "m_Controller");
        }
        transfer.SetUserData(previous);
        if constexpr (TransferFunction::IsReading())
        {
            if (m_Controller != nullptr)
            {
                const char* fault = transfer.GetCachedReader().IsOutOfBounds() ? "the stored data ends early or is corrupt"
                                                                               : gaitrix::animation::ValidateControllerConstant(*m_Controller);
                if (fault != nullptr)
                {
                    ErrorStringObject(std::string("Animator controller '") + GetName() + "' has a damaged controller constant: " + fault + "; it is left without one.", this);
                    m_Controller = nullptr;
                    m_Allocator.Release();
                }
            }
        }
    }
}

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    TransferConstant(transfer);
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)
NERIN_IMPLEMENT_CLASS(RuntimeAnimatorController, &RuntimeAnimatorController::InitializeClass, nullptr, &RuntimeAnimatorController::CleanupClass)
NERIN_IMPLEMENT_CLASS(AnimatorController, &AnimatorController::InitializeClass, nullptr, &AnimatorController::CleanupClass)
