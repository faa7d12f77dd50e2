// Application binding file. The static members never raise.

#include <cstdlib>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/ExportGenerated/NerinEngineApplication.bindings.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/CaptureScreenshot.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int LevelCountInBuild()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

// Hands every log message to the script's log callback through Application.CallLogCallback. A message
// logged by the callback itself is not handed back to it (that would never end), and threads the runtime
// does not know are skipped.
void LogCallbackImplementation(const char* message, const char* stackTrace, LogType logType)
{
    static thread_local bool s_InCallback = false;
    MonoManager* manager = GetMonoManagerPtr();
    if (s_InCallback || manager == nullptr || manager->GetCommonClasses().callLogCallback == nullptr ||
        !IsCurrentThreadAttachedToScriptingRuntime())
        return;
    s_InCallback = true;
    ScriptingInvocation invocation(manager->GetCommonClasses().callLogCallback);
    invocation.arguments.AddString(message != nullptr ? message : "");
    invocation.arguments.AddString(stackTrace != nullptr ? stackTrace : "");
    invocation.arguments.AddInt(int(logType));
    invocation.logException = false;
    invocation.Invoke();
    s_InCallback = false;
}
}

static void Application_CUSTOM_Quit()
{
    SetPlayerQuitRequested(true);
}

static void Application_CUSTOM_CancelQuit()
{
    SetPlayerQuitRequested(false);
}

static int Application_Get_Custom_PropLoadedLevel()
{
    return PlayerGetLoadedLevel();
}

static ScriptingStringPtr Application_Get_Custom_PropLoadedLevelName()
{
    return CreateScriptingString(PlayerGetLoadedLevelName().c_str());
}

static ScriptingObjectPtr Application_CUSTOM_LoadLevelAsync(ICallString name, int index, unsigned char additive,
                                                            unsigned char mustCompleteNextFrame)
{
    std::string levelPath, assetPath;
    int resolvedIndex = index;
    if (!GetLevelAndAssetPath(name.AsUTF8(), index, &levelPath, &assetPath, &resolvedIndex))
        return nullptr;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        levelPath, assetPath, resolvedIndex,
        additive != 0 ? PreloadLevelOperation::kLoadAdditiveLevel : PreloadLevelOperation::kLoadLevel,
        mustCompleteNextFrame != 0);
    return CreateScriptingAsyncOperation(operation);
}

static bool Application_Get_Custom_PropIsLoadingLevel()
{
    return IsLoadingLevel();
}

static int Application_Get_Custom_PropLevelCount()
{
    return PlayerGetLevelCount();
}

static float Application_CUSTOM_GetStreamProgressForLevelByName(ICallString)
{
    return 1.0F;
}

static float Application_CUSTOM_GetStreamProgressForLevel(int index)
{
    return index >= 0 && index < LevelCountInBuild() ? 1.0F : 0.0F;
}

static int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

static bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ICallString name)
{
    std::string level = name.AsUTF8();
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && settings->GetLevelIndex(level) != -1)
        return true;
    return GetHasLateBoundLevelFromAssetBundle(level);
}

static bool Application_CUSTOM_CanStreamedLevelBeLoaded(int index)
{
    return index >= 0 && index < LevelCountInBuild();
}

static bool Application_Get_Custom_PropIsPlaying()
{
    return IsWorldPlaying();
}

static bool Application_Get_Custom_PropIsEditor()
{
    return false;
}

static bool Application_Get_Custom_PropIsWebPlayer()
{
    return false;
}

static int Application_Get_Custom_PropPlatform()
{
    return 1;
}

// Taken by the player loop at the end of the frame.
static void Application_CUSTOM_CaptureScreenshot(ICallString filename, int superSize)
{
    QueueScreenshot(filename.AsUTF8(), superSize);
}

static bool Application_Get_Custom_PropRunInBackground()
{
    return GetPlayerRunInBackground();
}

static void Application_Set_Custom_PropRunInBackground(unsigned char value)
{
    SetPlayerRunInBackground(value != 0);
}

static void Application_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* object = ResolveBindingObject<Object>(target))
        DontDestroyOnLoad(object);
}

static ScriptingStringPtr Application_Get_Custom_PropDataPath()
{
    return CreateScriptingString(GetAppDataPath().c_str());
}

static ScriptingStringPtr Application_Get_Custom_PropStreamingAssetsPath()
{
    return CreateScriptingString(GetStreamingAssetsPath().c_str());
}

static ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    return CreateScriptingString(GetPersistentDataPathApplicationSpecific().c_str());
}

static ScriptingStringPtr Application_Get_Custom_PropTemporaryCachePath()
{
    return CreateScriptingString(GetTemporaryCachePathApplicationSpecific().c_str());
}

static ScriptingStringPtr Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return CreateScriptingString(settings != nullptr ? settings->srcValue.c_str() : "");
}

static ScriptingStringPtr Application_Get_Custom_PropAbsoluteURL()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return CreateScriptingString(settings != nullptr ? settings->absoluteURL.c_str() : "");
}

static void Application_CUSTOM_Internal_ExternalCall(ICallString text)
{
    std::string message = "External Call: " + text.AsUTF8();
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLog);
}

static ScriptingStringPtr Application_Get_Custom_PropNerinVersion()
{
    return CreateScriptingString("4.2.0f4");
}

static int Application_CUSTOM_GetBuildNerinVersion()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? int(settings->m_NumericVersion) : 0;
}

static int Application_CUSTOM_GetNumericNerinVersion(ICallString version)
{
    std::string text = version.AsUTF8();
    return int(GetNumericVersion(text.c_str()));
}

static bool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

static ScriptingStringPtr Application_Get_Custom_PropWebSecurityHostUrl()
{
    return CreateScriptingString("");
}

// Started with an argument vector, never through a shell; an invalid URL is refused there.
static void Application_CUSTOM_OpenURL(ICallString url)
{
    OpenURL(url.AsUTF8());
}

// Kinds 0 and 2 are crash hooks: the process ends through abort so that crash reporting sees a fatal
// signal without undefined behaviour. Kind 1 reports a fatal error; other kinds do nothing.
static void Application_CUSTOM_CommitSuicide(int kind)
{
    if (kind == 0)
    {
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        std::abort();
    }
    if (kind == 1)
        DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, 0x8011);
    else if (kind == 2)
        std::abort();
}

static int Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRateFromScripting();
}

static void Application_Set_Custom_PropTargetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}

static int Application_Get_Custom_PropSystemLanguage()
{
    return systeminfo::GetSystemLanguage();
}

static void Application_CUSTOM_SetLogCallbackDefined(unsigned char defined, unsigned char threadSafe)
{
    RegisterLogCallback(defined != 0 ? &LogCallbackImplementation : nullptr, threadSafe != 0);
}

static int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    PreloadManager* manager = GetPreloadManagerPtr();
    return manager != nullptr ? int(manager->GetThreadPriority()) : int(kNormalPriority);
}

static void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    if (PreloadManager* manager = GetPreloadManagerPtr())
        manager->SetThreadPriority(ThreadPriority(priority));
}

static int Application_Get_Custom_PropInternetReachability()
{
    return GetInternetReachability();
}

static ScriptingObjectPtr Application_CUSTOM_RequestUserAuthorization(int mode)
{
    return CreateScriptingAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

static bool Application_CUSTOM_HasUserAuthorization(int mode)
{
    return GetUserAuthorizationManager().HasUserAuthorization(mode);
}

static void Application_CUSTOM_ReplyToUserAuthorizationRequest(unsigned char reply, unsigned char remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

static int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetRequestedModes();
}

NERIN_BINDING_FILE(NerinEngineApplication)
