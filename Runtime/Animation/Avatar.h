#pragma once
// Avatar (class 90): the asset that describes the transform hierarchy an animator drives. It owns one
// avatar constant (skeleton, default pose and, for a humanoid, the human description) in its own chained
// allocator, and the table of strings naming the constant's node and handle IDs. A constant read from a
// file lands in one block reserved from the stored size (capped by what the rest of the data can hold)
// and is checked once after reading: a damaged one is dropped with an error naming the avatar, and
// GetAsset then answers null. Animators link themselves into the user list and rebind on
// "OnDidModifyAvatar", sent after every load, after SetAsset and at the start of destruction.
// SetParameter and SetMuscleMinMax change the shared constant in place without a message. Transfer may
// run on the loading thread; everything else is main-thread only.

#include <cstdint>

#include "Runtime/Animation/TableOfStrings.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/UserList.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix { namespace animation { struct AvatarConstant; } }
struct MessageIdentifier;

class Avatar : public NamedObject
{
    NERIN_DECLARE_OBJECT(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Avatar)
public:
    Avatar(MemLabelId label, ObjectCreationMode mode);
    ~Avatar() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A human avatar whose index array does not hold one entry per human node gets a rebuilt one.
    void CheckConsistency() override;

    // The constant of a valid avatar (a skeleton with at least one node), else null.
    const gaitrix::animation::AvatarConstant* GetAsset() const;
    bool IsValid() const { return GetAsset() != nullptr; }
    bool IsHuman() const;
    const TOSVector& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    // Copies the constant into one blob of this avatar's allocator (the caller keeps the original, which
    // must not live in this avatar) and the table unless it is this avatar's own; notifies the users.
    void SetAsset(const gaitrix::animation::AvatarConstant* constant, const TOSVector& tos);
    // Tuning value 0-6 of a human avatar (twists, stretches, feet spacing); other indices do nothing.
    void SetParameter(int index, float value);
    // A muscle's limits in degrees, stored in radians on its axis in the human skeleton.
    void SetMuscleMinMax(int muscle, float minimum, float maximum);

    UserList& GetObjectUsers() { return m_ObjectUsers; }
    void NotifyObjectUsers(const MessageIdentifier& message) { m_ObjectUsers.SendMessage(message); }

private:
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);

    gaitrix::memory::ChainedAllocator m_Allocator;
    gaitrix::animation::AvatarConstant* m_Avatar;
    TOSVector m_TOS;
    uint32_t m_AvatarSize;
    UserList m_ObjectUsers;
};

void RegisterClass_Avatar();
