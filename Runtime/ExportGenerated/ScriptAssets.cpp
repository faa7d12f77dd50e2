// ScriptAssets binding file: a text asset's text (up to its first zero byte) and all its bytes. A missing
// asset raises System.NullReferenceException (empty message).

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ScriptAssets.bindings.h"
#include "Runtime/Scripting/TextAsset.h"

static ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<TextAsset>(self).GetTextForScripting();
}

static ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<TextAsset>(self).GetBytesForScripting();
}

NERIN_BINDING_FILE(ScriptAssets)
