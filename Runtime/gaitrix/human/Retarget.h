#pragma once
// Retargeting between a human pose and poses of the avatar's human skeleton. RetargetTo writes a human
// pose onto the skeleton's local pose, placing the body so that the skeleton's mass centre lands on the
// pose's body position and its body orientation is the pose's root rotation (relative to the reference
// body rotation); it runs every frame of a humanoid animator. RetargetFrom reads a local pose back into
// muscles, a body xform at the mass centre and the four goals relative to the body. The fix-ups keep a
// skeleton pose within what the muscles express: aligning a bone on a reference, removing the swing an
// elbow or knee cannot make, moving a hand's or foot's twist into the forearm or lower leg, and sharing
// limb twist (TwistSolve, the last step of every humanoid evaluation).
//
// Pure functions over caller-owned poses of the human skeleton (scratch poses included); the Human is
// read-only and shared. Bone arguments name present bones. Nothing allocates.

#include <cstdint>

#include "Runtime/gaitrix/generic/xform.h"

namespace gaitrix
{
namespace skeleton { struct SkeletonPose; }
namespace human
{
    struct Human;
    struct HumanPose;

    // Writes pose onto localPose (goals and final muscles from musclePose when given); out receives the
    // pose in avatar space, globalPose is a work pose (left holding the global pose of pose's muscles).
    void RetargetTo(const Human* human, const HumanPose* pose, const HumanPose* musclePose, const math::xform& avatarX, HumanPose* out,
        skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose);
    // Reads sourceLocal into out; sourceGlobal receives its global form; the other poses are work poses.
    // iterations repeats the alignment passes (0 still fixes hands and feet).
    void RetargetFrom(const Human* human, const skeleton::SkeletonPose* sourceLocal, HumanPose* out, skeleton::SkeletonPose* sourceGlobal,
        skeleton::SkeletonPose* workGlobal, skeleton::SkeletonPose* workLocal, skeleton::SkeletonPose* scratch, int32_t iterations);

    // Reduces bone's rotation to its muscles (written into pose) and turns it to point as in the
    // reference, recomputing the chain from bone up to stopBone.
    void HumanAlignSkeletonPose(const Human* human, const skeleton::SkeletonPose* referenceGlobal, HumanPose* pose, skeleton::SkeletonPose* workGlobal,
        skeleton::SkeletonPose* workLocal, int32_t bone, int32_t stopBone);
    // Removes the mid bone's Y swing, keeping its rotation relative to the top bone's parent.
    void HumanFixMidDoF(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch, int32_t topBone, int32_t midBone);
    // Moves the end bone's twist into the mid bone, keeping the end bone's rotation.
    void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch, int32_t midBone, int32_t endBone);
    // Gives the end bone its reference global rotation, then HumanFixEndDoF; pose is not read.
    void HumanFixEndPointsSkeletonPose(const Human* human, const skeleton::SkeletonPose* referenceGlobal, HumanPose* pose, skeleton::SkeletonPose* workGlobal,
        skeleton::SkeletonPose* workLocal, skeleton::SkeletonPose* scratch, int32_t endBone, int32_t midBone);
    // Keeps twistShare of bone's twist; the child takes the rest, keeping its rotation.
    void HumanFixTwist(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch, int32_t bone, int32_t childBone, const math::float1& twistShare);
    // HumanFixTwist on the forearms, upper arms, lower legs and upper legs with the human's shares.
    void TwistSolve(const Human* human, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* scratch);
}
}
