#pragma once
// AvatarBuilder: makes an avatar from a live transform hierarchy. A HumanDescription names the transforms
// that play the human bones, the reference pose of the model's bones, per-bone limits (degrees), handles
// and the humanoid tuning values; a generic avatar is only the skeleton over the hierarchy with an
// optional root-motion transform. Building collects the named transforms under the game object, checks
// the description against them, builds the constant in a scratch allocator and hands one compact copy to
// the avatar (SetAsset, which notifies its users); on failure the avatar keeps what it had and the
// result names the game object and the reason. Node and handle IDs are the CRC-32 of their names,
// recorded in the avatar's table of strings. Main thread only, never while animators evaluate.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/TableOfStrings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Avatar;
class Transform;
namespace Nerin { class GameObject; }
namespace gaitrix
{
namespace animation { struct AvatarConstant; }
namespace human { struct Human; }
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
}
}

struct SkeletonBoneLimit
{
    Vector3f m_Min = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_Max = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_Value = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf m_PreQ = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Quaternionf m_PostQ = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    float m_Length = 0.0F;
    // The limit replaces the set-up's default limit.
    bool m_Modified = false;
};

struct HumanBone
{
    std::string m_BoneName;
    std::string m_HumanName;
    SkeletonBoneLimit m_Limit;
};

struct SkeletonBone
{
    std::string m_Name;
    Vector3f m_Position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf m_Rotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Vector3f m_Scale = Vector3f(1.0F, 1.0F, 1.0F);
    bool m_TransformModified = false;
};

struct HumanHandle
{
    std::string m_Name;
    std::string m_BoneName;
    Vector3f m_Position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf m_Rotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Vector3f m_Scale = Vector3f(1.0F, 1.0F, 1.0F);
};

struct HumanDescription
{
    std::vector<HumanBone> m_Human;
    std::vector<SkeletonBone> m_Skeleton;
    std::vector<HumanHandle> m_Handles;
    float m_ArmTwist = 0.5F;
    float m_ForeArmTwist = 0.5F;
    float m_UpperLegTwist = 0.5F;
    float m_LegTwist = 0.5F;
    float m_ArmStretch = 0.05F;
    float m_LegStretch = 0.05F;
    float m_FeetSpacing = 0.0F;
    std::string m_RootMotionBoneName;
};

enum AvatarType
{
    kGeneric = 2,
    kHumanoid = 3
};

// (game object name, transform) pairs; the skeleton built over them has one node per pair, in order.
typedef std::vector<std::pair<std::string, Transform*>> NamedTransforms;

namespace AvatarBuilder
{
    struct Options
    {
        AvatarType avatarType = kHumanoid;
        // A humanoid keeps every collected transform, not only those left after pruning non-human leaves.
        bool includeAllTransforms = false;
        // The default pose starts from the transforms' current local transforms instead of the identity.
        bool readLocalTransforms = false;
        // Only transforms named in the description's skeleton list are collected.
        bool skeletonBonesOnly = false;
    };

    // "" on success, else "AvatarBuilder '<game object>': <reason>" and the avatar is unchanged.
    std::string BuildAvatar(Avatar& avatar, Nerin::GameObject& gameObject, const HumanDescription& description, Options options);

    // The script entry points: a new avatar built with the script API's options, its failure logged as
    // an error, awakened and returned even when not valid.
    Avatar* BuildHumanAvatar(Nerin::GameObject& gameObject, const HumanDescription& description);
    Avatar* BuildGenericAvatar(Nerin::GameObject& gameObject, const std::string& rootMotionTransformName);

    // The avatar's skeleton names, default pose, root-motion name, human bones with their limits in
    // degrees and tuning values; nothing when the avatar has no constant.
    void AvatarToHumanDescription(const Avatar& avatar, HumanDescription& description);
    // The limit of a human-skeleton node in degrees; the default limit when it has no axes.
    SkeletonBoneLimit GetAxes(const gaitrix::human::Human& human, int node);
    // Whether the transforms' current bone lengths are within 30 % of the avatar's reference pose; one
    // report line per larger difference, appended. The transforms pair one to one with the avatar
    // skeleton's nodes (NamedTransformFromSkeleton).
    bool TPoseMatch(const gaitrix::animation::AvatarConstant& avatar, const NamedTransforms& transforms, std::string& report);
    // One pair per skeleton node: the first transform under root named as the table names the node's
    // ID, else the root itself.
    void NamedTransformFromSkeleton(const gaitrix::skeleton::Skeleton& skeleton, const TOSVector& tos, Transform& root, NamedTransforms& out);
    // Logs each skeleton bone of the description that neither list carries.
    void AddSkeletonBones(const NamedTransforms& all, const NamedTransforms& named, const HumanDescription& description);
    // xform i becomes pair i's local position, rotation and scale.
    void ReadFromLocalTransformToSkeletonPose(gaitrix::skeleton::SkeletonPose& pose, const NamedTransforms& transforms);
    // Every transform from root down, depth first, the root first.
    void GetAllChildren(Transform& root, NamedTransforms& out);
}
