#pragma once
// LightmapSettings (class 157): the per-level manager of what light baking produced: the lightmaps
// (position in the list is a renderer's lightmap index), the lightmaps mode, the colour space they were
// baked in, the switch that lets the forward loop use dual lightmaps, and the light probes in use. From
// the list it keeps a table of device texture IDs per lightmap index, rebuilt on load and on every change
// of the list. Appends stop at 254 lightmaps, since a renderer's one-byte index keeps 254 and 255 for
// itself. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class LightProbes;
class Texture2D;

struct LightmapData
{
    DECLARE_SERIALIZE(LightmapData)
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // In memory only: never stored, never set from scripts, copied along with the entry.
    PPtr<Texture2D> m_ThirdLightmap;
};

class LightmapSettings : public LevelGameManager
{
    NERIN_DECLARE_OBJECT(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(LightmapSettings)
public:
    enum LightmapsMode
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
        kRNMMode = 3,
        kLightmapsModeCount
    };
    static const char* const kLightmapsModeNames[kLightmapsModeCount];
    // The most lightmaps appends reach.
    static const int kMaxLightmaps = 254;

    struct TextureTableEntry
    {
        TextureID textures[3];
    };

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Replaces the list (every entry's three references), then rebuilds the table.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Appends within the limit (logged when cut), then rebuilds when anything was appended.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    void ClearLightmaps();
    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void Rebuild();

    // Loads the asset on demand; null for none.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    bool GetUseDualLightmapsInForward() const { return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward; }

    int GetLightmapTextureCount() const { return m_TextureCount; }
    // Index below GetLightmapTextureCount. An entry whose first ID is 0 is not lightmapped there.
    const TextureTableEntry& GetLightmapTexture(int index) const { return m_Textures[size_t(index)]; }

private:
    std::unique_ptr<TextureTableEntry[]> m_Textures;
    int m_TextureCount;
    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;
    int32_t m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

// The current level's manager, or null.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();
// The light probes of the current level, or null.
LightProbes* GetLightProbes();

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

void RegisterClass_LightmapSettings();
