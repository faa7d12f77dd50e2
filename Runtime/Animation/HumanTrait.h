#pragma once
// HumanTrait: the public numbering of the human body tables of the animation core library. Bones 0-23
// are the body bones, 24-38 the left hand's (24 + finger × 3 + phalanx) and 39-53 the right hand's;
// muscles 0-51 are the body's, 52-71 the left hand's (52 + finger × 4 + degree of freedom) and 72-91 the
// right hand's. Every operation that scripts reach accepts any int and answers -1, false, 0 or the bare
// side prefix outside its range; GetParent and the Body name getters take in-range indices only. The
// avatar queries answer -1 / false for an avatar that is not human. Pure lookups, any thread; the name
// lists are built once, on first request.

#include <string>
#include <vector>

class Avatar;

namespace HumanTrait
{
    struct Body
    {
        static int GetBoneCount() { return 24; }
        static int GetMuscleCount() { return 52; }
        static std::string GetBoneName(int bone);
        static std::string GetMuscleName(int muscle);
    };
    struct LeftFinger
    {
        static int GetBoneCount() { return 15; }
        static int GetMuscleCount() { return 20; }
        static bool IsLeftHand() { return true; }
        static std::string GetBoneName(int handBone);
        static std::string GetMuscleName(int handMuscle);
    };
    struct RightFinger
    {
        static int GetBoneCount() { return 15; }
        static int GetMuscleCount() { return 20; }
        static bool IsLeftHand() { return false; }
        static std::string GetBoneName(int handBone);
        static std::string GetMuscleName(int handMuscle);
    };

    enum : int { BoneCount = 54, MuscleCount = 92 };

    // The parent's public bone; -1 for the hips.
    int GetParent(int bone);
    bool RequiredBone(int bone);
    int RequiredBoneCount();
    int BoneFromMuscle(int muscle);
    int MuscleFromBone(int bone, int axis);
    // Degrees, as tabulated; 0 outside 0-91.
    float GetMuscleDefaultMin(int muscle);
    float GetMuscleDefaultMax(int muscle);
    // "Left " / "Right ", the finger, a space and the phalanx (or degree of freedom); the prefix alone
    // outside the hand's range.
    std::string GetFingerName(int handBone, bool left);
    std::string GetFingerMuscleName(int handMuscle, bool left);
    // Copies of the 54 bone names and the 92 muscle names.
    std::vector<std::string> GetBoneName();
    std::vector<std::string> GetMuscleName();

    // The bone's node in the avatar's human skeleton, or -1.
    int GetBoneId(const Avatar& avatar, int bone);
    int GetColliderId(const Avatar& avatar, int bone);
    bool HasCollider(const Avatar& avatar, int bone);
}
