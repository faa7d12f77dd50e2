#pragma once
// QualitySettings: the game's named quality levels (by default six, "Fastest" to "Fantastic") and the
// index of the current one. Readers take their values from the current level on every use, so a change
// shows on the next read; the few values other subsystems cache (texture limits, level-of-detail bias and
// limit) are pushed by ApplySettings, and a change of anti-aliasing or vertical sync asks the screen for
// a new display mode. The choice of level is kept in the player preference "NerinGraphicsQuality".
// Stored values are clamped into range silently. Held in manager-context slot 12. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

class QualitySettings : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(QualitySettings)
public:
    // One level. A new record holds the "Fastest" values.
    struct QualitySetting
    {
        std::string name = "Fastest";
        int pixelLightCount = 0;
        int shadows = 0;            // 0 none, 1 hard only, 2 hard and soft
        int shadowResolution = 0;   // 0..3
        int shadowProjection = 1;   // 0..1
        int shadowCascades = 1;     // 1, 2 or 4
        float shadowDistance = 15.0F;
        int blendWeights = 1;       // 1, 2 or 4 bones per vertex
        int textureQuality = 1;     // largest mip levels left out, 0..10
        int anisotropicTextures = 0;
        int antiAliasing = 0;       // 0, 2, 4 or 8 samples
        int vSyncCount = 0;         // 0..2
        bool softParticles = false;
        bool softVegetation = false;
        float lodBias = 0.3F;
        int maximumLODLevel = 0;    // 0..7
        int particleRaycastBudget = 4;

        DECLARE_SERIALIZE_NO_PPTR(QualitySetting)
    };

    enum QualityLevel
    {
        kFastest = 0,
        kFast,
        kSimple,
        kGood,
        kBeautiful,
        kFantastic,
        kNumQualityLevels
    };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // The six built-in levels, "Good" current.
    void Reset() override;
    void CheckConsistency() override;
    // Takes the level from the preference (clamped) and applies the cheap settings.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetQualitySettingsCount() const { return (int)m_QualitySettings.size(); }
    const QualitySetting& GetQualityForIndex(int index) const { return m_QualitySettings[index]; }
    std::vector<std::string> GetQualitySettingsNames() const;

    // Clamps the index, stores it in the preference and applies the level.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // Selects the first level named exactly `name`; false, with no change, when there is none.
    bool SetCurrent(const std::string& name, bool applyExpensiveChanges);
    // Pushes the current level into the subsystems that cache it; with applyExpensiveChanges, a display
    // mode request when anti-aliasing or vertical sync differ from level `previousIndex`.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    // Asks the screen for its current display mode again.
    void ApplyExpensiveSettings();

    // Setters on the current level.
    void SetPixelLightCount(int count);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetShadowDistanceTemporarily(float distance);
    void SetSoftVegetation(bool enabled);
    void SetSoftParticles(bool enabled);
    void SetAntiAliasing(int samples);
    void SetVSyncCount(int count);
    void SetMasterTextureLimit(int limit);
    void SetBlendWeights(int weights);
    void SetParticleRaycastBudget(int budget);
    void SetMaximumLODLevel(int level);
    void SetLODBias(float bias);

    // The current level's shadow distance.
    static float GetShadowDistanceForRendering();
    // The six built-in levels in order.
    static std::vector<QualitySetting> GetDefaultQualitySettings();
    static void InitializeClass() {}
    static void CleanupClass() {}

    // The level-of-detail limit ApplySettings hands on: the level's, raised to the stripped minimum while
    // the world is playing.
    int GetAppliedMaximumLODLevel() const;

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;

private:
    QualitySetting& Current() { return m_QualitySettings[m_CurrentQuality]; }
    template<class TransferFunction> void TransferOldVersions(TransferFunction& transfer);
};

template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    const TransferMetaFlags kFlags = TransferMetaFlags(2048);
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kFlags);
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount", kFlags);
    transfer.Transfer(shadows, "shadows", kFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kFlags);
    transfer.Transfer(blendWeights, "blendWeights", kFlags);
    transfer.Transfer(textureQuality, "textureQuality", kFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kFlags);
    transfer.Transfer(softParticles, "softParticles", kFlags);
    transfer.Transfer(softVegetation, "softVegetation", TransferMetaFlags(2049));
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kFlags);
    transfer.Transfer(lodBias, "lodBias", kFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kFlags);
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        bool syncToVBL = false;
        transfer.Transfer(syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    }
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", TransferMetaFlags(2048));
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", TransferMetaFlags(2048));
    TransferOldVersions(transfer);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

template<class TransferFunction>
void QualitySettings::TransferOldVersions(TransferFunction& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(4))
    {
        int32_t standalone = 3;
        int32_t webPlayer = 3;
        int32_t mobile = 2;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
        m_CurrentQuality = standalone;
        if (m_QualitySettings.size() == kNumQualityLevels)
        {
            std::vector<QualitySetting> defaults = GetDefaultQualitySettings();
            for (int i = 0; i < kNumQualityLevels; ++i)
                m_QualitySettings[i].name = defaults[i].name;
        }
    }
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        std::vector<QualitySetting> levels = GetDefaultQualitySettings();
        for (int i = 0; i < kNumQualityLevels; ++i)
        {
            std::string fieldName = levels[i].name;
            transfer.Transfer(levels[i], fieldName.c_str());
        }
        if (transfer.IsVersionSmallerOrEqual(2))
            for (QualitySetting& level : levels)
                level.shadowProjection = 0;
        m_QualitySettings = levels;
    }
}

// The manager in context slot 12 (once loaded); the Ptr form is null before.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
void RegisterClass_QualitySettings();
