#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/Shadows/ShadowCascades.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const char* const kShadowKeywordNames[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH", "SHADOWS_SCREEN",       "SHADOWS_CUBE",
                                           "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
static_assert(sizeof(kShadowKeywordNames) / sizeof(kShadowKeywordNames[0]) == size_t(ShadowKeyword::Count),
              "one name per shadow keyword");

// Interned when the program starts, so that the keyword bits exist before any material is built.
struct ShadowMapsKeywords
{
    int index[size_t(ShadowKeyword::Count)];
    ShadowMapsKeywords()
    {
        for (size_t i = 0; i < size_t(ShadowKeyword::Count); ++i)
            index[i] = keywords::Create(kShadowKeywordNames[i]);
    }
};
const ShadowMapsKeywords s_ShadowMapsKeywords;

const QualitySettings::QualitySetting& ShadowMapsQuality()
{
    static const QualitySettings::QualitySetting s_Defaults;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : s_Defaults;
}

// The smallest power of two not below x (x at least 1).
int ShadowMapsNextPowerOfTwo(int x)
{
    int p = 1;
    while (p < x && p < (1 << 30))
        p <<= 1;
    return p;
}

int ShadowMapsClampSize(int size, int lowerBound, int upperBound)
{
    if (size <= lowerBound)
        return lowerBound;
    return std::min(size, upperBound);
}

void ShadowMapsSetBuiltinVector(const char* name, const Vector4f& value)
{
    const int index = FindBuiltinVectorParamIndex(name);
    if (index >= 0 && IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

void ShadowMapsSetProjectionParams(float nearPlane, float farPlane)
{
    static const Tintcraft::FastPropertyName s_ShadowProjectionParams("_ShadowProjectionParams");
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetVector(s_ShadowProjectionParams, 0.0F, nearPlane, farPlane, 0.0F);
}

// Whether the renderer has a per-renderer property block: then it is drawn alone, and its Render hands
// the block to the device for that draw.
bool ShadowMapsHasCustomProperties(const BaseRenderer& renderer)
{
    return renderer.m_CustomProperties != nullptr;
}

// Maps -1..1 to 0..1 in x, y and z.
Matrix4x4f ShadowMapsTextureBias()
{
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5F, 0.5F, 0.5F));
    bias.SetPosition(Vector3f(0.5F, 0.5F, 0.5F));
    return bias;
}

void ShadowMapsClearTarget()
{
    const float white[4] = {1.0F, 1.0F, 1.0F, 1.0F};
    GetGfxDevice().Clear(kGfxClearAll, white, 1.0F, 0);
}

const uint32_t kShadowMapsNoRestore = RenderTexture::kSetActiveDontRestoreColor | RenderTexture::kSetActiveDontRestoreDepth;

// Rows of the point light's cube faces: X, Y and Z axes of the face's view.
const Vector3f kCubeFaceBases[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)}, {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},   {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},  {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};

void RenderPointLightShadowMap(RenderTexture& map, const Light& light, const Vector3f& position, ShadowCasters& casters,
                               const ShadowCasterParts& parts, const ShadowCameraData& data)
{
    GfxDevice& device = GetGfxDevice();
    const float range = light.GetRange();
    ShadowMapsSetBuiltinVector("_LightPositionRange", Vector4f(position.x, position.y, position.z, 1.0F / range));
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&map, CubemapFace(face), kShadowMapsNoRestore);
        ShadowMapsClearTarget();
        Matrix4x4f basis, translation;
        basis.SetOrthoNormalBasisInverse(kCubeFaceBases[face][0], kCubeFaceBases[face][1], kCubeFaceBases[face][2]);
        translation.SetTranslate(-position);
        const Matrix4x4f view = basis * translation;
        const float nearPlane = std::min(0.01F, 0.01F * range);
        const float farPlane = 1.01F * range;
        Matrix4x4f projection;
        projection.SetPerspective(90.0F, 1.0F, nearPlane, farPlane);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view.GetPtr());
        SetClippingPlaneShaderProps();
        ShadowMapsSetProjectionParams(nearPlane, farPlane);
        Plane planes[6];
        ExtractProjectionPlanes(projection * view, planes);
        for (ShadowCasterData& caster : casters)
            caster.visibleCascades = IntersectAABBFrustum(*caster.worldAABB, planes, 15u) ? 1u : 0u;
        RenderCasters(0, casters, parts, data);
    }
}

