// Avatar and HumanTrait binding file. The avatar calls act on the receiver's asset; the human trait
// calls pass script integers through unchecked to the tables, which answer -1, false or 0 outside
// their ranges.

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/ExportGenerated/Avatar.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
Avatar& AvatarOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Avatar>(self); }
}

static bool Avatar_Get_Custom_PropIsValid(ScriptingObjectPtr self) { return AvatarOf(self).IsValid(); }
static bool Avatar_Get_Custom_PropIsHuman(ScriptingObjectPtr self)
{
    Avatar& avatar = AvatarOf(self);
    return avatar.IsValid() && avatar.IsHuman();
}
static void Avatar_CUSTOM_SetMuscleMinMax(ScriptingObjectPtr self, int muscle, float minimum, float maximum)
{
    AvatarOf(self).SetMuscleMinMax(muscle, minimum, maximum);
}
static void Avatar_CUSTOM_SetParameter(ScriptingObjectPtr self, int parameter, float value) { AvatarOf(self).SetParameter(parameter, value); }

static int HumanTrait_Get_Custom_PropMuscleCount() { return HumanTrait::MuscleCount; }
static ScriptingArrayPtr HumanTrait_Get_Custom_PropMuscleName()
{
    static const std::vector<std::string> names = HumanTrait::GetMuscleName();
    return StringVectorToMono(names);
}
static int HumanTrait_Get_Custom_PropBoneCount() { return HumanTrait::BoneCount; }
static ScriptingArrayPtr HumanTrait_Get_Custom_PropBoneName()
{
    static const std::vector<std::string> names = HumanTrait::GetBoneName();
    return StringVectorToMono(names);
}
static int HumanTrait_CUSTOM_MuscleFromBone(int bone, int dof) { return HumanTrait::MuscleFromBone(bone, dof); }
static int HumanTrait_CUSTOM_BoneFromMuscle(int muscle) { return HumanTrait::BoneFromMuscle(muscle); }
static bool HumanTrait_CUSTOM_RequiredBone(int bone) { return HumanTrait::RequiredBone(bone); }
static int HumanTrait_Get_Custom_PropRequiredBoneCount() { return HumanTrait::RequiredBoneCount(); }
static bool HumanTrait_CUSTOM_HasCollider(ScriptingObjectPtr avatar, int bone) { return HumanTrait::HasCollider(AvatarOf(avatar), bone); }
static float HumanTrait_CUSTOM_GetMuscleDefaultMin(int muscle) { return HumanTrait::GetMuscleDefaultMin(muscle); }
static float HumanTrait_CUSTOM_GetMuscleDefaultMax(int muscle) { return HumanTrait::GetMuscleDefaultMax(muscle); }

NERIN_BINDING_FILE(Avatar)
