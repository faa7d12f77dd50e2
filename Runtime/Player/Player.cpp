#include "Runtime/Player/Player.h"

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GameCode/BatchDeleteObjects.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Math/FloatExceptions.h"
#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "Runtime/GameCode/BatchDeleteObjects.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/GameCode/GameObjectUtility.h"

#ifndef NERIN_BUILD_REVISION
#define NERIN_BUILD_REVISION "local"
#endif

namespace
{
    bool g_RuntimeInitialized = false;
    bool s_RuntimeCleanupRegistered = false;
    PlayerPause gPlayerPause = kPauseRunning;
    int gPluginVersion = 0;
    bool s_DataFolderSelected = false;
    std::string s_DataFolder;
    bool s_EngineGraphicsInitialized = false;
    // Set by PlayerInitEngineGraphics for a batch-mode game whose files need no device.
    bool s_DeferGfxDevice = false;
    // -1 not decided yet, else whether the content knows focus messages.
    int s_SupportsFocusEvents = -1;
    // Stands in for the input manager's flag while no input manager is there.
    bool s_QuitRequested = false;

    const char* const kMainData = "mainData";
    const char* const kEngineVersion = "4.2.0f4";
    const int kDontSaveHideFlag = 4;

    // The settings managers, in the order start-up loads them.
    const int kSettingsSlots[] = { ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
                                   ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings };


    void SendBoolToEveryone(const MessageIdentifier& message, bool value)
    {
        MessageData data;
        data.SetBool(value);
        SendMessageToEveryone(message, data);
    }

    Object* ObjectOfID(int instanceID)
    {
        if (instanceID == 0)
            return nullptr;
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        return object ? object : ReadObjectFromPersistentManager(instanceID);
    }

    void AddBuiltinResourceRemaps(const std::string& folder)
    {
        PersistentManager& pm = GetPersistentManager();
        pm.SetPathRemap("library/nerin default resources", AppendPathName(folder, "Resources/nerin default resources"));
        pm.SetPathRemap(ToLower(std::string("Resources/nerin_builtin_extra")), "Resources/nerin_builtin_extra");
    }

    bool IsDontSave(const Object& object)
    {
        return (object.GetHideFlags() & kDontSaveHideFlag) != 0;
    }

    std::vector<int> AllObjectIDs()
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(ClassID(Object), &ids, false);
        return ids;
    }

    // Classes whose objects never use the device or read its capabilities: the managers, game objects,
    // transforms, script behaviours and their scripts, legacy animation and the preload lists.
    bool IsClassWithoutGraphics(int classID)
    {
        switch (classID)
        {
        case ClassID(GameObject):
        case ClassID(Transform):
        case ClassID(RiduRerereviz):
        case ClassID(MonoScript):
        case ClassID(Animation):
        case ClassID(AnimationClip):
        case ClassID(PreloadData):
            return true;
        default:
            return Object::IsDerivedFromClassID(classID, ClassID(GameManager));
        }
    }

    bool IsGameFileName(const std::string& name)
    {
        const std::string assets = ".assets";
        if (name == kMainData || (name.size() > assets.size() && name.compare(name.size() - assets.size(), assets.size(), assets) == 0))
            return true;
        if (!BeginsWith(name.c_str(), "level") || name.size() == 5)
            return false;
        for (size_t i = 5; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9')
                return false;
        return true;
    }

    // Whether the game's serialized files in the data folder (the current folder) hold nothing the device
    // is needed for: every object of a class without graphics, and no reference to other files (the built-in resources
    // hold shaders, fonts, meshes and textures). Such a game in batch mode makes its device on first use.
    bool GameFilesNeedNoDevice()
    {
        std::set<std::string> paths;
        if (!GetFolderContentsAtPath(File::GetCurrentDirectory(), paths))
            return false;
        PersistentManager& pm = GetPersistentManager();
        std::vector<LocalIdentifierInFileType> ids;
        for (const std::string& path : paths)
        {
            const std::string name = GetLastPathNameComponent(path);
            if (!IsGameFileName(name) || IsDirectoryCreated(path))
                continue;
            pm.Lock();
            // A file that cannot be read (or an empty one) gives no objects.
            SerializedFile* file = pm.GetSerializedFileInternal(name);
            bool needsDevice = false;
            if (file != nullptr)
            {
                for (size_t i = 0; i < file->GetExternalRefCount() && !needsDevice; ++i)
                    needsDevice = !IsGameFileName(file->GetExternalRef(i).pathName);
                ids.clear();
                file->GetAllFileIDs(ids);
                for (size_t i = 0; i < ids.size() && !needsDevice; ++i)
                    needsDevice = !IsClassWithoutGraphics(file->GetClassID(ids[i]));
            }
            pm.Unlock();
            if (needsDevice)
                return false;
        }
        return true;
    }

    // The device of a batch-mode game that did not need it at start, made on first use with what the
    // start-up left for it: the built-in textures, the default shader, the render settings' constants and
    // the batch screen's drawable.
    bool MakeDeferredGfxDevice()
    {
        if (!InitializeGfxDevice())
            return false;
        SendEngineEvent(EngineEvent::ReinitBuiltinTextures);
        SendEngineEvent(EngineEvent::UploadTextures);
        SendEngineEvent(EngineEvent::LoadDefaultShaders);
        if (IScreenManager* screen = GetIScreenManager())
            screen->SwitchToBatchmode();
        SendEngineEvent(EngineEvent::ApplyRenderSettings);
        return true;
    }
}

