// Time binding file. Without a time manager (nothing loaded yet) every value reads 0 and settings are
// dropped.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NerinEngineTime.bindings.h"
#include "Runtime/Player/TimeManager.h"

static float Time_Get_Custom_PropTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? float(manager->GetCurTime()) : 0.0F;
}

static float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? float(manager->GetTimeSinceLevelLoad()) : 0.0F;
}

static float Time_Get_Custom_PropDeltaTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetDeltaTime() : 0.0F;
}

static float Time_Get_Custom_PropFixedTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? float(manager->GetFixedTime()) : 0.0F;
}

static float Time_Get_Custom_PropFixedDeltaTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetFixedDeltaTime() : 0.0F;
}

static void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetFixedDeltaTime(value);
}

static float Time_Get_Custom_PropMaximumDeltaTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetMaximumDeltaTime() : 0.0F;
}

static void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetMaximumDeltaTime(value);
}

static float Time_Get_Custom_PropSmoothDeltaTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetSmoothDeltaTime() : 0.0F;
}

static float Time_Get_Custom_PropTimeScale()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetTimeScale() : 0.0F;
}

static void Time_Set_Custom_PropTimeScale(float value)
{
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetTimeScale(value);
}

static int Time_Get_Custom_PropFrameCount()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetFrameCount() : 0;
}

static int Time_Get_Custom_PropRenderedFrameCount()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetRenderFrameCount() : 0;
}

static float Time_Get_Custom_PropRealtimeSinceStartup()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? float(manager->GetRealtime()) : 0.0F;
}

static int Time_Get_Custom_PropCaptureFramerate()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager ? manager->GetCaptureFramerate() : 0;
}

static void Time_Set_Custom_PropCaptureFramerate(int value)
{
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetCaptureFramerate(value);
}

NERIN_BINDING_FILE(NerinEngineTime)