void RenderSpotLightShadowMap(RenderTexture& map, const Light& light, const Transform& lightTransform, ShadowCasters& casters,
                              const ShadowCasterParts& parts, const ShadowCameraData& data, Matrix4x4f outMatrices[4])
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(&map, kCubeFaceUnknown, kShadowMapsNoRestore);
    ShadowMapsClearTarget();
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    const Matrix4x4f view = flip * lightTransform.GetWorldToLocalMatrixNoScale();
    const float range = light.GetRange();
    const float nearPlane = 0.04F * range;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetSpotCotangent(), nearPlane, range);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    SetClippingPlaneShaderProps();
    ShadowMapsSetBuiltinVector("nerin_LightShadowBias", Vector4f(light.GetShadowSettings().m_Bias, 0.0F, 0.0F, 0.0F));
    outMatrices[0] = ShadowMapsTextureBias() * projection * view;
    ShadowMapsSetProjectionParams(nearPlane, range);
    RenderCasters(0, casters, parts, data);
}

void CullShadowCastersFromTerrains(Light& light)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr)
        return;
    ScriptingMethodPtr method = scripting->GetCommonClasses().cullAllTerrainsShadowCaster;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(ObjectToScriptingObjectImpl(&light));
    invocation.objectInstanceIDContextForException = &light;
    invocation.Invoke();
}
} // namespace

int GetShadowKeywordIndex(ShadowKeyword keyword)
{
    return s_ShadowMapsKeywords.index[size_t(keyword)];
}

int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float screenRectWidth, float screenRectHeight,
                           int shadowSizeShift, bool bigVideoMemory, int maxRenderTextureSize, int maxCubeMapSize)
{
    const int shift = std::max(shadowSizeShift, 0);
    switch (lightType)
    {
    case kLightSpot:
    {
        const int covered = int(2.0F * std::max(screenRectWidth * viewWidth, screenRectHeight * viewHeight));
        const int size = ShadowMapsNextPowerOfTwo(std::max(covered, 1)) >> shift;
        return ShadowMapsClampSize(size, 16, std::min(bigVideoMemory ? 2048 : 1024, maxRenderTextureSize));
    }
    case kLightPoint:
    {
        const int covered = int(std::max(screenRectWidth * viewWidth, screenRectHeight * viewHeight));
        const int size = ShadowMapsNextPowerOfTwo(std::max(covered, 1)) >> shift;
        return ShadowMapsClampSize(size, 16, std::min(bigVideoMemory ? 1024 : 512, maxCubeMapSize));
    }
    case kLightDirectional:
    {
        const int covered = int(3.8F * float(int(std::max(viewWidth, viewHeight))));
        const int size = ShadowMapsNextPowerOfTwo(std::max(covered, 1)) >> shift;
        return ShadowMapsClampSize(size, 32, std::min(bigVideoMemory ? 4096 : 2048, maxRenderTextureSize));
    }
    default:
        return 128;
    }
}

int64_t CalculateShadowMapBudgetKiB(float videoMemoryMB, int64_t heldBytes)
{
    const int64_t videoKiB = int64_t(videoMemoryMB * 1024.0F);
    return int64_t(0.3 * double(videoKiB - heldBytes / 1024));
}

bool FitShadowMapToBudget(int& width, int& height, int64_t budgetKiB, RenderTextureFormat format, bool cube)
{
    for (;;)
    {
        const int64_t estimateKiB =
            RenderTexture::EstimateRenderTextureSize(width, height, 1, format, kDepthFormat16, cube ? kTexDimCUBE : kTexDim2D, false) / 1024;
        if (estimateKiB < budgetKiB)
            break;
        const bool tiny = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (tiny || width <= 0 || height <= 0)
            break;
    }
    return width >= 5 && height >= 5;
}

