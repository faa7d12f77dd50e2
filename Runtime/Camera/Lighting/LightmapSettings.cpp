#include "Runtime/Camera/Lighting/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(LightmapSettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
INSTANTIATE_TEMPLATE_TRANSFER(LightmapSettings)

const char* const LightmapSettings::kLightmapsModeNames[kLightmapsModeCount] = {
    "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_TextureCount(0)
    , m_LightmapsMode(kDualLightmapsMode)
    , m_BakedColorSpace(0)
    , m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebuild();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    Rebuild();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int offered = int(lightmaps.size());
    const int current = int(m_Lightmaps.size());
    int appended = offered;
    if (current + offered > kMaxLightmaps)
    {
        appended = std::max(kMaxLightmaps - current, 0);
        ErrorString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. "
                           "Objects that use lightmaps past that limit won't get proper lightmaps.",
            offered, kMaxLightmaps, appended));
    }
    if (appended <= 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + appended);
    Rebuild();
}

void LightmapSettings::ClearLightmaps()
{
    m_Lightmaps.clear();
    Rebuild();
}

void LightmapSettings::Rebuild()
{
    m_Textures.reset();
    m_TextureCount = int(m_Lightmaps.size());
    m_Textures.reset(new TextureTableEntry[m_Lightmaps.size()]());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const PPtr<Texture2D>* references[3] = {&m_Lightmaps[i].m_Lightmap, &m_Lightmaps[i].m_IndirectLightmap, &m_Lightmaps[i].m_ThirdLightmap};
        for (int k = 0; k < 3; ++k)
        {
            Texture2D* texture = references[k]->GetInstanceID() != 0 ? dynamic_pptr_cast<Texture2D*>(*references[k]) : nullptr;
            m_Textures[i].textures[k] = texture != nullptr ? texture->GetTextureID() : TextureID();
        }
    }
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.GetInstanceID() != 0 ? dynamic_pptr_cast<LightProbes*>(m_LightProbes) : nullptr;
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = PPtr<LightProbes>(probes != nullptr ? probes->GetInstanceID() : 0);
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    return *GetLightmapSettingsPtr();
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}
