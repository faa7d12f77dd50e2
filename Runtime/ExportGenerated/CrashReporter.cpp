// CrashReport binding file: this player keeps no crash reports, so the list is empty, a report has no
// data and none can be removed.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/CrashReporter.bindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

static ScriptingArrayPtr CrashReport_CUSTOM_GetReports()
{
    return CreateScriptingArray(mono_get_string_class(), 0);
}

static void CrashReport_CUSTOM_GetReportData(ICallString, double& time, ScriptingStringPtr& text)
{
    time = 0.0;
    text = CreateScriptingString("");
}

static bool CrashReport_CUSTOM_RemoveReport(ICallString)
{
    return false;
}

NERIN_BINDING_FILE(CrashReporter)
