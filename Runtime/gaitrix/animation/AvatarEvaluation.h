#pragma once
// Avatar evaluation: the fixed sequence of passes an animator runs for each character every frame, on
// one worker job at a time per character, with the caller's own steps (target matching, the game's root
// motion and IK callbacks) between them:
//   EvaluateAvatarSM        advance every state machine of the controller;
//   EvaluateAvatarFK        evaluate every layer and combine them into the output skeleton pose, the
//                           human poses, the frame's root motion and the curve-driven parameters, and
//                           place the feet pivot;
//   EvaluateAvatarX         move the avatar root (the memory's m_AvatarX) by the root motion;
//   EvaluateAvatarRetarget  human avatars: the muscle-space pose onto the human skeleton, foot IK when a
//                           state asks for it;
//   EvaluateAvatarIK        the IK goals and look-at on the human skeleton, once per setting (the
//                           weights are reset after a solve);
//   EvaluateAvatarEnd       the twist solve and the human skeleton copied into the avatar pose, with
//                           the changed components marked in the flag words.
// Afterwards the caller reads the output's m_SkeletonPose with the workspace's flag words, m_DX and the
// memory's m_AvatarX, the human poses, the controller memory's values and the state machines.
//
// Constants are shared read-only; every written record belongs to the animator. No pass allocates: the
// layer results live on the forward pass's stack and all other scratch was made with the instance data.
// The avatar workspace's m_ControllerWorkspace and the memory's m_ControllerMemory must be set. A null
// controller makes every pass that needs one do nothing; a generic avatar skips retarget, IK and end.

namespace gaitrix
{
namespace animation
{
    struct AvatarConstant;
    struct AvatarInput;
    struct AvatarOutput;
    struct AvatarMemory;
    struct AvatarWorkspace;
    struct ControllerConstant;
    struct AnimationSet;
    struct AnimationSetMemory;

    void EvaluateAvatarSM(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
        const ControllerConstant* controller);
    void EvaluateAvatarFK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
        const ControllerConstant* controller, const AnimationSet& animationSet, const AnimationSetMemory& animationSetMemory);
    void EvaluateAvatarX(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace);
    void EvaluateAvatarRetarget(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
        const ControllerConstant* controller);
    // Pins the left (or right) foot goal of the output's m_HumanPose at full weight: with the input's
    // m_StabilizeFeet (and a non-zero delta time) it may move from the memory's last foot only as fast as
    // the animation and the root move it; then the human's feet spacing is added.
    void SetIKOnFeet(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarWorkspace& workspace, AvatarOutput& output);
    void EvaluateAvatarIK(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
        const ControllerConstant* controller);
    void EvaluateAvatarEnd(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
        const ControllerConstant* controller);
}
}
