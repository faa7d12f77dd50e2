#pragma once
// PreloadLevelOperation: loads a scene with its shared assets through the preload manager. On the
// loading thread it reads the shared assets' preload list, the shared-assets file and the scene's
// objects (global managers never; level managers only for replacing loads, plus the lightmap settings of
// additive loads) into its awake queue; on the main thread, once activation is allowed, it hands the
// queue to level loading by mode. Progress rises to 0.9 while reading and becomes 1.0 at activation.
//
// UnloadUnusedAssetsOperation runs the unused-asset collection at the hand-over, in turn with loads.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Player/PreloadManager.h"

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadLevel = 0,
        kLoadAdditiveLevel = 1,
        kLoadMainData = 2,
        kLoadAssetBundle = 3,
        kOpenSceneEditor = 4,
        kLoadEditorAdditiveLevel = 5
    };

    // Queues the operation (the manager retains it) and returns it with the creator's reference.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex,
                                            LoadingMode mode, bool mustCompleteNextFrame);
    // Already done, progress 1; not queued.
    static PreloadLevelOperation* CreateDummy();
    // Queues the reading of these objects by instance ID (mode 3, an asset bundle's preload run: nothing
    // is handed to level loading) and returns the operation with the creator's reference; a dummy for
    // none.
    static PreloadLevelOperation* LoadObjects(std::vector<int> instanceIDs);

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }
    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    // Frees the preload list and empties the awake queue.
    void CleanupMemory();

    const std::vector<int>& GetPreloadList() const { return m_PreloadList; }
    const std::vector<int32_t>& GetSelectedLocalIDs() const { return m_SelectedLocalIDs; }
    int GetLevelIndex() const { return m_LevelIndex; }
    const std::string& GetLevelPath() const { return m_LevelPath; }
    LoadingMode GetLoadingMode() const { return m_LoadingMode; }

    // Whether a scene object of this class is read by a load of this mode.
    static bool ShouldReadSceneObject(int classID, LoadingMode mode);

protected:
    PreloadLevelOperation();
    ~PreloadLevelOperation() override;

private:
    std::atomic<bool> m_AllowSceneActivation;
    std::vector<int> m_PreloadList;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    LoadingMode m_LoadingMode;
    bool m_MustCompleteNextFrame;
    AwakeFromLoadQueue m_AwakeQueue;
    std::vector<int32_t> m_SelectedLocalIDs;
    // The level's file could not be opened (a damaged header): nothing is loaded and the world stays.
    bool m_LevelFileUnreadable = false;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queues the operation and returns it with the creator's reference.
    static UnloadUnusedAssetsOperation* UnloadUnusedAssets();

    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }

protected:
    UnloadUnusedAssetsOperation() = default;
    ~UnloadUnusedAssetsOperation() override = default;
};
