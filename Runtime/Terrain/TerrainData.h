#pragma once
// TerrainData (class 156): everything one terrain is made of, its splat layers, trees, grass and detail
// layers and heightmap, read from data files or made by a script (33 x 33 samples). It keeps the set of
// game objects that use it (run-time only, by instance ID) and sends them "OnTerrainChanged" with a
// ChangedFlags value whenever a member changes; receivers may add and remove users meanwhile. A stored
// heightmap whose sizes disagree loads as the smallest empty one, with an error. Main thread only, except
// AwakeFromLoadThreaded on the loading thread before the object is visible.

#include <set>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace Nerin { class GameObject; }

class TerrainData : public NamedObject
{
    NERIN_DECLARE_OBJECT(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE(TerrainData)
public:
    enum ChangedFlags
    {
        kNoChange = 0,
        kChangedHeightmap = 1,
        kChangedTreeInstances = 2,
        kChangedHeightmapDelayedLod = 4,
        kChangedPrototypes = 8,
        kChangedDetails = 16,
        kChangedWillBeDestroyed = 256
    };

    TerrainData(MemLabelId label, ObjectCreationMode mode);
    ~TerrainData() override;

    // Mode bit 2: read on the loading thread, whose AwakeFromLoadThreaded has run.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The user set holds instance IDs (0 for null); adding twice keeps one entry.
    void AddUser(Nerin::GameObject* user);
    void RemoveUser(Nerin::GameObject* user);
    bool HasUser(Nerin::GameObject* user) const;
    const std::set<int>& GetUsers() const { return m_Users; }
    // Sends "OnTerrainChanged" with the flags to every user in ascending instance-ID order, loading users
    // not in memory; missing ones are skipped and stay. Users removed by a receiver are skipped, users it
    // adds wait for the next notification.
    void UpdateUsers(ChangedFlags flags);

    static void InitializeClass();
    static void CleanupClass();

private:
    // After reading: a heightmap whose sizes disagree is logged and replaced by the smallest empty one; a
    // size that is not positive and finite along an axis is logged and repaired.
    void CheckStoredHeightmap();

    // Member order is construction order.
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
};

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
    if (transfer.IsReading())
        CheckStoredHeightmap();
}

void RegisterClass_TerrainData();
