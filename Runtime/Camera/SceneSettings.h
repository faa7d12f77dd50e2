#pragma once
// SceneSettings (class 29): the per-level manager of the baked occlusion data. Reading its fields loads
// the stored block into the occlusion kit and keeps the loaded data; the scene takes that data, the query
// flags and the two arrays that map the block's user IDs to the level's renderers (object user ID =
// index into m_PVSObjectsArray) and occlusion portals (gate i carries user ID objectCount + i and is
// portal i) when it builds its occlusion binding before the next camera render. The stored bytes are
// not kept: writing stores the memory image of the loaded data. Its class hooks create and destroy the
// scene. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"

class SceneSettings : public LevelGameManager
{
    NERIN_DECLARE_OBJECT(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(SceneSettings)
public:
    SceneSettings(MemLabelId label, ObjectCreationMode mode);
    ~SceneSettings() override;

    // Asks the scene to drop its occlusion binding and rebuild it before the next camera renders.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void InvalidatePVSOnScene();
    // Replaces everything: drops the scene's binding, frees the loaded data, stores the flags and the
    // arrays and loads the bytes (null or no bytes: no data).
    void SetPVSData(const std::vector<int>& renderers, const std::vector<int>& portals, uint32_t queryMode, const uint8_t* bytes,
                    size_t byteCount);
    // Frees the loaded data.
    void Cleanup();

    // Null when the level has no (usable) occlusion data.
    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    uint32_t GetQueryMode() const { return m_QueryMode; }
    // Instance IDs of the entries of m_PVSObjectsArray and m_PVSPortalsArray.
    const std::vector<int>& GetPVSObjectIDs() const { return m_ObjectIDs; }
    const std::vector<int>& GetPVSPortalIDs() const { return m_PortalIDs; }

    static void InitializeClass();
    static void CleanupClass();

    // The stored reference type names of the two arrays.
    struct RendererName { static const char* GetClassStringStatic() { return "Renderer"; } };
    struct PortalName { static const char* GetClassStringStatic() { return "OcclusionPortal"; } };

private:
    // Drops the scene's binding when it uses this manager's data, then frees the data.
    void FreeOcclusionData();
    // Loads the bytes into the kit; a block the kit refuses is logged against this manager.
    void LoadOcclusionData(const uint8_t* bytes, size_t byteCount);
    void WriteOcclusionImage(std::vector<uint8_t>& bytes) const;
    void CacheInstanceIDs();

    OcclusionData* m_OcclusionData;
    uint32_t m_QueryMode;
    std::vector<PPtr<RendererName>> m_PVSObjectsArray;
    std::vector<PPtr<PortalName>> m_PVSPortalsArray;
    // The entries' instance IDs as the scene reads them, refreshed whenever the arrays change.
    std::vector<int> m_ObjectIDs;
    std::vector<int> m_PortalIDs;
};

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        std::vector<uint8_t> bytes;
        // A file without the block reloads the data that is loaded now.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            WriteOcclusionImage(bytes);
        transfer.Transfer(bytes, "m_PVSData");
        transfer.Align();
        FreeOcclusionData();
        LoadOcclusionData(bytes.data(), bytes.size());
    }
    else if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        std::vector<uint8_t> bytes;
        WriteOcclusionImage(bytes);
        transfer.Transfer(bytes, "m_PVSData");
        transfer.Align();
    }
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        CacheInstanceIDs();
}

SceneSettings* GetSceneSettingsPtr();
SceneSettings& GetSceneSettings();
void RegisterClass_SceneSettings();