void SetPlayerQuitRequested(bool requested)
{
    if (IInputManager* input = GetIInputManager())
        input->SetQuitRequested(requested);
    else
        s_QuitRequested = requested;
}

bool IsPlayerQuitRequested()
{
    IInputManager* input = GetIInputManager();
    return input ? input->IsQuitRequested() : s_QuitRequested;
}

void AddStartupClassesToRegistry()
{
    AddImplementedClass(ClassID(ResourceManager), &ResourceManager::RegisterClass, &RegisterClass_ResourceManager);
    AddImplementedClass(ClassID(PreloadData), &PreloadData::RegisterClass, &RegisterClass_PreloadData);
}

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    g_RuntimeInitialized = true;
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (!s_RuntimeCleanupRegistered)
    {
        s_RuntimeCleanupRegistered = true;
        std::atexit(&RuntimeCleanup);
    }
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    File::CleanupClass();
    GetMemoryManager().CleanupPendingMainThreadPointersAndShrink();
    MemoryManager::StaticDestroy();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

std::string SelectDataFolder()
{
    if (s_DataFolderSelected)
        return s_DataFolder;
    s_DataFolderSelected = true;
    const std::string candidates[] = { AppendPathName(GetApplicationPath(), "Contents/Data"),
                                       AppendPathName(GetApplicationFolder(), "Data") };
    for (const std::string& candidate : candidates)
    {
        if (IsFileCreated(AppendPathName(candidate, kMainData)))
        {
            s_DataFolder = candidate;
            break;
        }
    }
    return s_DataFolder;
}

std::string GetApplicationNativeLibsPath()
{
    return AppendPathName(GetApplicationPath(), "Contents/Frameworks/MonoEmbedRuntime/osx");
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder)
{
    if (!IsFileCreated(AppendPathName(dataFolder, kMainData)))
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    InitPathNamePersistentManager();
    File::SetCurrentDirectory(dataFolder);
    AddBuiltinResourceRemaps(contentsFolder);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    std::string error = PlayerLoadSettingsAndInput(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitializeEngineNoGraphics()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeBatchDelete();
    RegisterAndInitializeAllClasses();
    SetDelayedCallClock(&GetTimeManagerDelayedCallClock());
    SendEngineEvent(EngineEvent::InitRenderBufferManager);
    SendEngineEvent(EngineEvent::InitScreenManager);
    InitFloatExceptions();
    SendEngineEvent(EngineEvent::InitGUIManager);
    SendEngineEvent(EngineEvent::InputInit);
    Object::CallInitializeClass();
    return true;
}

std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    ManagerContext& context = GetManagerContext();
    for (int slot : kSettingsSlots)
    {
        int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, slot + 1);
        Object* object = ObjectOfID(instanceID);
        SetManagerPtrInContext(slot, object);
        int slotClassID = context.m_ManagerClassIDs[slot];
        if (object == nullptr || !object->IsDerivedFrom(slotClassID))
            return Format("Could not preload global game manager #%i", slot);
    }
    return std::string();
}

std::string GetEngineVersionLine()
{
    return Format("%s (%s)", kEngineVersion, NERIN_BUILD_REVISION);
}

