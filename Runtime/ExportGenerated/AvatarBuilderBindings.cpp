// AvatarBuilder binding file. The script's human description arrives by value: two array references
// (human bones, 96 bytes apiece; skeleton bones, 56) and the seven tuning floats. A human bone's "use
// default values" flag is the inverse of the engine's modified flag. The new avatar is returned even
// when the build failed (then not valid, and the reason logged as an error).

#include <cstdint>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/AvatarBuilderBindings.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
struct MonoSkeletonBone
{
    ScriptingStringPtr name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    int32_t transformModified;
};
static_assert(sizeof(MonoSkeletonBone) == 56, "the script's skeleton bone");

struct MonoHumanLimit
{
    Vector3f min;
    Vector3f max;
    Vector3f center;
    float unread[8];
    float axisLength;
    int32_t useDefaultValues;
};

struct MonoHumanBone
{
    ScriptingStringPtr boneName;
    ScriptingStringPtr humanName;
    MonoHumanLimit limit;
};
static_assert(sizeof(MonoHumanBone) == 96, "the script's human bone");

struct MonoHumanDescription
{
    MonoArray* human;
    MonoArray* skeleton;
    float armTwist;
    float foreArmTwist;
    float upperLegTwist;
    float legTwist;
    float armStretch;
    float legStretch;
    float feetSpacing;
};

void HumanDescriptionFromMono(const MonoHumanDescription& source, HumanDescription& destination)
{
    destination.m_Skeleton.clear();
    if (source.skeleton != nullptr)
    {
        const size_t count = mono_array_length(source.skeleton);
        destination.m_Skeleton.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const MonoSkeletonBone& bone = *reinterpret_cast<const MonoSkeletonBone*>(mono_array_addr_with_size(source.skeleton, sizeof(MonoSkeletonBone), i));
            SkeletonBone& target = destination.m_Skeleton[i];
            target.m_Name = ScriptingStringToCpp(bone.name);
            target.m_Position = bone.position;
            target.m_Rotation = bone.rotation;
            target.m_Scale = bone.scale;
            target.m_TransformModified = bone.transformModified != 0;
        }
    }
    destination.m_Human.clear();
    if (source.human != nullptr)
    {
        const size_t count = mono_array_length(source.human);
        destination.m_Human.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const MonoHumanBone& bone = *reinterpret_cast<const MonoHumanBone*>(mono_array_addr_with_size(source.human, sizeof(MonoHumanBone), i));
            HumanBone& target = destination.m_Human[i];
            target.m_BoneName = ScriptingStringToCpp(bone.boneName);
            target.m_HumanName = ScriptingStringToCpp(bone.humanName);
            target.m_Limit.m_Min = bone.limit.min;
            target.m_Limit.m_Max = bone.limit.max;
            target.m_Limit.m_Value = bone.limit.center;
            target.m_Limit.m_Length = bone.limit.axisLength;
            target.m_Limit.m_Modified = bone.limit.useDefaultValues != 1;
        }
    }
    destination.m_ArmTwist = source.armTwist;
    destination.m_ForeArmTwist = source.foreArmTwist;
    destination.m_UpperLegTwist = source.upperLegTwist;
    destination.m_LegTwist = source.legTwist;
    destination.m_ArmStretch = source.armStretch;
    destination.m_LegStretch = source.legStretch;
    destination.m_FeetSpacing = source.feetSpacing;
}

// The avatar and its wrapper: a new avatar, so it has none yet.
ScriptingObjectPtr WrapperOf(Avatar* avatar) { return ObjectToScriptingObjectImpl(avatar); }
}

static ScriptingObjectPtr AvatarBuilder_CUSTOM_BuildHumanAvatar(ScriptingObjectPtr go, MonoHumanDescription monoHumanDescription)
{
    Nerin::GameObject& gameObject = ResolveBindingObjectOrRaise<Nerin::GameObject>(go);
    Avatar* avatar = nullptr;
    {
        HumanDescription description;
        HumanDescriptionFromMono(monoHumanDescription, description);
        avatar = AvatarBuilder::BuildHumanAvatar(gameObject, description);
    }
    return WrapperOf(avatar);
}

static ScriptingObjectPtr AvatarBuilder_CUSTOM_BuildGenericAvatar(ScriptingObjectPtr go, ScriptingStringPtr rootMotionTransformName)
{
    Nerin::GameObject& gameObject = ResolveBindingObjectOrRaise<Nerin::GameObject>(go);
    return WrapperOf(AvatarBuilder::BuildGenericAvatar(gameObject, ScriptingStringToCpp(rootMotionTransformName)));
}

NERIN_BINDING_FILE(AvatarBuilderBindings)
