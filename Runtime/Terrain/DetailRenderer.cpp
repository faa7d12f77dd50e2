#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kDetailMaterialHideFlags = 13;
const char* const kDetailShaderNames[DetailRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

struct DetailPropertyNames
{
    Tintcraft::FastPropertyName mainTex{"_MainTex"};
    Tintcraft::FastPropertyName cutoff{"_Cutoff"};
    Tintcraft::FastPropertyName maxDistanceSqr{"_maxDistanceSqr"};
    Tintcraft::FastPropertyName cameraPosition{"_CameraPosition"};
    Tintcraft::FastPropertyName waveAndDistance{"_WaveAndDistance"};
    Tintcraft::FastPropertyName wavingTint{"_WavingTint"};
    Tintcraft::FastPropertyName cameraRight{"_CameraRight"};
    Tintcraft::FastPropertyName cameraUp{"_CameraUp"};
};

const DetailPropertyNames& Names()
{
    static const DetailPropertyNames s_Names;
    return s_Names;
}

Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(NerinStr(name)) : nullptr;
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
}
}

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData), m_TerrainSize(0.0F, 0.0F, 0.0F), m_LightmapIndex(uint8_t(lightmapIndex)), m_Position(position)
{
    bool missing = false;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = FindDetailShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            shader = FindDetailShader("Diffuse");
            missing = true;
        }
        // Without even the fallback there is nothing to draw this mode with.
        if (shader == nullptr)
            continue;
        m_Materials[mode] = Nerin::Material::CreateMaterial(shader, kDetailMaterialHideFlags);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(Names().cutoff, 0.375F);
    }
    if (missing)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    ReloadAllDetails();
    Cleanup();
}

void DetailRenderer::Cleanup()
{
    for (Nerin::Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        material = nullptr;
    }
}

void DetailRenderer::DestroyEntryMesh(DetailPatchRender& entry)
{
    if (entry.mesh != nullptr)
        DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
}

