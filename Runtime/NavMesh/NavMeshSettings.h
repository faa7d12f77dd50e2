#pragma once
// NavMeshSettings (class 196): the per-level manager (context slot 21) that references the level's NavMesh
// asset. Awoken with the managers, it hands the asset's run-time mesh and terrain list to the navigation
// manager. The off-mesh operations
// reach the current mesh through it and do nothing without one. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class NavMesh;

class NavMeshSettings : public LevelGameManager
{
    NERIN_DECLARE_OBJECT(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(NavMeshSettings)
public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    // Mode 0 while the world plays does nothing; otherwise hands the mesh over.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override {}

    // Null for instance ID 0; else the registered object, or the one the persistent manager loads.
    NavMesh* GetNavMesh() const;
    void SetNavMesh(NavMesh* navMesh);

    void ActivateOffMeshLink(unsigned int ref, bool active);
    void OccupyOffMeshLink(unsigned int ref, bool occupied);
    void SetOffMeshPolyCostOverride(unsigned int ref, float cost);
    void SetOffMeshPolyInstanceID(unsigned int ref, int instanceID);

private:
    PPtr<NavMesh> m_NavMesh;
};

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}

// The current level's settings, or null.
NavMeshSettings* GetNavMeshSettingsPtr();
void RegisterClass_NavMeshSettings();
