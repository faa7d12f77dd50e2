// libFuzzer entry over the avatar and controller readers, seeded from the avatar_layout_bytes.py
// fixtures: the first byte picks the asset (bit 1: controller) and the byte order (bit 0: swapped), the
// rest is one stored object. It is read, checked and awakened as a loaded asset is, then used the way
// the animators and scripts use it: an avatar's bone queries and muscle limits, a controller's layer
// motion counts and instance data sized from its constant; both are written back.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
bool Setup()
{
    AddAnimationClassesToRegistry();
    StartObjectModel(kObjectModelClassesOnly);
    return true;
}

template<class Reader>
bool ReadWith(Object& object, const uint8_t* data, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data, size);
    Reader reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, size);
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}

void WriteBack(Object& object)
{
    SerializationByteArray bytes;
    MemoryCacheWriter writer(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    transfer.GetCachedWriter().InitWrite(writer);
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
}

void UseAvatar(Avatar& avatar)
{
    for (int bone = -1; bone <= HumanTrait::BoneCount; ++bone)
    {
        HumanTrait::GetBoneId(avatar, bone);
        HumanTrait::HasCollider(avatar, bone);
    }
    for (int muscle : {0, 18, 36, 53, 91})
        avatar.SetMuscleMinMax(muscle, -10.0F, 10.0F);
    avatar.SetParameter(6, 0.1F);
    if (const gaitrix::animation::AvatarConstant* constant = avatar.GetAsset())
    {
        gaitrix::memory::ChainedAllocator scratch(4096);
        gaitrix::animation::AvatarOutput* output = gaitrix::animation::CreateAvatarOutput(*constant, scratch);
        gaitrix::animation::AvatarWorkspace* workspace = gaitrix::animation::CreateAvatarWorkspace(*constant, scratch);
        (void)output;
        (void)workspace;
    }
}

void UseController(AnimatorController& controller)
{
    gaitrix::animation::ControllerConstant* constant = controller.GetAsset();
    if (constant == nullptr)
        return;
    for (uint32_t layer = 0; layer < constant->m_LayerCount; ++layer)
        gaitrix::animation::GetLayerMotionCount(*constant, layer);
    gaitrix::animation::GetMaxBlendCount(*constant);
    // A one-node generic avatar to bind the controller to.
    gaitrix::memory::ChainedAllocator scratch(4096);
    gaitrix::skeleton::Skeleton* skeleton = gaitrix::skeleton::CreateSkeleton(1, 0, scratch);
    gaitrix::skeleton::SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(skeleton, scratch);
    gaitrix::animation::AvatarConstant* avatar = gaitrix::animation::CreateAvatarConstant(skeleton, pose, nullptr, scratch);
    gaitrix::animation::CreateControllerMemory(*constant, *avatar, scratch);
    gaitrix::animation::CreateControllerWorkspace(*constant, *avatar, scratch);
    gaitrix::animation::CreateAnimationSet(*constant, scratch);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Ready = Setup();
    (void)s_Ready;
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const bool isController = (data[0] & 2) != 0;
    Object* object = isController ? static_cast<Object*>(CreateObjectFromCode<AnimatorController>()) : static_cast<Object*>(CreateObjectFromCode<Avatar>());
    const bool read = swap ? ReadWith<StreamedBinaryRead<true>>(*object, data + 1, size - 1, kFlagSwapBytes)
                           : ReadWith<StreamedBinaryRead<false>>(*object, data + 1, size - 1, kNoTransferInstructionFlags);
    object->CheckConsistency();
    object->AwakeFromLoad(kDidLoadFromDisk);
    if (isController)
        UseController(*static_cast<AnimatorController*>(object));
    else
        UseAvatar(*static_cast<Avatar*>(object));
    if (read)
        WriteBack(*object);
    DestroySingleObject(object);
    return 0;
}
