// Debug binding file. Drawing and the developer console have no effect in this player.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineDebug.bindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

static void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&, const ColorRGBAf&, float, unsigned char)
{
}

static void Debug_CUSTOM_Break() {}
static void Debug_CUSTOM_DebugBreak() {}

static void Debug_CUSTOM_Internal_Log(int level, ICallString message, ScriptingObjectPtr context)
{
    int mode = level == 0 ? (kScriptingLog | kMayIgnoreLineNumber)
                          : (level == 1 ? (kScriptingWarning | kMayIgnoreLineNumber) : (kScriptingError | kMayIgnoreLineNumber));
    std::string text = message.AsUTF8();
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, mode, GetInstanceIDFromScriptingWrapper(context));
}

static void Debug_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogException(exception, GetInstanceIDFromScriptingWrapper(context));
}

static void Debug_CUSTOM_ClearDeveloperConsole() {}

static bool Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    return false;
}

static void Debug_Set_Custom_PropDeveloperConsoleVisible(unsigned char) {}

static bool Debug_Get_Custom_PropIsDebugBuild()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

// The player keeps no console file of its own to open.
static void Debug_CUSTOM_OpenConsoleFile() {}

NERIN_BINDING_FILE(NerinEngineDebug)
