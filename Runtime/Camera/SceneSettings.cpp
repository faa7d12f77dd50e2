#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)
INSTANTIATE_TEMPLATE_TRANSFER(SceneSettings)

namespace
{
    // What the scene binds: the current level's loaded data with its flags and arrays.
    bool SceneSettingsPVSSource(Nerin::ScenePVSData& out)
    {
        const SceneSettings* settings = GetSceneSettingsPtr();
        if (settings == nullptr || settings->GetOcclusionData() == nullptr)
            return false;
        out.data = settings->GetOcclusionData();
        out.queryMode = settings->GetQueryMode();
        out.objectInstanceIDs = settings->GetPVSObjectIDs().data();
        out.objectCount = settings->GetPVSObjectIDs().size();
        out.portalInstanceIDs = settings->GetPVSPortalIDs().data();
        out.portalCount = settings->GetPVSPortalIDs().size();
        return true;
    }
}

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_OcclusionData(nullptr), m_QueryMode(1)
{
}

SceneSettings::~SceneSettings()
{
    FreeOcclusionData();
}

void SceneSettings::InitializeClass()
{
    Nerin::Scene::InitializeClass();
    Nerin::SetScenePVSSource(&SceneSettingsPVSSource);
}

void SceneSettings::CleanupClass()
{
    Nerin::SetScenePVSSource(nullptr);
    Nerin::Scene::CleanupClass();
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    InvalidatePVSOnScene();
}

void SceneSettings::InvalidatePVSOnScene()
{
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->CleanupPVSAndRequestRebuild();
}

void SceneSettings::SetPVSData(const std::vector<int>& renderers, const std::vector<int>& portals, uint32_t queryMode,
                               const uint8_t* bytes, size_t byteCount)
{
    InvalidatePVSOnScene();
    Cleanup();
    m_QueryMode = queryMode;
    m_PVSObjectsArray.clear();
    for (int id : renderers)
        m_PVSObjectsArray.push_back(PPtr<RendererName>(id));
    m_PVSPortalsArray.clear();
    for (int id : portals)
        m_PVSPortalsArray.push_back(PPtr<PortalName>(id));
    CacheInstanceIDs();
    LoadOcclusionData(bytes, byteCount);
}

void SceneSettings::Cleanup()
{
    GetOcclusionKit().FreeData(m_OcclusionData);
    m_OcclusionData = nullptr;
}

void SceneSettings::FreeOcclusionData()
{
    if (m_OcclusionData == nullptr)
        return;
    // The scene must not keep a binding to data that goes away.
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        if (scene->GetOcclusionData() == m_OcclusionData)
            scene->CleanupPVSAndRequestRebuild();
    Cleanup();
}

void SceneSettings::LoadOcclusionData(const uint8_t* bytes, size_t byteCount)
{
    m_OcclusionData = nullptr;
    if (bytes == nullptr || byteCount == 0)
        return;
    std::string whyRefused;
    m_OcclusionData = GetOcclusionKit().LoadFromBuffer(bytes, byteCount, whyRefused);
    // A damaged block is the level's own fault: say so once, and cull by the frustum alone.
    if (m_OcclusionData == nullptr)
        ErrorStringObject("The level's occlusion data (" + std::to_string(byteCount) + " bytes) is refused: " +
                              (whyRefused.empty() ? std::string("the occlusion kit cannot read it") : whyRefused) +
                              ". The level is culled by the cameras' frustums alone.",
                          this);
}

void SceneSettings::WriteOcclusionImage(std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (m_OcclusionData == nullptr)
        return;
    const uint8_t* image = static_cast<const uint8_t*>(m_OcclusionData->GetImage());
    if (image != nullptr)
        bytes.assign(image, image + m_OcclusionData->GetSize());
}

void SceneSettings::CacheInstanceIDs()
{
    m_ObjectIDs.resize(m_PVSObjectsArray.size());
    for (size_t i = 0; i < m_PVSObjectsArray.size(); ++i)
        m_ObjectIDs[i] = m_PVSObjectsArray[i].GetInstanceID();
    m_PortalIDs.resize(m_PVSPortalsArray.size());
    for (size_t i = 0; i < m_PVSPortalsArray.size(); ++i)
        m_PortalIDs[i] = m_PVSPortalsArray[i].GetInstanceID();
}

SceneSettings* GetSceneSettingsPtr()
{
    return static_cast<SceneSettings*>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}

SceneSettings& GetSceneSettings()
{
    return *GetSceneSettingsPtr();
}
