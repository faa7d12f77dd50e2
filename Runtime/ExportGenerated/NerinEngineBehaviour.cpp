// Behaviour binding file.

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NerinEngineBehaviour.bindings.h"
#include "Runtime/GameCode/Behaviour.h"

static bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Behaviour>(self).GetEnabled();
}

static void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char enabled)
{
    ResolveBindingObjectOrRaise<Behaviour>(self).SetEnabled(enabled != 0);
}

NERIN_BINDING_FILE(NerinEngineBehaviour)
