#include "Runtime/Player/SaveAndLoadHelper.h"

#include <map>
#include <set>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
    LevelLoading s_LoadLevel;

    const int kDontSaveFlag = 4;
    const char* const kMainDataName = "mainData";

    bool HasDontSaveFlag(const Object& object)
    {
        return (object.GetHideFlags() & kDontSaveFlag) != 0;
    }

    void RunDelayedCallsAfterLevelLoad()
    {
        if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) != nullptr)
            GetDelayedCallManager().Update(DelayedCallManager::kAfterLoadingCompleted);
    }

    void AwakePhysicsManager()
    {
        if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
            physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void ApplyQualitySettings()
    {
        if (QualitySettings* quality = GetQualitySettingsPtr())
            quality->ApplySettings(-1, false);
    }

    void UnloadStreamUnlessMemoryOrCached(const std::string& path)
    {
        PersistentManager* pm = GetPersistentManagerPtr();
        if (pm != nullptr && !pm->HasMemoryOrCachedSerializedFile(path))
            pm->UnloadStream(path);
    }

    void IntegrateRemaining(AwakeFromLoadQueue& queue)
    {
        if (PersistentManager* pm = GetPersistentManagerPtr())
            pm->IntegrateAllThreadedObjectsStep2(queue);
        else
            queue.PersistentManagerAwakeFromLoad(kDidLoadThreadedAwakeFromLoad);
    }

    Object* ProduceDefaultManager(int classID)
    {
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
        if (manager == nullptr)
            return nullptr;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(Object::ClassIDToString(classID).c_str());
        return manager;
    }
}


LevelLoading& GetLevelLoading()
{
    return s_LoadLevel;
}

void LevelLoading::ResetLoadLevel(int levelIndex)
{
    std::vector<PPtr<Object>>().swap(m_DontDestroyOnLoad);
    m_LoadedLevelIndex = levelIndex;
    m_LoadedLevelIsFromBundle = false;
    m_LoadedLevelName.clear();
    m_PendingLevelName.clear();
}

void LevelLoading::LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    std::set<int> survivors;
    for (size_t i = 0; i < m_DontDestroyOnLoad.size();)
    {
        int id = m_DontDestroyOnLoad[i].GetInstanceID();
        Object* object = id != 0 ? Object::IDToPointerNoThreadCheck(id) : nullptr;
        if (object == nullptr && id != 0)
            object = ReadObjectFromPersistentManager(id);
        if (object == nullptr)
        {
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        CollectPPtrs(*object, survivors);
        ++i;
    }

    std::vector<int> marked;
    for (int id : survivors)
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object != nullptr && !HasDontSaveFlag(*object))
        {
            object->SetHideFlags(object->GetHideFlags() | kDontSaveFlag);
            marked.push_back(id);
        }
    }

    SendEngineEvent(EngineEvent::PauseVideoTextures);
    UnloadGameScene();

    for (int id : marked)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            object->SetHideFlags(object->GetHideFlags() & ~kDontSaveFlag);

    m_LoadedLevelIndex = levelIndex;
    m_LoadedLevelIsFromBundle = false;
    if (levelIndex < 0)
    {
        m_LoadedLevelIsFromBundle = true;
        m_LoadedLevelName = m_PendingLevelName;
        m_PendingLevelName.clear();
    }

    CompletePreloadManagerLoadLevel(levelPath, queue);

    MessageData data;
    data.SetInt(levelIndex);
    SendMessageToEveryone(kLevelWasLoaded, data);

    SendEngineEvent(EngineEvent::ReseedRandomGenerators);
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    s_LoadLevel.LoadLevel(levelIndex, levelPath, queue);
}

bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName)
{
    PersistentManager* pm = GetPersistentManagerPtr();
    return pm != nullptr && pm->HasMemoryOrCachedSerializedFile("BuildPlayer-" + levelName);
}

bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* levelPath, std::string* assetPath,
                          int* resolvedIndex)
{
    levelPath->clear();
    assetPath->clear();
    *resolvedIndex = -1;
    BuildSettings* build = GetBuildSettingsPtr();
    if (levelIndex == -1)
    {
        if (GetHasLateBoundLevelFromAssetBundle(levelName))
        {
            *levelPath = "BuildPlayer-" + levelName;
            *assetPath = "BuildPlayer-" + levelName + ".sharedAssets";
            s_LoadLevel.m_PendingLevelName = levelName;
            return true;
        }
        levelIndex = build ? build->GetLevelIndex(levelName) : -1;
    }
    std::string path = build ? build->GetLevelPathName(levelIndex) : std::string();
    if (!path.empty() && IsFileCreated(path))
    {
        *levelPath = path;
        *resolvedIndex = levelIndex;
        *assetPath = Format("sharedassets%d.assets", levelIndex);
        return true;
    }
    ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                       "To add a level to the build settings use the menu File->Build Settings...",
                       levelName.c_str(), levelIndex));
    return false;
}

int PlayerGetLoadedLevel()
{
    return s_LoadLevel.m_LoadedLevelIndex;
}

std::string PlayerGetLoadedLevelName()
{
    if (s_LoadLevel.m_LoadedLevelIndex >= 0)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build ? build->GetLevelName(s_LoadLevel.m_LoadedLevelIndex) : std::string();
    }
    if (s_LoadLevel.m_LoadedLevelIsFromBundle)
        return s_LoadLevel.m_LoadedLevelName;
    return std::string();
}

int PlayerGetLevelCount()
{
    BuildSettings* build = GetBuildSettingsPtr();
    return build ? build->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return preload != nullptr && preload->IsLoadingOrQueued();
}

void DontDestroyOnLoad(Object* object)
{
    s_LoadLevel.m_DontDestroyOnLoad.push_back(PPtr<Object>(object));
}

bool LevelLoadingLoop(Semaphore& loadingThreadSignal, double timeScale)
{
    return loadingThreadSignal.WaitForSignal(0.02 * timeScale);
}

bool PlayerLoadFirstLevel()
{
    s_LoadLevel.ResetLoadLevel(0);
    {
        AwakeFromLoadQueue emptyQueue(kMemFile);
        LoadManagers(emptyQueue);
    }
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(kMainDataName, "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData,
                                         true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const bool loaded = !operation->WasAbandoned();
    operation->Release();
    if (TimeManager* time = GetTimeManagerPtr())
    {
        // A capture frame rate set by a script's Awake holds from the first frame, so that a recording
        // started there runs on the capture clock throughout.
        const int captureFramerate = time->GetCaptureFramerate();
        time->ResetTime();
        time->SetCaptureFramerate(captureFramerate);
    }
    return loaded;
}

void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    SendEngineEvent(EngineEvent::ResetInput);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
            DestroyObjectHighLevel(manager, false);
    }
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    UnloadStreamUnlessMemoryOrCached(kMainDataName);
    IntegrateRemaining(queue);
    AwakePhysicsManager();
    RunDelayedCallsAfterLevelLoad();
    ApplyQualitySettings();
}

void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    SendEngineEvent(EngineEvent::ResetInput);
    queue.RegisterObjectInstanceIDs();
    LoadManagers(queue);
    UnloadStreamUnlessMemoryOrCached(levelPath);
    IntegrateRemaining(queue);
    CleanupAfterLoad();
}

void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    UnloadStreamUnlessMemoryOrCached(levelPath);
    IntegrateRemaining(queue);
    MergeLightmapData(queue);
}

void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    PostLoadLevelAdditive(levelPath, queue);
}

void VerifyNothingIsPersistentInLoadedScene(const std::string& levelPath)
{
}

void LoadManagers(AwakeFromLoadQueue& queue)
{
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kManagersQueue, kDidLoadThreadedAwakeFromLoad);
    queue.ClearQueue(AwakeFromLoadQueue::kManagersQueue);

    std::vector<Object*> found;
    Object::FindObjectsOfType(ClassID(GameManager), &found, true);
    std::map<int, std::vector<Object*>> byClass;
    for (Object* manager : found)
        byClass[manager->GetClassID()].push_back(manager);

    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        SetManagerPtrInContext(slot, nullptr);
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        std::map<int, std::vector<Object*>>::iterator it = byClass.find(classID);
        if (it != byClass.end() && !it->second.empty())
        {
            if (it->second.size() > 1)
                ErrorString("Multiple managers are loaded of type: " + Object::ClassIDToString(classID));
            SetManagerPtrInContext(slot, it->second.front());
        }
        else
        {
            SetManagerPtrInContext(slot, ProduceDefaultManager(classID));
        }
    }
}