uint64_t CalculateCasterSortKey(uint32_t casterPassHash, uint32_t meshIDSmall, int transformType, const AABB& worldBounds,
                                const Matrix4x4f& cameraWorldToClip)
{
    const Vector3f& c = worldBounds.GetCenter();
    const Vector4f clip = cameraWorldToClip.MultiplyVector4(Vector4f(c.x, c.y, c.z, 1.0F));
    float depth = clip.w != 0.0F ? clip.z / clip.w : 0.0F;
    depth = std::max(depth, 0.0F);
    const uint32_t depthBits = depth > 1.0F ? 16383u : uint32_t(depth * 16383.0F);
    return (uint64_t(casterPassHash) << 32) | (uint64_t(meshIDSmall & 0xFFFFu) << 16) | (uint64_t(uint32_t(transformType) & 3u) << 14) |
           uint64_t(depthBits & 0x3FFFu);
}

bool CullCastersCommon(const ShadowCullContext& context, const Nerin::SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->m_CastShadows)
        return false;
    if (context.excludeLightmapped && renderer->IsLightmappedForShadows())
        return false;
    const int layer = renderer->GetLayer();
    if ((context.cullingMask & (1u << (unsigned(layer) & 31u))) == 0)
        return false;
    const ShadowCullData& data = *context.shadowCullData->cullData;
    const float distance = data.layerCullDistances[unsigned(layer) & 31u];
    if (distance == 0.0F)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(data.eyePosition - bounds.GetCenter()) <= distance * distance;
    Plane farPlane = data.shadowCullPlanes[5];
    farPlane.distance = distance + data.baseFarDistance;
    return IntersectAABBPlaneBounds(bounds, &farPlane, 1);
}

bool CullCastersDirectional(void* userData, const Nerin::SceneNode& node, const AABB& bounds)
{
    ShadowCullContext& context = *static_cast<ShadowCullContext*>(userData);
    if (!CullCastersCommon(context, node, bounds))
        return false;
    const bool grow = IntersectAABBFrustumFull(bounds, context.shadowCullData->cullData->cameraCullPlanes);
    AddShadowCaster(node, bounds, context, grow);
    return true;
}

bool CullCastersSpot(void* userData, const Nerin::SceneNode& node, const AABB& bounds)
{
    ShadowCullContext& context = *static_cast<ShadowCullContext*>(userData);
    if (!CullCastersCommon(context, node, bounds))
        return false;
    if (!IntersectAABBFrustumFull(bounds, context.lightFrustumPlanes))
        return false;
    BaseRenderer& renderer = *node.renderer;
    renderer.RefreshTransformInfoIfDirty();
    Plane localPlanes[6];
    ExtractProjectionPlanes(context.lightProjection * context.worldToLight * renderer.m_TransformInfo.worldMatrix, localPlanes);
    if (!IntersectAABBFrustumFull(renderer.m_TransformInfo.localAABB, localPlanes))
        return false;
    AddShadowCaster(node, bounds, context, !node.isIntermediate);
    return true;
}

bool CullCastersPoint(void* userData, const Nerin::SceneNode& node, const AABB& bounds)
{
    ShadowCullContext& context = *static_cast<ShadowCullContext*>(userData);
    if (!CullCastersCommon(context, node, bounds))
        return false;
    if (!IntersectAABBSphere(bounds, context.lightSpherePosition, context.lightSphereRadius))
        return false;
    AddShadowCaster(node, bounds, context, true);
    return true;
}

