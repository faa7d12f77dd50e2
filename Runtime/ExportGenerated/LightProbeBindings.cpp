// LightProbeGroup binding file. The positions of a group's probes only matter to the authoring tool,
// which bakes them: in the player the getter returns no positions and the setter keeps nothing. Neither
// looks at the component.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/LightProbeBindings.bindings.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

static ScriptingArrayPtr LightProbeGroup_Get_Custom_PropProbePositions(ScriptingObjectPtr)
{
    return CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, 0);
}

static void LightProbeGroup_Set_Custom_PropProbePositions(ScriptingObjectPtr, ScriptingArrayPtr)
{
}

NERIN_BINDING_FILE(LightProbeBindings)