void CleanupAfterLoad()
{
    SendEngineEvent(EngineEvent::GarbageCollectSharedAssets, true);
    SendEngineEvent(EngineEvent::FlushTextMeshes);
    SendEngineEvent(EngineEvent::ReleaseAllRenderTextures);
    if (GfxDevice* device = GetGfxDeviceIfMade())
        device->InvalidateState();
    if (IScriptingRuntime* scripting = GetIScriptingRuntime())
        scripting->CollectGarbage();
    SendEngineEvent(EngineEvent::UpdateParticlesAndRenderers);
    AwakePhysicsManager();
    RunDelayedCallsAfterLevelLoad();
    ApplyQualitySettings();
}

void CollectSceneGameObjects(std::vector<int>& instanceIDs)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects, true);
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !HasDontSaveFlag(*object))
            instanceIDs.push_back(object->GetInstanceID());
}

void CollectLevelGameManagers(std::vector<int>& instanceIDs)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyWorld(bool)
{
    std::vector<int> sceneObjects;
    CollectSceneGameObjects(sceneObjects);
    for (int id : sceneObjects)
    {
        Object* object = Object::IDToPointerNoThreadCheck(id);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(GameObject)))
            continue;
        Transform* transform = static_cast<Nerin::GameObject*>(object)->QueryComponent<Transform>();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(object, false);
    }
    for (int id : sceneObjects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(object, false);

    std::vector<int> levelManagers;
    CollectLevelGameManagers(levelManagers);
    for (int id : levelManagers)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(object, false);

    if (GameManager* physics = static_cast<GameManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager)))
        physics->PhysicsRecreateScene();
}

void UnloadGameScene()
{
    uint64_t start = GetTimestamp();
    DestroyWorld(false);
    double elapsedMs = double(GetProfileTime(SubtractAbsoluteTimeClamp(GetTimestamp(), start))) / 1.0e6;
    printf_console("UnloadTime: %f ms\n", elapsedMs);
}

void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    const AwakeFromLoadQueue::ItemArray& managers = queue.GetItems(AwakeFromLoadQueue::kManagersQueue);
    Object* loaded = nullptr;
    for (const AwakeFromLoadQueue::Item& item : managers)
    {
        Object* object = Object::IDToPointerNoThreadCheck(item.instanceID);
        if (object != nullptr && object->GetClassID() == ClassID(LightmapSettings))
        {
            loaded = object;
            break;
        }
    }
    if (loaded == nullptr)
        return;
    EngineEventArgs args;
    args.object = loaded;
    args.queue = &queue;
    SendEngineEvent(EngineEvent::MergeLightmaps, args);
    DestroyObjectHighLevel(loaded, false);
}

void DestroyAllAtPath(const std::string& path)
{
    PersistentManager* pm = GetPersistentManagerPtr();
    if (pm == nullptr)
        return;
    std::set<int> ids;
    pm->GetLoadedInstanceIDsAtPath(path, &ids);
    LockObjectCreation();
    for (int id : ids)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            delete_object_internal(object);
    UnlockObjectCreation();
    pm->RemoveObjectsFromPath(path);
}

void UnloadAssetBundleFiles(Object& bundle, const std::vector<std::string>* paths, bool unloadAllLoadedObjects)
{
    // The bundle object may itself be loaded from one of the files, and go with its objects below.
    const int bundleID = bundle.GetInstanceID();
    PreloadManager& preload = GetPreloadManager();
    preload.LockPreloading();
    if (paths == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        DestroyWithoutLoadingButDontDestroyFromFile(bundleID);
        preload.UnlockPreloading();
        return;
    }
    // The list may belong to the bundle itself, which is destroyed below: work on a copy.
    const std::vector<std::string> files(*paths);
    PersistentManager* pm = GetPersistentManagerPtr();
    for (const std::string& path : files)
    {
        if (unloadAllLoadedObjects)
            DestroyAllAtPath(path);
        else if (pm != nullptr)
            pm->RemoveObjectsFromPath(path);
    }
    DestroyWithoutLoadingButDontDestroyFromFile(bundleID);
    if (pm != nullptr)
        for (const std::string& path : files)
            pm->UnloadStream(path);
    preload.UnlockPreloading();
}

void PostprocessScene()
{
}

void PostprocessSceneGenerateGUITextureAtlas()
{
}