void AddShadowCaster(const Nerin::SceneNode& node, const AABB& bounds, ShadowCullContext& context, bool growBounds)
{
    BaseRenderer& renderer = *node.renderer;
    const ShadowCullData& data = *context.shadowCullData->cullData;
    Shader* replacement = data.replacementShader;
    const int tagID = data.replacementTag.empty() ? -1 : Tintcraft::GetShaderTagID(data.replacementTag);
    ShadowCasterParts& parts = *context.casterParts;
    const size_t firstPart = parts.size();
    const int materialCount = renderer.GetMaterialCount();
    for (int slot = 0; slot < materialCount; ++slot)
    {
        Nerin::Material* material = renderer.GetMaterial(slot);
        if (material == nullptr)
            continue;
        Shader* shader = nullptr;
        int subShader = -1;
        if (replacement != nullptr)
        {
            shader = replacement;
            if (tagID < 0)
                subShader = 0;
            else
            {
                Shader* own = material->GetShader();
                Tintcraft::IntShader* parsed = own != nullptr ? own->GetParsedShader() : nullptr;
                const int value = parsed != nullptr ? parsed->GetTag(tagID, false) : -1;
                if (value < 0)
                    continue;
                subShader = replacement->GetSubShaderWithTagValue(tagID, value);
            }
        }
        else
        {
            shader = material->GetShader();
            if (shader != nullptr)
                subShader = shader->GetActiveSubShaderIndex();
        }
        if (shader == nullptr || subShader < 0 || !shader->HasShadowCasterPass(subShader))
            continue;
        ShadowCasterPartData& part = parts.push_back();
        part.subsetIndex = renderer.GetSubsetIndex(slot);
        part.subShaderIndex = subShader;
        part.shader = shader;
        part.material = material;
    }
    if (parts.size() == firstPart)
        return;
    ShadowCasterData& caster = context.casters->push_back();
    caster.node = &node;
    caster.worldAABB = &bounds;
    caster.partsBegin = firstPart;
    caster.partsEnd = parts.size();
    caster.visibleCascades = 1;
    if (growBounds)
        context.casterBounds->Encapsulate(bounds);
}

void RenderCasters(int cascade, ShadowCasters& casters, const ShadowCasterParts& parts, const ShadowCameraData& data)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    device.SetInverseScale(1.0F);

    const size_t capacity = parts.size();
    const size_t bytes = capacity * sizeof(CompactCasterSortData);
    alignas(16) unsigned char stackStorage[1999];
    void* heap = nullptr;
    CompactCasterSortData* entries = nullptr;
    if (capacity > 0)
    {
        if (bytes + 15 <= sizeof(stackStorage))
            entries = reinterpret_cast<CompactCasterSortData*>(stackStorage);
        else
        {
            heap = NERIN_MALLOC_ALIGNED(kMemRendererTemp, bytes, 16);
            entries = static_cast<CompactCasterSortData*>(heap);
        }
    }

    const Matrix4x4f& worldToClip = data.cullData->cameraWorldToClip;
    size_t count = 0;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCasterData& caster = casters[c];
        if ((caster.visibleCascades & (1u << unsigned(cascade))) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        for (uint64_t p = caster.partsBegin; p < caster.partsEnd; ++p)
        {
            renderer.RefreshTransformInfoIfDirty();
            const ShadowCasterPartData& part = parts[size_t(p)];
            part.material->GetProperties();
            CompactCasterSortData& entry = entries[count++];
            entry.key = CalculateCasterSortKey(part.material->GetShadowCasterHash(), renderer.GetMeshIDSmall(),
                                               int(renderer.m_TransformInfo.transformType), *caster.worldAABB, worldToClip);
            entry.casterIndex = int32_t(c);
            entry.partIndex = p;
        }
    }
    std::sort(entries, entries + count, [](const CompactCasterSortData& a, const CompactCasterSortData& b) { return a.key < b.key; });
    if (device.GetFrameStats().IsEnabled())
        device.GetFrameStats().GetClientStats().counters[0] += int32_t(count);

    if (count > 0)
    {
        BatchRenderer batch;
        const ShadowCasterPartData& first = parts[size_t(entries[0].partIndex)];
        const ChannelAssigns* channels = first.material->SetShadowCasterPassWithShader(first.shader, first.subShaderIndex);
        uint64_t previousKey = entries[0].key & ~uint64_t(0x3FFF);
        for (size_t i = 0; i < count; ++i)
        {
            const CompactCasterSortData& entry = entries[i];
            const ShadowCasterPartData& part = parts[size_t(entry.partIndex)];
            BaseRenderer& renderer = *casters[size_t(entry.casterIndex)].node->renderer;
            renderer.RefreshTransformInfoIfDirty();
            const uint64_t key = entry.key & ~uint64_t(0x3FFF);
            if (ShadowMapsHasCustomProperties(renderer))
            {
                batch.Flush();
                channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
                if (channels != nullptr)
                {
                    SetupObjectMatrix(renderer.m_TransformInfo.worldMatrix, int(renderer.m_TransformInfo.transformType));
                    renderer.Render(part.subsetIndex, *channels);
                }
                // The next entry sets its pass again.
                previousKey = ~uint64_t(0);
                continue;
            }
            if (key != previousKey)
            {
                batch.Flush();
                channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
                previousKey = key;
            }
            if (channels != nullptr)
                batch.Add(&renderer, part.subsetIndex, channels, renderer.m_TransformInfo.worldMatrix,
                                  int(renderer.m_TransformInfo.transformType));
        }
        batch.Flush();
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
    if (heap != nullptr)
        NERIN_FREE(kMemRendererTemp, heap);
}

