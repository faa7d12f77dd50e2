// BaseClass binding file: its table, and the members of the small families that share it, each family in
// a file named after the table: layer names, the profiler this player does not have and a development
// hook (here); audio settings, clips, the listener, the microphone and audio sources
// (BaseClassAudioBindings.cpp); reverb zones and audio filters (BaseClassAudioFilterBindings.cpp); the
// player preferences and facts about the machine and the graphics device (BaseClassSystemBindings.cpp);
// and the release of collected coroutine handles, script-defined assets and loading from the resources
// table (BaseClassResourcesBindings.cpp).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/ExportGenerated/BaseClass.bindings.h"
#include "Runtime/ExportGenerated/BaseClassAudioBindings.h"
#include "Runtime/ExportGenerated/BaseClassAudioFilterBindings.h"
#include "Runtime/ExportGenerated/BaseClassResourcesBindings.h"
#include "Runtime/ExportGenerated/BaseClassSystemBindings.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void ProfilerNotSupported()
{
    ErrorString("Profiler is not supported in this build");
}
} // namespace

// LayerMask

static ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    return CreateScriptingString(LayerToString(uint32_t(layer)).c_str());
}

static int LayerMask_CUSTOM_NameToLayer(ICallString name)
{
    return int(StringToLayer(name.AsUTF8()));
}

// Profiler: not in this player, except the memory manager's totals.

static bool Profiler_Get_Custom_PropSupported()
{
    return false;
}

static ScriptingStringPtr Profiler_Get_Custom_PropLogFile()
{
    return nullptr;
}

static void Profiler_Set_Custom_PropLogFile(ICallString)
{
    ProfilerNotSupported();
}

static bool Profiler_Get_Custom_PropEnableBinaryLog()
{
    return false;
}

static void Profiler_Set_Custom_PropEnableBinaryLog(unsigned char)
{
    ProfilerNotSupported();
}

static bool Profiler_Get_Custom_PropEnabled()
{
    return false;
}

static void Profiler_Set_Custom_PropEnabled(unsigned char)
{
    ProfilerNotSupported();
}

static void Profiler_CUSTOM_AddFramesFromFile(ICallString)
{
}

static void Profiler_CUSTOM_BeginSample(ICallString, ScriptingObjectPtr)
{
}

static void Profiler_CUSTOM_BeginSampleOnly(ICallString)
{
}

static void Profiler_CUSTOM_EndSample()
{
}

static unsigned Profiler_Get_Custom_PropUsedHeapSize()
{
    return 0;
}

static int Profiler_CUSTOM_GetRuntimeMemorySize(ScriptingObjectPtr)
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetMonoHeapSize()
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetMonoUsedSize()
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    return unsigned(GetMemoryManager().GetTotalAllocatedMemory());
}

static unsigned Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    return unsigned(GetMemoryManager().GetTotalUnusedReservedMemory());
}

static unsigned Profiler_CUSTOM_GetTotalReservedMemory()
{
    return unsigned(GetMemoryManager().GetTotalReservedMemory());
}

// Reproduction

static void Reproduction_CUSTOM_CaptureScreenshot()
{
    RaiseMonoException("This method only works with internal development builds.");
}

NERIN_BINDING_FILE(BaseClass)
