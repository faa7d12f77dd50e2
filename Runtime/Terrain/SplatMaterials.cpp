#include "Runtime/Terrain/SplatMaterials.h"

#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kMaterialHideFlags = 13;

Shader* FindShaderNamed(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(NerinStr(name)) : nullptr;
}

const Tintcraft::FastPropertyName& MainTex()
{
    static const Tintcraft::FastPropertyName s_Name("_MainTex");
    return s_Name;
}

const Tintcraft::FastPropertyName& Control()
{
    static const Tintcraft::FastPropertyName s_Name("_Control");
    return s_Name;
}

const Tintcraft::FastPropertyName& SplatName(int slot)
{
    static const Tintcraft::FastPropertyName s_Names[4] = {Tintcraft::FastPropertyName("_Splat0"), Tintcraft::FastPropertyName("_Splat1"),
                                                           Tintcraft::FastPropertyName("_Splat2"), Tintcraft::FastPropertyName("_Splat3")};
    return s_Names[slot & 3];
}

const Tintcraft::FastPropertyName& NormalName(int slot)
{
    static const Tintcraft::FastPropertyName s_Names[4] = {Tintcraft::FastPropertyName("_Normal0"), Tintcraft::FastPropertyName("_Normal1"),
                                                           Tintcraft::FastPropertyName("_Normal2"), Tintcraft::FastPropertyName("_Normal3")};
    return s_Names[slot & 3];
}

void DestroyMaterial(Nerin::Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}
}

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

void SplatMaterials::DestroyMaterials()
{
    for (Nerin::Material*& material : m_AllocatedMaterials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMapMaterial);
}

void SplatMaterials::Cleanup()
{
    m_BaseMapShader = nullptr;
    m_SplatShaders[0] = m_SplatShaders[1] = nullptr;
    DestroyMaterials();
    m_TemplateMaterial = nullptr;
}

void SplatMaterials::LoadSplatShaders(Nerin::Material* templateMaterial)
{
    if (m_BaseMapShader != nullptr && templateMaterial == m_TemplateMaterial)
        return;
    if (templateMaterial != m_TemplateMaterial)
    {
        m_BaseMapShader = nullptr;
        m_SplatShaders[0] = m_SplatShaders[1] = nullptr;
        DestroyMaterials();
        m_TemplateMaterial = templateMaterial;
    }
    if (templateMaterial != nullptr)
        if (Shader* shader = templateMaterial->GetShader())
        {
            m_SplatShaders[0] = shader;
            m_SplatShaders[1] = shader->GetDependency(NerinStr("AddPassShader"));
            m_BaseMapShader = shader->GetDependency(NerinStr("BaseMapShader"));
        }
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderNamed("Diffuse");
    if (m_SplatShaders[0] == nullptr)
        m_SplatShaders[0] = FindShaderNamed("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_SplatShaders[1] == nullptr)
        m_SplatShaders[1] = FindShaderNamed("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    bool missing = false;
    for (Shader*& shader : m_SplatShaders)
        if (shader == nullptr)
        {
            shader = FindShaderNamed("Diffuse");
            missing = true;
        }
    if (missing)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

Nerin::Material** SplatMaterials::GetMaterials(Nerin::Material* templateMaterial, int& count)
{
    TerrainData* terrain = m_TerrainData;
    LoadSplatShaders(templateMaterial);
    count = 0;
    if (terrain == nullptr)
        return m_AllocatedMaterials;
    SplatDatabase& splats = terrain->GetSplatDatabase();
    const int layers = int(splats.GetSplatPrototypes().size());
    const int loopLayers = std::min(std::max(layers, 1), kMaxPasses * 4);
    int current = -1;
    Nerin::Material* material = nullptr;
    for (int i = 0; i < loopLayers; ++i)
    {
        const int pass = i / 4;
        if (pass != current)
        {
            Nerin::Material*& slot = m_AllocatedMaterials[pass];
            if (slot == nullptr)
            {
                slot = Nerin::Material::CreateMaterial(m_SplatShaders[i < 4 ? 0 : 1], kMaterialHideFlags);
                slot->SetCustomRenderQueue(slot->GetRenderQueue() + pass);
            }
            material = slot;
            if (templateMaterial != nullptr)
                material->CopyPropertiesFromMaterial(*templateMaterial);
            if (material->HasProperty(MainTex()))
                material->SetTexture(MainTex(), splats.GetBasemap());
            if (material->GetTag("SplatCount", false, "") != "4")
            {
                count = pass + 1;
                return m_AllocatedMaterials;
            }
            current = pass;
            material->SetTexture(Control(), pass < layers ? splats.GetAlphaTexture(pass) : nullptr);
        }
        SetupSplat(*material, i - 4 * pass, i, true);
    }
    count = current + 1;
    return m_AllocatedMaterials;
}

void SplatMaterials::SetupSplat(Nerin::Material& material, int slot, int layer, bool setNormalMap)
{
    TerrainData* terrain = m_TerrainData;
    if (terrain == nullptr)
        return;
    const std::vector<SplatPrototype>& prototypes = terrain->GetSplatDatabase().GetSplatPrototypes();
    const bool hasSplat = material.HasProperty(SplatName(slot));
    const bool useNormal = setNormalMap && material.HasProperty(NormalName(slot));
    if (layer < int(prototypes.size()))
    {
        const SplatPrototype& prototype = prototypes[size_t(layer)];
        const Vector3f size = terrain->GetHeightmap().GetSize();
        const Vector2f scale(size.x / prototype.tileSize.x, size.z / prototype.tileSize.y);
        const Vector2f offset(prototype.tileOffset.x / size.x * scale.x, prototype.tileOffset.y / size.z * scale.y);
        if (hasSplat)
        {
            material.SetTexture(SplatName(slot), static_cast<Texture2D*>(prototype.texture));
            material.SetTextureScale(SplatName(slot), scale);
            material.SetTextureOffset(SplatName(slot), offset);
        }
        if (useNormal)
            material.SetTexture(NormalName(slot), static_cast<Texture2D*>(prototype.normalMap));
        return;
    }
    if (hasSplat)
        material.SetTexture(SplatName(slot), nullptr);
    if (useNormal)
        material.SetTexture(NormalName(slot), nullptr);
}

Nerin::Material* SplatMaterials::GetSplatBaseMaterial(Nerin::Material* templateMaterial)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* terrain = m_TerrainData;
    Texture2D* basemap = terrain != nullptr ? terrain->GetSplatDatabase().GetBasemap() : nullptr;
    if (m_BaseMapMaterial == nullptr || m_BaseMapMaterial->GetTexture(MainTex()) == nullptr)
    {
        DestroyMaterial(m_BaseMapMaterial);
        m_BaseMapMaterial = Nerin::Material::CreateMaterial(m_BaseMapShader, kMaterialHideFlags);
        m_BaseMapMaterial->SetTexture(MainTex(), basemap);
    }
    if (templateMaterial != nullptr)
    {
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*templateMaterial);
        m_BaseMapMaterial->SetTexture(MainTex(), basemap);
    }
    return m_BaseMapMaterial;
}
