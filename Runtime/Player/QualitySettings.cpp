#include "Runtime/Player/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Interfaces/ILODGroupManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScreenResolutionRequests.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
const char* const kQualityPreferenceKey = "NerinGraphicsQuality";

int GetPreferenceInt(const char* key, int defaultValue)
{
    IPlayerPrefs* prefs = GetIPlayerPrefs();
    return prefs ? prefs->GetInt(key, defaultValue) : defaultValue;
}

void SetPreferenceInt(const char* key, int value)
{
    if (IPlayerPrefs* prefs = GetIPlayerPrefs())
        prefs->SetInt(key, value);
}

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

// 1, 2 or 4: at most 0 becomes 1, above 4 becomes 4, 3 becomes 2.
int ClampOneTwoFour(int value)
{
    value = Clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

int ClampAntiAliasing(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples <= 3)
        return 2;
    if (samples <= 7)
        return 4;
    return 8;
}

void CheckLevel(QualitySettings::QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = Clamp(level.shadows, 0, 2);
    level.shadowResolution = Clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = Clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampOneTwoFour(level.shadowCascades);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    // Also replaces a NaN distance.
    if (!(level.shadowDistance >= 0.0F))
        level.shadowDistance = 0.0F;
    level.blendWeights = ClampOneTwoFour(level.blendWeights);
    level.textureQuality = Clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 3);
    level.vSyncCount = Clamp(level.vSyncCount, 0, 2);
    if (!(level.lodBias > 0.0F))
        level.lodBias = 0.0F;
    level.maximumLODLevel = Clamp(level.maximumLODLevel, 0, 7);
}
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_StrippedMaximumLODLevel(0)
    , m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() {}

std::vector<QualitySettings::QualitySetting> QualitySettings::GetDefaultQualitySettings()
{
    std::vector<QualitySetting> levels(kNumQualityLevels);
    static const char* const kNames[kNumQualityLevels] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    for (int i = 0; i < kNumQualityLevels; ++i)
        levels[i].name = kNames[i];

    QualitySetting& fast = levels[kFast];
    fast.shadowDistance = 20.0F;
    fast.blendWeights = 2;
    fast.textureQuality = 0;
    fast.lodBias = 0.4F;
    fast.particleRaycastBudget = 16;

    QualitySetting& simple = levels[kSimple];
    simple.pixelLightCount = 1;
    simple.shadows = 1;
    simple.shadowDistance = 20.0F;
    simple.blendWeights = 2;
    simple.textureQuality = 0;
    simple.anisotropicTextures = 1;
    simple.lodBias = 0.7F;
    simple.particleRaycastBudget = 64;

    QualitySetting& good = levels[kGood];
    good.pixelLightCount = 2;
    good.shadows = 2;
    good.shadowResolution = 1;
    good.shadowCascades = 2;
    good.shadowDistance = 40.0F;
    good.blendWeights = 2;
    good.textureQuality = 0;
    good.anisotropicTextures = 1;
    good.vSyncCount = 1;
    good.softVegetation = true;
    good.lodBias = 1.0F;
    good.particleRaycastBudget = 256;

    QualitySetting& beautiful = levels[kBeautiful];
    beautiful.pixelLightCount = 3;
    beautiful.shadows = 2;
    beautiful.shadowResolution = 2;
    beautiful.shadowCascades = 2;
    beautiful.shadowDistance = 70.0F;
    beautiful.blendWeights = 4;
    beautiful.textureQuality = 0;
    beautiful.anisotropicTextures = 2;
    beautiful.antiAliasing = 2;
    beautiful.vSyncCount = 1;
    beautiful.softParticles = true;
    beautiful.softVegetation = true;
    beautiful.lodBias = 1.5F;
    beautiful.particleRaycastBudget = 1024;

    QualitySetting& fantastic = levels[kFantastic];
    fantastic.pixelLightCount = 4;
    fantastic.shadows = 2;
    fantastic.shadowResolution = 2;
    fantastic.shadowCascades = 4;
    fantastic.shadowDistance = 150.0F;
    fantastic.blendWeights = 4;
    fantastic.textureQuality = 0;
    fantastic.anisotropicTextures = 2;
    fantastic.antiAliasing = 2;
    fantastic.vSyncCount = 1;
    fantastic.softParticles = true;
    fantastic.softVegetation = true;
    fantastic.lodBias = 2.0F;
    fantastic.particleRaycastBudget = 4096;
    return levels;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = GetDefaultQualitySettings();
    m_CurrentQuality = kGood;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultQualitySettings()[kGood]);
    for (QualitySetting& level : m_QualitySettings)
        CheckLevel(level);
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, (int)m_QualitySettings.size() - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    if (m_QualitySettings.empty())
        CheckConsistency();
    int index = GetPreferenceInt(kQualityPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = Clamp(index, 0, (int)m_QualitySettings.size() - 1);
    ApplySettings(-1, false);
}