bool PlayerDefersGfxDevice(bool batchMode)
{
    return batchMode && HasGfxDeviceFactory() && GameFilesNeedNoDevice();
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    s_DeferGfxDevice = PlayerDefersGfxDevice(batchMode);
    const bool initialized = InitializeEngineGraphics(batchMode);
    s_DeferGfxDevice = false;
    if (!initialized)
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitializeEngineGraphics(bool batchMode)
{
    if (s_EngineGraphicsInitialized)
        return true;
    printf_console("Initialize engine version: %s\n", GetEngineVersionLine().c_str());
    SendEngineEvent(EngineEvent::SetGraphicsBatchMode, batchMode);
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        SetGfxDevicePlayerSettings(true, settings->m_MTRendering);
    // A program without a device kit (a test) runs the graphics phase without a device. The player's
    // batch-mode game whose files need no device leaves it (and the graphics driver) for the first code
    // that asks for it.
    if (HasGfxDeviceFactory())
    {
        if (s_DeferGfxDevice)
            DeferGfxDevice(&MakeDeferredGfxDevice);
        else if (!InitializeGfxDevice())
            return false;
    }
    CreateJobScheduler();
    SendEngineEvent(EngineEvent::InitTintcraft);
    Object::CallPostInitializeClass();
    Nerin::InitializeMessageHandlers();
    BuiltinResourceManager::InitializeAllResources();
    if (!IsGfxDevicePending())
        SendEngineEvent(EngineEvent::LoadDefaultShaders);
    s_EngineGraphicsInitialized = true;
    return true;
}

std::string PlayerLoadGlobalManagers(const char* path)
{
    ManagerContext& context = GetManagerContext();
    PersistentManager& pm = GetPersistentManager();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        int storedClassID = pm.GetClassIDFromPathAndFileID(path, slot + 1);
        int slotClassID = context.m_ManagerClassIDs[slot];
        if (slotClassID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        if (!Object::IsDerivedFromClassID(storedClassID, ClassID(GlobalGameManager)))
        {
            Object* manager = Object::Produce(slotClassID, 0, kMemBaseObject, kObjectCreateDefault);
            if (manager != nullptr)
            {
                manager->Reset();
                manager->AwakeFromLoad(kDefaultAwakeFromLoad);
                manager->SetName(Object::ClassIDToString(slotClassID).c_str());
            }
            SetManagerPtrInContext(slot, manager);
            continue;
        }
        Object* object = ObjectOfID(pm.GetInstanceIDFromPathAndFileID(path, slot + 1));
        if (object == nullptr || !object->IsDerivedFrom(slotClassID))
            return Format("Could not load global game manager #%i\n", slot);
        SetManagerPtrInContext(slot, object->IsDerivedFrom(ClassID(GameManager)) ? object : nullptr);
    }
    std::string problems = ResetManagerContextFromLoaded();
    if (!problems.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", problems.c_str());
    pm.DoneLoadingManagers();
    return std::string();
}

bool PlayerInitEngineWebNoGraphics(const std::string& dataFolder, int hostVersion)
{
    gPluginVersion = hostVersion;
    InitPathNamePersistentManager();
    File::SetCurrentDirectory(dataFolder);
    AddBuiltinResourceRemaps(dataFolder);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    return true;
}

bool PlayerInitEngineWebGraphics()
{
    if (!InitializeEngineGraphics(false))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    return true;
}

bool PlayerInitEngineWeb(const std::string& dataFolder, int hostVersion)
{
    return PlayerInitEngineWebNoGraphics(dataFolder, hostVersion) && PlayerInitEngineWebGraphics();
}

int GetPluginVersion()
{
    return gPluginVersion;
}

void PlayerInitState()
{
    SendBoolToEveryone(kPlayerPause, gPlayerPause == kPauseSuspended);
    IScreenManager* screen = GetIScreenManager();
    SetPlayerFocus(screen == nullptr || screen->GetIsFocused());
}

PlayerPause GetPlayerPause()
{
    return gPlayerPause;
}

void SetPlayerPause(PlayerPause pause)
{
    if (pause == gPlayerPause || (gPlayerPause == kPauseSuspended && pause == kPauseAudioOnly) || GetBuildSettingsPtr() == nullptr)
        return;
    SendEngineEvent(EngineEvent::SetAudioPause, pause != kPauseRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(pause == kPauseSuspended);
    if (pause == kPauseRunning)
        SendEngineEvent(EngineEvent::ResetInputAfterPause);
    if (pause == kPauseSuspended)
    {
        if (IScreenManager* screen = GetIScreenManager())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    gPlayerPause = pause;
    if (pause == kPauseRunning || pause == kPauseSuspended)
        SendBoolToEveryone(kPlayerPause, pause == kPauseSuspended);
}

void SetPlayerFocus(bool focused)
{
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return;
    if (s_SupportsFocusEvents == -1)
        s_SupportsFocusEvents = build->m_NumericVersion > int32_t(GetNumericVersion("2.6.1f3")) ? 1 : 0;
    if (s_SupportsFocusEvents == 1)
        SendBoolToEveryone(kPlayerFocus, focused);
}

bool GetPlayerRunInBackground()
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    return settings != nullptr && settings->runInBackground;
}

void SetPlayerRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    if (settings == nullptr || settings->runInBackground == runInBackground)
        return;
    settings->runInBackground = runInBackground;
    if (runInBackground)
        SetPlayerPause(kPauseRunning);
}

bool NotifyPlayerQuit(bool forceQuit)
{
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    SetPlayerQuitRequested(true);
    MessageData none;
    SendMessageToEveryone(kPlayerQuit, none);
    if (!forceQuit && !IsPlayerQuitRequested())
        return false;
    SendEngineEvent(EngineEvent::StopVideoTextures);
    if (GameManager* network = static_cast<GameManager*>(GetManagerPtrFromContext(ManagerContext::kNetworkManager)))
        network->NetworkOnApplicationQuit();
    if (GameManager* masterServer = static_cast<GameManager*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface)))
        masterServer->NetworkOnApplicationQuit();
    if (IScreenManager* screen = GetIScreenManager())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool cleanupEverything, bool forceQuit)
{
    // A cancelled quit returns to the pause state the player had, not to running.
    PlayerPause previousPause = gPlayerPause;
    gPlayerPause = kPauseSuspended;
    if (!NotifyPlayerQuit(forceQuit))
    {
        gPlayerPause = previousPause;
        return false;
    }
    ReleasePreloadManager();
    if (IPlayerPrefs* prefs = GetIPlayerPrefs())
        prefs->Sync();
    if (cleanupEverything)
    {
        CleanupEngine();
        SendEngineEvent(EngineEvent::CleanupMono);
    }
    SendEngineEvent(EngineEvent::InputShutdown);
    CleanupPersistentManager();
    return true;
}

