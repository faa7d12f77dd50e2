#pragma once
// RuntimeAnimatorController (class 93) and AnimatorController (class 91): the assets that carry a
// controller constant (layers, state machines, blend trees, parameters) in their own chained allocator,
// the table of strings naming its IDs and the clips its states play. A constant read from a file lands
// in one block reserved from the stored size (capped by what the rest of the data can hold) and is
// checked once after reading: a damaged one is dropped with an error naming the controller, and
// GetAsset then answers null. After a load the clips are linked (only animation clips; each once) so
// that a changed clip reaches the animators, which are told "OnDidModifyAnimatorController" after every
// load, when a linked clip changes, on OnInvalidateAnimatorController and at the start of destruction,
// while the constant still exists. Transfer may run on the loading thread; the rest is main-thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/TableOfStrings.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/UserList.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix { namespace animation { struct ControllerConstant; } }
class AnimationClip;
struct MessageIdentifier;

class RuntimeAnimatorController : public NamedObject
{
    NERIN_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE(RuntimeAnimatorController)
public:
    typedef std::vector<PPtr<AnimationClip>> AnimationClipVector;

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    static void InitializeClass();
    static void CleanupClass() {}

    // The constant, or null when the asset holds none.
    gaitrix::animation::ControllerConstant* GetAsset() { return m_Controller; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    AnimationClipVector& GetAnimationClips() { return m_AnimationClips; }
    const TOSVector& GetTOS() const { return m_TOS; }
    // The name under the ID, or "".
    std::string StringFromID(uint32_t id) const;

    // Relinks the clips: every earlier link is cut, then each reference that yields an animation clip is
    // linked once.
    void RegisterAnimationClips();
    // Frees the constant, the table, the clip list and the clip links; keeps the stored size and the
    // users, and sends nothing.
    void ClearAsset();

    UserList& GetObjectUsers() { return m_ObjectUsers; }
    const UserList& GetDependencyList() const { return m_DependencyList; }
    void NotifyObjectUsers(const MessageIdentifier& message) { m_ObjectUsers.SendMessage(message); }
    void OnInvalidateAnimatorController();

protected:
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);

    gaitrix::memory::ChainedAllocator m_Allocator;
    AnimationClipVector m_AnimationClips;
    gaitrix::animation::ControllerConstant* m_Controller;
    uint32_t m_ControllerSize;
    TOSVector m_TOS;
    UserList m_DependencyList;
    UserList m_ObjectUsers;
};

class AnimatorController : public RuntimeAnimatorController
{
    NERIN_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE(AnimatorController)
public:
    AnimatorController(MemLabelId label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}
    ~AnimatorController() override {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override { Super::AwakeFromLoad(mode); }
    void CheckConsistency() override {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    // The animator reaches the constant through this.
    virtual gaitrix::animation::ControllerConstant* GetAsset() { return m_Controller; }
};

void RegisterClass_RuntimeAnimatorController();
void RegisterClass_AnimatorController();