DetailPatchRender& DetailRenderer::GrabCachedPatch(int px, int py, int mode, float density)
{
    const uint32_t key = uint32_t(m_PatchCount) * uint32_t(py) + uint32_t(px);
    DetailPatchRender& entry = m_PatchCache[mode][key];
    if (!entry.isInitialized)
    {
        TerrainData* data = m_TerrainData;
        entry.mesh = data != nullptr ? data->GetDetailDatabase().BuildMesh(px, py, m_TerrainSize, DetailRenderMode(mode), density) : nullptr;
        entry.isMeshNull = entry.mesh == nullptr;
        entry.x = px;
        entry.y = py;
        entry.isInitialized = true;
    }
    entry.lastUsed = m_RenderCount;
    return entry;
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    const int count = details.GetPatchCount();
    for (PatchCache& cache : m_PatchCache)
        for (PatchCache::iterator it = cache.begin(); it != cache.end();)
        {
            const DetailPatchRender& entry = it->second;
            const bool inMap = entry.x >= 0 && entry.y >= 0 && entry.x < count && entry.y < count;
            if (inMap && details.IsPatchDirty(entry.x, entry.y))
            {
                DestroyEntryMesh(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

void DetailRenderer::ReloadAllDetails()
{
    for (PatchCache& cache : m_PatchCache)
    {
        for (PatchCache::value_type& entry : cache)
            DestroyEntryMesh(entry.second);
        cache.clear();
    }
}

void DetailRenderer::Render(Camera* camera, float viewDistance, int layer, float density)
{
    TerrainData* data = m_TerrainData;
    if (camera == nullptr || data == nullptr)
        return;
    density = std::min(std::max(density, 0.0F), 1.0F);
    DetailDatabase& details = data->GetDetailDatabase();
    // Without a time manager no time passes.
    const TimeManager* time = GetTimeManagerPtr();
    if (IsWorldPlaying() && time != nullptr)
        m_WaveTime += time->GetDeltaTime() * details.GetWavingGrassStrength() * 0.05F;
    m_RenderCount += 1;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int count = details.GetPatchCount();
    if (count == 0)
        return;
    m_PatchCount = count;

    details.UpdateDetailPrototypesIfDirty();
    for (Nerin::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(Names().mainTex))
            material->SetTexture(Names().mainTex, details.GetDetailTextureAtlas());

    const Transform& cameraTransform = camera->GetTransform();
    const Vector3f rel = cameraTransform.GetPosition() - m_Position;
    const Vector3f& size = m_TerrainSize;
    // A terrain without extent has no patch to stand on.
    if (!(size.x > 0.0F) || !(size.z > 0.0F))
        return;
    const float c = float(count);
    // Values beyond the grid by more than its size select the same window; bounding them keeps far
    // cameras and huge distances within the int range (and NaN at the low end).
    auto toPatches = [c](float v) { return v >= -2.0F * c ? int(std::min(v, 2.0F * c)) : int(-2.0F * c); };
    const int cx = toPatches(std::floor(rel.x * c / size.x + 0.5F));
    const int cz = toPatches(std::floor(rel.z * c / size.z + 0.5F));
    const int hx = toPatches(std::ceil(c * viewDistance / size.x));
    const int hz = toPatches(std::ceil(c * viewDistance / size.z));
    auto clampPatch = [count](int v) { return std::min(std::max(v, 0), count - 1); };
    const int x0 = clampPatch(cx - (hx + 1)), x1 = clampPatch(cx + hx + 1);
    const int z0 = clampPatch(cz - (hz + 1)), z1 = clampPatch(cz + hz + 1);

    const float maxDistSqr = viewDistance * viewDistance;
    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    const Shader* billboardShader = m_Materials[kDetailGrassBillboard] != nullptr ? m_Materials[kDetailGrassBillboard]->GetShader() : nullptr;
    const bool billboardsSupported = billboardShader != nullptr && billboardShader->IsSupported();

    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            if (details.IsPatchEmpty(x, z))
                continue;
            for (int mode = billboardsSupported ? 0 : 1; mode < kModeCount; ++mode)
            {
                DetailPatchRender& entry = GrabCachedPatch(x, z, mode, density);
                if (entry.isMeshNull)
                {
                    entry.isVisible = false;
                    continue;
                }
                AABB bounds = entry.mesh->GetBounds();
                entry.isVisible = true;
                if (CalculateSqrDistance(rel, bounds) > maxDistSqr)
                    entry.isVisible = false;
                else
                {
                    bounds.m_Center += m_Position;
                    if (!IntersectAABBFrustumFull(bounds, planes))
                        entry.isVisible = false;
                }
            }
        }

    Vector3f up = cameraTransform.InverseTransformDirection(Vector3f(0.0F, 1.0F, 0.0F));
    up.z = 0.0F;
    up = NormalizedOrZero(cameraTransform.TransformDirection(up));
    const Vector3f right = NormalizedOrZero(Cross(cameraTransform.TransformDirection(Vector3f(0.0F, 0.0F, -1.0F)), up));

    Matrix4x4f placement;
    placement.SetTranslate(m_Position);
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    MaterialPropertyBlock block;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        block.Clear();
        block.AddPropertyFloat(Names().maxDistanceSqr.index, maxDistSqr);
        block.AddPropertyVector(Names().cameraPosition.index, Vector4f(rel.x, rel.y, rel.z, 1.0F / maxDistSqr));
        const float waveAmount = mode == kDetailVertexLitMesh ? 0.0F : details.GetWavingGrassAmount() * 6.0F;
        block.AddPropertyVector(Names().waveAndDistance.index,
                                Vector4f(m_WaveTime, details.GetWavingGrassSpeed() * 0.4F, waveAmount, maxDistSqr));
        block.AddPropertyVector(Names().wavingTint.index, Vector4f(tint.r, tint.g, tint.b, tint.a));
        block.AddPropertyVector(Names().cameraRight.index, Vector4f(right.x, right.y, right.z, 0.0F));
        block.AddPropertyVector(Names().cameraUp.index, Vector4f(up.x, up.y, up.z, 0.0F));
        for (PatchCache::value_type& item : m_PatchCache[mode])
        {
            DetailPatchRender& entry = item.second;
            if (entry.lastUsed != m_RenderCount || !entry.isVisible || entry.mesh == nullptr)
                continue;
            auto* renderer = new MeshIntermediateRenderer(placement, entry.mesh, entry.mesh->GetBounds(), PPtr<Nerin::Material>(m_Materials[mode]),
                                                          layer, false, true, 0);
            renderer->SetProperties(block);
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
            AddIntermediateRenderer(renderer, camera);
        }
    }

    for (PatchCache& cache : m_PatchCache)
        for (PatchCache::iterator it = cache.begin(); it != cache.end();)
        {
            if (it->second.lastUsed < m_RenderCount)
            {
                DestroyEntryMesh(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}