void CleanupEngine()
{
    // A device nobody asked for is not made to be taken down.
    DeferGfxDevice(nullptr);
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    SendEngineEvent(EngineEvent::FlushTextMeshes);
    CleanupAllObjects(false);
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();
    SendEngineEvent(EngineEvent::CleanupShaders);
    SendEngineEvent(EngineEvent::CleanupRenderBufferManager);
    SendEngineEvent(EngineEvent::CleanupGUIManager);
    DestroyJobScheduler();
    DestroyGfxDevice();
    SendEngineEvent(EngineEvent::CleanupCursors);
    SendEngineEvent(EngineEvent::ReleaseScreenManager);
    ReleaseLogHandlers();
}

void CleanupAllObjects(bool keepDontSave)
{
    auto destroyGameObjects = [](bool skipDontSave) {
        for (int id : AllObjectIDs())
        {
            Object* object = Object::IDToPointerNoThreadCheck(id);
            if (object == nullptr || !object->IsDerivedFrom(ClassID(GameObject)) || object->IsPersistent())
                continue;
            if (skipDontSave && IsDontSave(*object))
                continue;
            DestroyObjectHighLevel(object, false);
        }
    };
    destroyGameObjects(true);
    destroyGameObjects(false);

    LockObjectCreation();
    SendEngineEvent(EngineEvent::FlushTextMeshes);
    SendEngineEvent(EngineEvent::CleanupRenderBufferManager);
    SendEngineEvent(EngineEvent::DidClearAllTempRenderTextures);

    for (int id : AllObjectIDs())
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object != nullptr && !object->IsDerivedFrom(ClassID(GameManager)) && !IsDontSave(*object))
            delete_object_internal(object);
    }
    for (int id : AllObjectIDs())
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr || object->IsDerivedFrom(ClassID(GameManager)))
            continue;
        int classID = object->GetClassID();
        bool survives = keepDontSave && IsDontSave(*object) && classID != ClassID(RiduRerereviz) && classID != ClassID(MonoScript)
                        && classID != ClassID(AssetBundle);
        if (!survives)
            delete_object_internal(object);
    }

    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        if (PersistentManager* pm = GetPersistentManagerPtr())
            pm->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        delete_object_internal(manager);
        SetManagerPtrInContext(slot, nullptr);
    }

    Object* playerSettings = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    for (int id : AllObjectIDs())
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr || (keepDontSave && IsDontSave(*object)))
            continue;
        if (object == playerSettings)
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        delete_object_internal(object);
    }

    SendEngineEvent(EngineEvent::ClearAllMaterialProperties);
    SendEngineEvent(EngineEvent::FinishAllCaptureScreenshot);
    UnlockObjectCreation();
    CleanupBatchDelete();
}

void DeveloperConsole_OpenConsoleFile()
{
    std::string path = GetConsoleLogPath();
    if (!path.empty())
        OpenFileInDefaultViewer(path);
}

void ResetPlayerStateForTests()
{
    s_DataFolderSelected = false;
    s_DataFolder.clear();
    s_EngineGraphicsInitialized = false;
    s_SupportsFocusEvents = -1;
    s_QuitRequested = false;
    gPlayerPause = kPauseRunning;
    gPluginVersion = 0;
}


