#include "Runtime/Player/PreloadLevelOperation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IProceduralLevelLoading.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const float kMaxReadProgress = 0.9f;
    const int kPreloadDataLocalID = 1;
}

PreloadLevelOperation::PreloadLevelOperation()
    : m_AllowSceneActivation(true), m_LevelIndex(-1), m_LoadingMode(kLoadLevel), m_MustCompleteNextFrame(false),
      m_AwakeQueue(kMemFile)
{
}

PreloadLevelOperation::~PreloadLevelOperation() = default;

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                                        int levelIndex, LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadObjects(std::vector<int> instanceIDs)
{
    if (instanceIDs.empty())
        return CreateDummy();
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LoadingMode = kLoadAssetBundle;
    operation->m_PreloadList = std::move(instanceIDs);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::CreateDummy()
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->MarkDone(1.0f);
    return operation;
}

bool PreloadLevelOperation::ShouldReadSceneObject(int classID, LoadingMode mode)
{
    if (Object::IsDerivedFromClassID(classID, ClassID(GlobalGameManager)))
        return false;
    if (Object::IsDerivedFromClassID(classID, ClassID(LevelGameManager)))
    {
        bool additive = mode == kLoadAdditiveLevel || mode == kLoadEditorAdditiveLevel;
        return !additive || classID == ClassID(LightmapSettings);
    }
    return true;
}

void PreloadLevelOperation::Perform()
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
    {
        MarkDone(1.0f);
        return;
    }
    PersistentManager& pm = *persistentManager;
    if (!m_LevelPath.empty())
    {
        // A level whose file cannot be opened (the persistent manager says why) loads nothing: the
        // current world must not be replaced by an empty one.
        pm.Lock();
        m_LevelFileUnreadable = pm.GetSerializedFileInternal(m_LevelPath) == nullptr;
        pm.Unlock();
        if (m_LevelFileUnreadable)
        {
            SetProgress(kMaxReadProgress);
            return;
        }
    }
    IProceduralLevelLoading* procedural = GetIProceduralLevelLoading();
    if (procedural != nullptr)
        procedural->IncrementLevelLoadCount();

    if (!m_SharedAssetsPath.empty())
    {
        int preloadDataID = pm.GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, kPreloadDataLocalID);
        Object* object = Object::IDToPointerThreadSafe(preloadDataID);
        if (object == nullptr)
            object = pm.ReadObjectThreaded(preloadDataID);
        if (object != nullptr && object->IsDerivedFrom(ClassID(PreloadData)))
        {
            const PreloadData& preloadData = static_cast<const PreloadData&>(*object);
            m_PreloadList.clear();
            m_PreloadList.reserve(preloadData.m_Assets.size());
            for (const PPtr<Object>& asset : preloadData.m_Assets)
                m_PreloadList.push_back(asset.GetInstanceID());
        }
    }

    m_SelectedLocalIDs.clear();
    if (!m_LevelPath.empty())
    {
        pm.Lock();
        if (SerializedFile* file = pm.GetSerializedFileInternal(m_LevelPath))
        {
            std::vector<LocalIdentifierInFileType> fileIDs;
            file->GetAllFileIDs(fileIDs);
            for (LocalIdentifierInFileType localID : fileIDs)
                if (ShouldReadSceneObject(file->GetClassID(localID), m_LoadingMode))
                    m_SelectedLocalIDs.push_back(localID);
        }
        pm.Unlock();
    }

    LoadProgress progress;
    progress.progress = GetProgressPointer();
    progress.maximum = kMaxReadProgress;
    progress.totalItems = float(m_PreloadList.size() + m_SelectedLocalIDs.size());
    pm.LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), &progress);

    if (m_LevelPath.empty())
    {
        pm.AllowIntegrationWithTimeoutAndWait();
        MarkDone(1.0f);
        return;
    }

    if (!m_SharedAssetsPath.empty())
        pm.LoadFileCompletelyThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, nullptr);
    pm.AllowIntegrationWithTimeoutAndWait();

    pm.Lock();
    if (!m_SelectedLocalIDs.empty())
    {
        std::vector<int> instanceIDs(m_SelectedLocalIDs.size(), 0);
        pm.LoadFileCompletelyThreaded(m_LevelPath, m_SelectedLocalIDs.data(), instanceIDs.data(), int(m_SelectedLocalIDs.size()),
                                      true, &progress);
    }
    pm.PrepareAllThreadedObjectsStep1(m_AwakeQueue);
    pm.Unlock();

    // The level's procedural materials are linked, generated and uploaded before it shows.
    if (procedural != nullptr)
        procedural->WaitFinished(&progress);

    SetProgress(kMaxReadProgress);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    if (m_LevelPath.empty())
    {
        if (PersistentManager* pm = GetPersistentManagerPtr())
            pm->IntegrateAllThreadedObjects();
    }
    else if (m_LevelFileUnreadable)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        const std::string name = build != nullptr && m_LevelIndex >= 0 ? build->GetLevelName(m_LevelIndex) : m_LevelPath;
        ErrorString(Format("Level '%s' (%d) couldn't be loaded because its file '%s' cannot be read; the loaded level stays.", name.c_str(),
                           m_LevelIndex, m_LevelPath.c_str()));
    }
    else
    {
        switch (m_LoadingMode)
        {
            case kLoadLevel: PlayerLoadLevelFromThread(m_LevelIndex, m_LevelPath, m_AwakeQueue); break;
            case kLoadAdditiveLevel: PostLoadLevelAdditive(m_LevelPath, m_AwakeQueue); break;
            case kLoadMainData: CompletePreloadMainData(m_AwakeQueue); break;
            case kLoadEditorAdditiveLevel: PostEditorLoadLevelAdditive(m_LevelPath, m_AwakeQueue); break;
            default: break;
        }
        VerifyNothingIsPersistentInLoadedScene(m_LevelPath);
    }
    CleanupMemory();
    MarkDone(1.0f);
}

void PreloadLevelOperation::CleanupMemory()
{
    std::vector<int>().swap(m_PreloadList);
    m_AwakeQueue.Clear();
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    SendEngineEvent(EngineEvent::GarbageCollectSharedAssets, true);
    MarkDone(1.0f);
}
