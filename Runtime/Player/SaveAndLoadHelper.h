#pragma once
// Level loading: resolving level names and numbers to files, the first level at start-up, replacing the
// world by a loaded level (everything not marked to survive is destroyed), completing additive loads,
// keeping the manager context bound, and unloading the files of asset bundles. The files are read on
// the preload manager's loading thread; everything here runs on the main thread when a level preload
// operation integrates its results.
//
// Level 0 lives in "mainData", level i >= 1 in "level<i-1>"; the shared assets of level i are in
// "sharedassets<i>.assets". A level of an asset bundle is "BuildPlayer-<name>".

#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

class AwakeFromLoadQueue;
class Object;


class LevelLoading
{
public:
    // Forgets the survivor list and the names, and sets the index.
    void ResetLoadLevel(int levelIndex);
    // Completes a replacing load.
    void LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);

    int m_LoadedLevelIndex = -1;
    std::vector<PPtr<Object>> m_DontDestroyOnLoad;
    bool m_LoadedLevelIsFromBundle = false;
    std::string m_LoadedLevelName;
    std::string m_PendingLevelName;
};
LevelLoading& GetLevelLoading();

// Loads level 0 synchronously at start-up; false when it could not be loaded at all because the loading
// thread could not start (logged).
bool PlayerLoadFirstLevel();
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);
// False (with an error) when the level is not in the build; a bundle level resolves by name.
bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* levelPath, std::string* assetPath,
                          int* resolvedIndex);
bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName);
int PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
int PlayerGetLevelCount();
bool IsLoadingLevel();
// Appends the object's instance ID (0 for none); duplicates are kept.
void DontDestroyOnLoad(Object* object);
// The pause between passes of a wait for the loading thread: at most 0.02 s (times the scale), over as
// soon as the loading thread signals that it has something for the main thread. False when the whole
// time ran out.
class Semaphore;
bool LevelLoadingLoop(Semaphore& loadingThreadSignal, double timeScale = 1.0);

void CompletePreloadMainData(AwakeFromLoadQueue& queue);
void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue);
void VerifyNothingIsPersistentInLoadedScene(const std::string& levelPath);
// Binds every manager slot: one loaded manager of the exact class, or a new default one.
void LoadManagers(AwakeFromLoadQueue& queue);
void CleanupAfterLoad();

void UnloadGameScene();
void DestroyWorld(bool);
void CollectSceneGameObjects(std::vector<int>& instanceIDs);
void CollectLevelGameManagers(std::vector<int>& instanceIDs);
void MergeLightmapData(AwakeFromLoadQueue& queue);

// Deletes every loaded object of the file and makes the persistent manager forget them.
void DestroyAllAtPath(const std::string& path);
// Unloads the files a bundle came from. The path list is copied before the bundle object is destroyed.
void UnloadAssetBundleFiles(Object& bundle, const std::vector<std::string>* paths, bool unloadAllLoadedObjects);

void PostprocessScene();
void PostprocessSceneGenerateGUITextureAtlas();
