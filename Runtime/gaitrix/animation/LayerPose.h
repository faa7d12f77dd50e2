#pragma once
// Layer pose evaluation: what one layer's state machine decided becomes one blended pose. Every clip
// that the layer's current and destination states output is evaluated (humanoid clips through
// EvaluateClipMuscle, generic ones through their root motion and values), turned into a pose of the
// avatar skeleton, weighed by the transition's blend factor and its blend tree weight, and blended into
// the layer result: skeleton pose, human pose, root motion, target, previous feet, gravity weight and
// the curve-driven parameter values. An interrupted transition blends from the layer's snapshot (its
// last result while the transition ran) instead of the source state's clips.
//
// Runs inside one animator's forward pass: it writes only that animator's instance data, clip outputs
// and clip memories, and reads the shared constants. Every entry, pose and value array it fills was
// made with the instance data, so nothing allocates. Null clips are skipped; indices are trusted.

#include <cstdint>

namespace gaitrix
{
namespace skeleton { struct SkeletonPose; }
namespace animation
{
    struct AvatarConstant;
    struct AvatarInput;
    struct AvatarMemory;
    struct AvatarWorkspace;
    struct ControllerConstant;
    struct AnimationSet;
    struct AnimationSetMemory;
    struct ClipMuscleConstant;
    struct ClipMuscleOutput;
    struct ClipMuscleMemory;
    template<bool kIsWorkspace>
    struct BlendingState;

    // Fills result (prepared by the caller: identity xforms, zero weights, m_Pose a default human pose,
    // m_SkeletonPose the workspace's m_BodySkeletonPoseWs), the blend entries, the controller
    // workspace's m_LayerValues and m_LayerValueWeights; raises the workspace's foot speeds to this
    // layer's and refreshes the layer's snapshot during a non-atomic transition.
    void EvaluateLayerPose(uint32_t layerIndex, const AvatarConstant& avatar, const AvatarInput& input, BlendingState<false>& result, AvatarMemory& memory,
        AvatarWorkspace& workspace, const ControllerConstant& controller, const AnimationSet& animationSet, const AnimationSetMemory& animationSetMemory);

    // One clip's values into a pose of the avatar skeleton: the bound components from the clip, the
    // others (and every component of the root motion bone's ancestors) from the default pose, the root
    // motion bone re-expressed relative to the clip's motion frame, and the loop blend. Marks the
    // animated components (bits 0..10, 12..22 and 25) in flags. globalScratch, loopStart and loopStop
    // are work poses of the avatar skeleton.
    void SkeletonPoseFromClip(const AvatarConstant& avatar, skeleton::SkeletonPose& pose, skeleton::SkeletonPose& globalScratch, uint32_t* flags,
        skeleton::SkeletonPose& loopStart, skeleton::SkeletonPose& loopStop, const skeleton::SkeletonPose& defaultPose, const ClipMuscleConstant& clip,
        const ClipMuscleOutput& output, const ClipMuscleMemory& clipMemory);
}
}