std::vector<std::string> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<std::string> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    index = Clamp(index, 0, (int)m_QualitySettings.size() - 1);
    int previous = m_CurrentQuality;
    m_CurrentQuality = index;
    SetPreferenceInt(kQualityPreferenceKey, index);
    ApplySettings(previous, applyExpensiveChanges);
}

bool QualitySettings::SetCurrent(const std::string& name, bool applyExpensiveChanges)
{
    for (size_t i = 0; i < m_QualitySettings.size(); ++i)
    {
        if (m_QualitySettings[i].name == name)
        {
            SetCurrentIndex((int)i, applyExpensiveChanges);
            return true;
        }
    }
    return false;
}

int QualitySettings::GetAppliedMaximumLODLevel() const
{
    int level = GetCurrent().maximumLODLevel;
    if (IsWorldPlaying())
        level = std::max(level, (int)m_StrippedMaximumLODLevel);
    return level;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisoLimit(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, Texture::GetMasterTextureLimit() != level.textureQuality);

    if (ILODGroupManager* lod = GetILODGroupManager())
    {
        lod->SetLODBias(level.lodBias);
        lod->SetMaximumLODLevel(GetAppliedMaximumLODLevel());
    }

    if (applyExpensiveChanges && previousIndex >= 0 && previousIndex < (int)m_QualitySettings.size())
    {
        const QualitySetting& previous = m_QualitySettings[previousIndex];
        if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
            ApplyExpensiveSettings();
    }
}

void QualitySettings::ApplyExpensiveSettings()
{
    IScreenResolutionRequests* screen = GetIScreenResolutionRequests();
    if (screen == nullptr)
        return;
    int width = screen->GetRequestedWidth() == -1 ? screen->GetWidth() : screen->GetRequestedWidth();
    int height = screen->GetRequestedHeight() == -1 ? screen->GetHeight() : screen->GetRequestedHeight();
    screen->RequestResolution(width, height, screen->IsFullScreen(), screen->GetCurrentRefreshRate());
}

void QualitySettings::SetPixelLightCount(int count) { Current().pixelLightCount = count; }
void QualitySettings::SetShadowProjection(int projection) { Current().shadowProjection = Clamp(projection, 0, 1); }
void QualitySettings::SetShadowCascades(int cascades) { Current().shadowCascades = ClampOneTwoFour(cascades); }
void QualitySettings::SetShadowDistance(float distance) { Current().shadowDistance = std::max(distance, 0.0F); }
void QualitySettings::SetShadowDistanceTemporarily(float distance) { Current().shadowDistance = std::max(distance, 0.0F); }
void QualitySettings::SetSoftVegetation(bool enabled) { Current().softVegetation = enabled; }
void QualitySettings::SetSoftParticles(bool enabled) { Current().softParticles = enabled; }

void QualitySettings::SetAntiAliasing(int samples)
{
    if (Current().antiAliasing == samples)
        return;
    Current().antiAliasing = samples;
    CheckConsistency();
    ApplyExpensiveSettings();
}

void QualitySettings::SetVSyncCount(int count)
{
    if (Current().vSyncCount == count)
        return;
    Current().vSyncCount = count;
    CheckConsistency();
    ApplyExpensiveSettings();
}

#define QUALITY_CHEAP_SETTER(Function, field, Type)  \
    void QualitySettings::Function(Type value)        \
    {                                                 \
        if (Current().field == value)                 \
            return;                                   \
        Current().field = value;                      \
        CheckConsistency();                           \
        ApplySettings(-1, false);                     \
    }

QUALITY_CHEAP_SETTER(SetMasterTextureLimit, textureQuality, int)
QUALITY_CHEAP_SETTER(SetBlendWeights, blendWeights, int)
QUALITY_CHEAP_SETTER(SetParticleRaycastBudget, particleRaycastBudget, int)
QUALITY_CHEAP_SETTER(SetMaximumLODLevel, maximumLODLevel, int)
QUALITY_CHEAP_SETTER(SetLODBias, lodBias, float)
#undef QUALITY_CHEAP_SETTER

float QualitySettings::GetShadowDistanceForRendering() { return GetQualitySettings().GetCurrent().shadowDistance; }

QualitySettings& GetQualitySettings() { return *static_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings)); }
QualitySettings* GetQualitySettingsPtr() { return static_cast<QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings)); }

NERIN_IMPLEMENT_CLASS(QualitySettings, &QualitySettings::InitializeClass, nullptr, &QualitySettings::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