RenderTexture* RenderShadowMaps(ShadowCameraData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light,
                                Matrix4x4f outMatrices[4])
{
    if (!receiverBounds.IsValid() || data.cullData == nullptr || data.cullData->camera == nullptr || !IsGfxDevice())
        return nullptr;
    const ShadowCullData& cull = *data.cullData;
    Camera& camera = *cull.camera;
    Transform* lightTransform = light.QueryTransform();
    if (lightTransform == nullptr)
        return nullptr;
    const int lightType = light.GetType();

    // Splits.
    data.shadowSizeShift = 3 - light.GetFinalShadowResolution();
    const int splitCount = (lightType == kLightDirectional && !camera.GetOrthographic()) ? GetShadowCascadeCount() : 1;
    CalculatePSSMDistances(camera.GetNear(), cull.shadowDistance, splitCount, data.splitDistances, data.splitPercentages);
    data.splitCount = splitCount;
    for (int i = 0; i < 4; ++i)
    {
        data.splitSpheres[i][0] = data.splitSpheres[i][1] = data.splitSpheres[i][2] = 0.0F;
        data.splitSpheres[i][3] = -std::numeric_limits<float>::infinity();
    }
    for (int i = splitCount; i < 4; ++i)
        outMatrices[i].SetZero();

    // Size, format and budget.
    const Rectf& rect = light.GetScreenRect();
    const int size = CalculateShadowMapSize(lightType, cull.viewWidth, cull.viewHeight, rect.width, rect.height, data.shadowSizeShift,
                                            gGraphicsCaps.videoMemoryMB >= 480.0F, gGraphicsCaps.maxRenderTextureSize,
                                            gGraphicsCaps.maxCubeMapSize);
    const bool cube = lightType == kLightPoint;
    if (cube && !gGraphicsCaps.hasRenderToCubemap)
        return nullptr;
    const RenderTextureFormat format = cube ? kRTFormatARGB32 : (gGraphicsCaps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth);
    int width = size;
    int height = (!cube && splitCount == 2) ? size / 2 : size;
    const int64_t budget = CalculateShadowMapBudgetKiB(gGraphicsCaps.videoMemoryMB, int64_t(MemoryManager::m_RegisteredGfxDriverMemory));
    if (!FitShadowMapToBudget(width, height, budget, format, cube))
        return nullptr;

    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* map = pool.GetTempBuffer(width, height, kDepthFormat16, format, cube ? uint32_t(RenderBufferManager::kRBCubemap) : 0u,
                                            kRTReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->GetSettings().m_FilterMode = format == kRTFormatShadowMap ? 1 : 0;
    map->ApplySettings();
    if (!map->IsCreated() && !map->Create())
    {
        pool.ReleaseTempBuffer(map);
        return nullptr;
    }

    // Casters.
    MinMaxAABB casterBounds;
    ShadowCasters casters(kMemShadowTemp);
    ShadowCasterParts parts(kMemShadowTemp);
    casters.reserve(64);
    parts.reserve(64);
    IntermediateRendererList& oneFrame = camera.GetFrameIntermediateRenderers();
    const size_t oneFrameStart = oneFrame.size();
    CullShadowCastersFromTerrains(light);

    const uint32_t cullingMask = camera.GetCullingMask() & light.GetCullingMask();
    if (camera.GetNear() < cull.shadowDistance && cullingMask != 0 && lightType != kLightArea)
    {
        ShadowCasterCull casterCull;
        CalculateShadowCasterCull(cull.shadowCullPlanes, cull.cameraClipToWorld, cull.eyePosition, 1.0F, cull.farPlaneScale, lightType,
                                  *lightTransform, casterCull);
        CullingParameters parameters;
        camera.CalculateCustomCullingParameters(parameters, false, casterCull.planes, casterCull.planeCount);

        ShadowCullContext context;
        context.shadowCullData = &data;
        context.casters = &casters;
        context.casterParts = &parts;
        context.casterBounds = &casterBounds;
        context.excludeLightmapped = excludeLightmapped;
        context.cullingMask = cullingMask;
        Nerin::CullCallback callback = &CullCastersDirectional;
        if (lightType == kLightPoint)
        {
            context.lightSpherePosition = lightTransform->GetPosition();
            context.lightSphereRadius = light.GetRange();
            callback = &CullCastersPoint;
        }
        else if (lightType == kLightSpot)
        {
            context.worldToLight = lightTransform->GetWorldToLocalMatrixNoScale();
            Matrix4x4f perspective, flip;
            perspective.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0001F, light.GetRange());
            flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
            context.lightProjection = perspective * flip;
            ExtractProjectionPlanes(context.lightProjection * context.worldToLight, context.lightFrustumPlanes);
            callback = &CullCastersSpot;
        }
        if (Nerin::Scene* scene = Nerin::GetScenePtr())
            scene->Cull(parameters, callback, &context, &oneFrame);
    }
    if (casters.empty())
    {
        ClearIntermediateRendererList(oneFrame, oneFrameStart);
        pool.ReleaseTempBuffer(map);
        return nullptr;
    }

    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    if (lightType == kLightPoint)
        RenderPointLightShadowMap(*map, light, lightTransform->GetPosition(), casters, parts, data);
    else if (lightType == kLightSpot)
        RenderSpotLightShadowMap(*map, light, *lightTransform, casters, parts, data, outMatrices);
    else
    {
        RenderTexture::SetActive(map, kCubeFaceUnknown, kShadowMapsNoRestore);
        ShadowMapsClearTarget();
        RenderDirectionalShadowCascades(data, light, *lightTransform, width, height, casters, parts, casterBounds, receiverBounds,
                                        outMatrices);
    }
    ClearIntermediateRendererList(oneFrame, oneFrameStart);
    device.SetWireframe(wireframe);
    return map;
}

void SetNoShadowsKeywords()
{
    g_ShaderKeywords.Enable(GetShadowKeywordIndex(ShadowKeyword::Off));
    for (ShadowKeyword k : {ShadowKeyword::Depth, ShadowKeyword::Screen, ShadowKeyword::Cube, ShadowKeyword::Soft, ShadowKeyword::SplitSpheres,
                            ShadowKeyword::Native})
        g_ShaderKeywords.Disable(GetShadowKeywordIndex(k));
}

void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled)
{
    auto set = [](ShadowKeyword k, bool on) {
        if (on)
            g_ShaderKeywords.Enable(GetShadowKeywordIndex(k));
        else
            g_ShaderKeywords.Disable(GetShadowKeywordIndex(k));
    };
    set(ShadowKeyword::Off, false);
    set(ShadowKeyword::Native, false);
    set(ShadowKeyword::Soft, shadowType == 2 && softShadowsEnabled);
    set(ShadowKeyword::SplitSpheres, lightType == kLightDirectional && shadowType != 0 && ShadowMapsQuality().shadowProjection == 1);
    if (screenSpace)
    {
        set(ShadowKeyword::Screen, true);
        set(ShadowKeyword::Depth, false);
        set(ShadowKeyword::Cube, false);
    }
    else if (lightType == kLightPoint)
    {
        set(ShadowKeyword::Cube, true);
        set(ShadowKeyword::Depth, false);
        set(ShadowKeyword::Screen, false);
    }
    else
    {
        set(ShadowKeyword::Depth, true);
        set(ShadowKeyword::Cube, false);
        set(ShadowKeyword::Screen, false);
        set(ShadowKeyword::Native, gGraphicsCaps.hasNativeShadowMap);
    }
}

bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] &&
           gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotRenderTextureSupport > kNPOTNone;
}

bool GetSoftShadowsEnabled()
{
    return ShadowMapsQuality().shadows >= 2 && !gGraphicsCaps.disableSoftShadows && QualitySettings::GetShadowDistanceForRendering() > 0.0F;
}
