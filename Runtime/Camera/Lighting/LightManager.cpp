#include "Runtime/Camera/Lighting/LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
    LightManager* s_LightManager = nullptr;

    // Filled by the visible-light job, swapped into the manager's array on the main thread after the join.
    LightManager::ActiveLights* g_JobVisibleLights = nullptr;
    JobScheduler::JobGroupID g_JobGroup = -1;
    const ShadowCullData* g_ShadowCullData = nullptr;

    const float kRenderModeSortBias[3] = {0.0F, 1000.0F, -1000.0F};
    const float kInfinity = std::numeric_limits<float>::infinity();

    float Luminance(const ColorRGBAf& c)
    {
        return 0.3F * c.r + 0.59F * c.g + 0.11F * c.b;
    }

    float SortBias(const Light& light)
    {
        const int mode = light.GetRenderMode();
        return mode >= 0 && mode < 3 ? kRenderModeSortBias[mode] : 0.0F;
    }

    bool IsBakedOnlyAndLightmapped(const Light& light)
    {
        return light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly;
    }

    bool IsAutoBaked(const Light& light)
    {
        return light.GetType() != kLightArea && light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingAuto;
    }

    float MainLightScore(const Light& light)
    {
        if (light.GetType() != kLightDirectional || light.GetRenderMode() == kLightRenderModeNotImportant ||
            IsBakedOnlyAndLightmapped(light))
            return 0.0F;
        float score = Luminance(light.GetColor()) * light.GetIntensity();
        if (light.GetShadows() != 0)
            score *= 16.0F;
        return score;
    }

    Vector3f LightForward(const Light& light, const Vector3f& local)
    {
        Transform* transform = light.QueryTransform();
        return transform != nullptr ? transform->TransformDirection(local) : local;
    }

    void* FindVisibleLightsJob(void* userData)
    {
        FindActiveLights(*g_ShadowCullData, *static_cast<List<Light>*>(userData), *g_JobVisibleLights);
        return nullptr;
    }

    // Indices of the built-in vectors the light set-up writes, looked up once.
    struct LightingParamIndices
    {
        int lightColor0 = FindBuiltinVectorParamIndex("nerin_LightColor0");
        int lightPosX = FindBuiltinVectorParamIndex("nerin_4LightPosX0");
        int lightPosY = FindBuiltinVectorParamIndex("nerin_4LightPosY0");
        int lightPosZ = FindBuiltinVectorParamIndex("nerin_4LightPosZ0");
        int lightAtten = FindBuiltinVectorParamIndex("nerin_4LightAtten0");
        int worldSpaceLightPos = FindBuiltinVectorParamIndex("_WorldSpaceLightPos0");
        int mainLightColor = FindBuiltinVectorParamIndex("_LightColor0");
        int shAr = FindBuiltinVectorParamIndex("nerin_SHAr");
        int lightMatrix = -1;
        LightingParamIndices()
        {
            for (int i = 0; i < kShaderMatBuiltinCount; ++i)
                if (std::strcmp(GetBuiltinMatrixParamName(i), "_LightMatrix0") == 0)
                    lightMatrix = i;
        }
    };

    const LightingParamIndices& ParamIndices()
    {
        static const LightingParamIndices s_Indices;
        return s_Indices;
    }

    int VertexLightKeyword()
    {
        static const int s_Keyword = keywords::Create("VERTEXLIGHT_ON");
        return s_Keyword;
    }
}

int FindBuiltinVectorParamIndex(const char* name)
{
    for (int i = 0; i < kShaderVecBuiltinCount; ++i)
        if (std::strcmp(GetBuiltinVectorParamName(i), name) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------------------

DumbMemoryBlock::~DumbMemoryBlock()
{
    if (m_Data != nullptr)
        NERIN_FREE(kMemPoolAlloc, m_Data);
}

void* DumbMemoryBlock::Append(size_t bytes)
{
    if (m_Used + bytes > m_Capacity)
    {
        const size_t capacity = std::max(2 * m_Capacity, 2 * (m_Used + bytes));
        uint8_t* data = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemPoolAlloc, capacity, 16));
        if (m_Used > 0)
            std::memcpy(data, m_Data, m_Used);
        if (m_Data != nullptr)
            NERIN_FREE(kMemPoolAlloc, m_Data);
        m_Data = data;
        m_Capacity = capacity;
    }
    void* result = m_Data + m_Used;
    m_Used += bytes;
    return result;
}

// ---------------------------------------------------------------------------------------------------------

LightManager::LightManager()
    : m_ActiveLights(MemLabelId(kMemDynamicArrayId))
    , m_MainLight(nullptr)
    , m_MainLightScore(0.0F)
    , m_Rendering(false)
    , m_UsingJob(false)
    , m_ActiveLightsReady(false)
{
}

LightManager::~LightManager()
{
    if (m_UsingJob && !m_ActiveLightsReady && g_JobGroup >= 0 && GetJobScheduler() != nullptr)
        GetJobScheduler()->WaitForGroup(g_JobGroup);
    m_Lights.clear();
}

void LightManager::InitializeClass()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
    if (g_JobVisibleLights == nullptr)
        g_JobVisibleLights = new ActiveLights(MemLabelId(kMemDynamicArrayId));
}

void LightManager::CleanupClass()
{
    delete s_LightManager;
    s_LightManager = nullptr;
    delete g_JobVisibleLights;
    g_JobVisibleLights = nullptr;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

LightManager& GetLightManager()
{
    return *s_LightManager;
}

void LightManager::AddLight(Light* light)
{
    m_Lights.push_back(light->GetListNode());
    LightColorShadowsHasChanged(*light);
}

void LightManager::RemoveLight(Light* light)
{
    light->GetListNode().RemoveFromList();
    if (light == m_MainLight)
        FindNewMainLight();
}

void LightManager::LightColorShadowsHasChanged(Light& light)
{
    const float score = MainLightScore(light);
    if (&light == m_MainLight && score < m_MainLightScore)
    {
        FindNewMainLight();
        return;
    }
    if ((m_MainLight == nullptr || score > m_MainLightScore) && score > 0.0F)
    {
        m_MainLight = &light;
        m_MainLightScore = score;
    }
}

void LightManager::FindNewMainLight()
{
    m_MainLight = nullptr;
    m_MainLightScore = 0.0F;
    for (ListNode<Light>* node = m_Lights.begin(); node != m_Lights.end(); node = node->GetNext())
        LightColorShadowsHasChanged(*node->GetData());
}

std::vector<Light*> LightManager::GetLights(int type, int layer)
{
    std::vector<Light*> result;
    const uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    for (ListNode<Light>* node = m_Lights.begin(); node != m_Lights.end(); node = node->GetNext())
    {
        Light* light = node->GetData();
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            result.push_back(light);
    }
    return result;
}

void LightManager::BeginRendering(const ShadowCullData& cullData, bool useJob)
{
    m_Rendering = true;
    m_UsingJob = useJob;
    m_ActiveLightsReady = false;
    g_ShadowCullData = &cullData;
    if (useJob)
    {
        JobScheduler* scheduler = GetJobScheduler();
        g_JobGroup = scheduler != nullptr ? scheduler->BeginGroup(1) : -1;
        if (g_JobGroup >= 0)
        {
            scheduler->SubmitJob(g_JobGroup, &FindVisibleLightsJob, &m_Lights, nullptr);
            return;
        }
        m_UsingJob = false;
    }
    FindActiveLights(cullData, m_Lights, m_ActiveLights);
    m_ActiveLightsReady = true;
}

void LightManager::WaitForActiveLights()
{
    if (m_ActiveLightsReady)
        return;
    if (m_UsingJob && g_JobGroup >= 0)
    {
        GetJobScheduler()->WaitForGroup(g_JobGroup);
        g_JobGroup = -1;
        m_ActiveLights.swap(*g_JobVisibleLights);
    }
    m_ActiveLightsReady = true;
}

void LightManager::EndRendering()
{
    if (m_UsingJob)
        WaitForActiveLights();
    m_UsingJob = false;
    g_ShadowCullData = nullptr;
    // Both arrays keep their storage for the next camera: a steady frame makes none.
    g_JobVisibleLights->clear();
    m_ActiveLights.clear();
    m_Rendering = false;
    m_ActiveLightsReady = false;
}

// ---------------------------------------------------------------------------------------------------------

void FindActiveLights(const ShadowCullData& cullData, List<Light>& lights, LightManager::ActiveLights& out)
{
    const Camera& camera = *cullData.camera;
    const float shadowDistance = CalculateShadowDistance(camera);
    const float farDistance = camera.GetFar();
    const Vector3f& viewDir = cullData.viewDirection;
    const float eyeDepth = Dot(cullData.eyePosition, viewDir);
    for (ListNode<Light>* node = lights.begin(); node != lights.end(); node = node->GetNext())
    {
        Light& light = *node->GetData();
        const LightType type = light.GetType();
        if (type == kLightArea || IsBakedOnlyAndLightmapped(light) || light.GetCullingMask() == 0 || light.GetIntensity() < 0.01F)
            continue;
        if (type == kLightDirectional)
        {
            light.SetScreenRect(Rectf(0.0F, 0.0F, 1.0F, 1.0F));
            out.push_back(LightManager::ActiveLight{&light, true, true, -kInfinity,
                AABB(Vector3f::zero, Vector3f(kInfinity, kInfinity, kInfinity))});
            continue;
        }
        Matrix4x4f localToWorld;
        localToWorld.SetIdentity();
        if (Transform* transform = light.QueryTransform())
            transform->GetLocalToWorldMatrixNoScale(localToWorld);
        const Vector3f p = localToWorld.GetPosition();
        const float range = light.GetRange();
        const float radius = type == kLightSpot ? range * light.GetSpotInvCosine() : range;
        const float viewDepth = Dot(p, viewDir) - eyeDepth;
        bool visible = IntersectSphereFrustumFull(p, radius, cullData.cameraCullPlanes);
        float nearest;
        AABB bounds;
        if (type == kLightSpot)
        {
            SpotLightBounds spot;
            CalculateSpotLightBounds(light, localToWorld, spot);
            float smallest = kInfinity;
            MinMaxAABB box;
            for (const Vector3f& point : spot.points)
            {
                smallest = std::min(smallest, Dot(point, viewDir) - eyeDepth);
                box.Encapsulate(point);
            }
            nearest = std::max(viewDepth - radius, smallest);
            bounds = AABB(box);
        }
        else
        {
            nearest = viewDepth - radius;
            bounds = AABB(p, Vector3f(range, range, range));
        }
        if (nearest > farDistance)
            visible = false;

        bool shadowsInRange = shadowDistance > 0.0F && nearest < shadowDistance;
        if (shadowsInRange && cullData.useSphereCulling)
        {
            const float reach = radius + cullData.shadowCullRadius;
            if (SqrMagnitude(p - cullData.shadowCullCenter) > reach * reach)
                shadowsInRange = false;
            else if (!IsObjectWithinShadowRange(cullData, bounds))
                shadowsInRange = false;
        }
        // Beyond the shadow distance an auto light is only baked.
        if (IsAutoBaked(light) && !shadowsInRange)
            visible = false;

        Rectf rect(0.0F, 0.0F, 0.0F, 0.0F);
        if (visible)
        {
            CalculateLightScreenBounds(cullData, light, localToWorld, rect);
            if (rect.width <= 1e-5F || rect.height <= 1e-5F)
                visible = false;
        }
        light.SetScreenRect(rect);
        out.push_back(LightManager::ActiveLight{&light, shadowsInRange, visible, viewDepth, bounds});
    }
}

int LightManager::CullLights(const AABB& worldBounds, const AABB& localBounds, const Matrix4x4f& objectToWorld, float invScale,
    uint32_t layerMask, DumbMemoryBlock& scratch, bool skipAutoBaked, bool dualLightmaps) const
{
    const size_t start = scratch.GetUsedSize();
    int count = 0;
    const Vector3f translation = objectToWorld.GetPosition();
    for (const ActiveLight& active : m_ActiveLights)
    {
        const Light& light = *active.light;
        if (skipAutoBaked && !dualLightmaps && IsAutoBaked(light))
            continue;
        if ((light.GetCullingMask() & layerMask) == 0 || !light.IsValidToRender())
            continue;
        const LightType type = light.GetType();
        const Vector3f& p = light.GetWorldPosition();
        if (type == kLightPoint)
        {
            if (!IntersectAABBAABB(worldBounds, active.bounds))
                continue;
            const Vector3f d = p - translation;
            const float s2 = invScale * invScale;
            const Vector3f center(Dot(objectToWorld.GetAxisX(), d) * s2, Dot(objectToWorld.GetAxisY(), d) * s2,
                Dot(objectToWorld.GetAxisZ(), d) * s2);
            if (!IntersectAABBSphere(localBounds, center, light.GetRange() * invScale))
                continue;
        }
        else if (type == kLightSpot)
        {
            if (!IntersectAABBAABB(worldBounds, active.bounds))
                continue;
            Matrix4x4f projection;
            projection.SetPerspectiveCotan(light.GetSpotCotangent(), std::max(light.GetRange() * 1e-5F, 1e-4F), light.GetRange());
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
            Plane planes[6];
            ExtractProjectionPlanes(projection * flip * light.GetWorldToLightMatrix() * objectToWorld, planes);
            if (!IntersectAABBFrustumFull(localBounds, planes))
                continue;
        }
        float importance = Luminance(light.GetColor()) * light.GetIntensity();
        if (type == kLightDirectional)
        {
            if (light.GetShadows() != 0)
                importance *= 16.0F;
        }
        else if (type == kLightPoint || type == kLightSpot)
            importance *= light.AttenuateApprox(SqrMagnitude(worldBounds.GetCenter() - p));
        CulledLight* entry = static_cast<CulledLight*>(scratch.Append(sizeof(CulledLight)));
        *entry = CulledLight{active.light, importance + SortBias(light), active.visible};
        ++count;
    }
    CulledLight* first = scratch.At<CulledLight>(start);
    std::sort(first, first + count, [](const CulledLight& a, const CulledLight& b) { return a.importance > b.importance; });
    return count;
}

void LightManager::FindForwardLightsForObject(const VisibleNode& node, bool objectLightmapped, bool dualLightmaps,
    bool vertexLitOnly, int pixelLightLimit, bool noAddPasses, const ColorRGBAf& ambient, DumbMemoryBlock& out,
    DumbMemoryBlock& scratch) const
{
    BaseRenderer* renderer = node.renderer;
    const uint32_t layerMask = renderer != nullptr ? 1u << renderer->GetLayer() : 1u;
    LightProbes* probes = nullptr;
    if (renderer != nullptr && renderer->GetRendererType() != RendererType::Intermediate && renderer->GetUseLightProbes())
    {
        probes = GetLightProbes();
        if (probes != nullptr && probes->GetCellCount() == 0)
            probes = nullptr;
    }
    const bool useProbes = probes != nullptr;

    const size_t scratchStart = scratch.GetUsedSize();
    const int n = CullLights(node.worldAABB, node.localAABB, node.worldMatrix, node.invScale, layerMask, scratch,
        objectLightmapped || (!dualLightmaps && useProbes), dualLightmaps);

    const size_t blockOffset = out.GetUsedSize();
    // The block and its lights: at most one entry per culled light plus the faded add light.
    out.Append(sizeof(ForwardLightsBlock));
    auto block = [&]() -> ForwardLightsBlock& { return *out.At<ForwardLightsBlock>(blockOffset); };
    auto culled = [&](int i) -> const CulledLight& { return scratch.At<CulledLight>(scratchStart)[i]; };
    std::memset(block().sh, 0, sizeof(block().sh));
    block().mainLight = nullptr;
    block().addLightCount = 0;
    block().vertexLightCount = 0;
    block().lastAddLightFade = 1.0F;
    block().lastVertexLightFade = 1.0F;

    if (vertexLitOnly)
    {
        const int count = std::min(std::min(gGraphicsCaps.maxLights, 8), n);
        for (int i = 0; i < count; ++i)
            *static_cast<Light**>(out.Append(sizeof(Light*))) = culled(i).light;
        block().vertexLightCount = count;
        scratch.SetUsedSize(scratchStart);
        return;
    }

    const bool probeSkip = !dualLightmaps && useProbes;
    if (m_MainLight != nullptr && (m_MainLight->GetCullingMask() & layerMask) != 0 && !m_MainLight->HasCookie() &&
        !(probeSkip && IsAutoBaked(*m_MainLight)))
        block().mainLight = m_MainLight;

    const float kAmbientToSH = 3.5449078F;
    block().sh[0][0] = ambient.r * kAmbientToSH;
    block().sh[0][1] = ambient.g * kAmbientToSH;
    block().sh[0][2] = ambient.b * kAmbientToSH;

    // Add and vertex lights are gathered apart (at most n each) and laid out after the header at the end.
    Light** addLights = static_cast<Light**>(scratch.Append(sizeof(Light*) * size_t(n + 1)));
    const size_t addOffset = size_t(reinterpret_cast<uint8_t*>(addLights) - scratch.GetData());
    Light** vertexLights = static_cast<Light**>(scratch.Append(sizeof(Light*) * size_t(n + 1)));
    const size_t vertexOffset = size_t(reinterpret_cast<uint8_t*>(vertexLights) - scratch.GetData());
    addLights = scratch.At<Light*>(addOffset);
    vertexLights = scratch.At<Light*>(vertexOffset);
    int addCount = 0;
    int vertexCount = 0;
    int lastAutoAdd = -1;

    for (int i = 0; i < n; ++i)
    {
        const CulledLight& entry = culled(i);
        Light* light = entry.light;
        const int mode = light->GetRenderMode();
        const bool baked = light->GetType() == kLightArea ||
                           (light->GetActuallyLightmapped() && light->GetLightmappingMode() != kLightmappingRealtimeOnly);
        const bool canBeMain = !objectLightmapped || baked;
        if (light == block().mainLight && canBeMain)
            continue;
        if (block().mainLight == nullptr && light->GetType() == kLightDirectional && mode != kLightRenderModeNotImportant &&
            !light->HasCookie() && canBeMain)
        {
            block().mainLight = light;
            continue;
        }
        const bool pixel = mode == kLightRenderModeImportant || (mode == kLightRenderModeAuto && addCount < pixelLightLimit);
        if (pixel && !noAddPasses)
        {
            if (!entry.visible)
                continue;
            addLights[addCount++] = light;
            if (addCount == pixelLightLimit && mode != kLightRenderModeImportant)
                lastAutoAdd = i;
            continue;
        }
        if (objectLightmapped)
            continue;
        if (light->GetType() == kLightDirectional || vertexCount == 4)
            AddLightToSH(node, *light, block(), 1.0F);
        else
            vertexLights[vertexCount++] = light;
    }

    // Cross-fade the lights at the per-pixel and per-vertex cut-offs.
    auto importance = [&](int i) { return culled(i).importance; };
    int m = addCount + vertexCount - 1;
    const int k = lastAutoAdd;
    if (k > 0 && k < n - 1 && importance(k - 1) - importance(k + 1) < 1000.0F)
    {
        const float f = std::clamp((importance(k) - importance(k + 1)) / (importance(k - 1) - importance(k + 1) + 0.001F), 0.0F, 1.0F);
        block().lastAddLightFade = f;
        if (!objectLightmapped)
        {
            Light* faded = culled(k).light;
            if (faded->GetType() == kLightDirectional)
                AddLightToSH(node, *faded, block(), 1.0F - f);
            else
            {
                std::memmove(vertexLights + 1, vertexLights, sizeof(Light*) * size_t(vertexCount));
                vertexLights[0] = faded;
                ++vertexCount;
                if (vertexCount == 5)
                {
                    vertexCount = 4;
                    m = addCount + 2;
                }
            }
        }
    }
    if (vertexCount > 0)
    {
        block().lastVertexLightFade = 1.0F;
        if (m > 0 && m < n - 1 && importance(m - 1) - importance(m + 1) < 1000.0F)
            block().lastVertexLightFade = std::clamp(
                (importance(m) - importance(m + 1)) / (importance(m - 1) - importance(m + 1) + 0.001F), 0.0F, 1.0F);
    }

    block().addLightCount = addCount;
    block().vertexLightCount = vertexCount;
    Light** lights = static_cast<Light**>(out.Append(sizeof(Light*) * size_t(addCount + vertexCount)));
    addLights = scratch.At<Light*>(addOffset);
    vertexLights = scratch.At<Light*>(vertexOffset);
    std::copy(addLights, addLights + addCount, lights);
    std::copy(vertexLights, vertexLights + vertexCount, lights + addCount);

    if (useProbes)
    {
        float coefficients[27];
        int cell = -1;
        int lastCell = renderer->GetLastLightProbeTetIndex();
        Vector4f weights;
        float t = 0.0F;
        probes->GetInterpolatedLightProbe(renderer->GetLightProbeInterpolationPosition(&node), &lastCell, coefficients, cell, weights, t);
        renderer->SetLastLightProbeTetIndex(lastCell);
        for (int j = 0; j < 9; ++j)
            for (int ch = 0; ch < 3; ++ch)
                block().sh[j][ch] += coefficients[3 * j + ch];
    }

    scratch.SetUsedSize(scratchStart);
}

void LightManager::FindVertexLightsForObject(const VisibleNode& node, bool objectLightmapped, DumbMemoryBlock& out,
    DumbMemoryBlock& scratch, bool dualLightmaps) const
{
    BaseRenderer* renderer = node.renderer;
    const uint32_t layerMask = renderer != nullptr ? 1u << renderer->GetLayer() : 1u;
    const size_t scratchStart = scratch.GetUsedSize();
    const int n = CullLights(node.worldAABB, node.localAABB, node.worldMatrix, node.invScale, layerMask, scratch,
        objectLightmapped, dualLightmaps);
    const int count = std::min(std::min(gGraphicsCaps.maxLights, 8), n);
    // The count is padded to pointer alignment so that the lights after it can be read in place.
    const size_t offset = out.GetUsedSize();
    out.Append(sizeof(Light*));
    *out.At<int32_t>(offset) = count;
    Light** lights = static_cast<Light**>(out.Append(sizeof(Light*) * size_t(count)));
    for (int i = 0; i < count; ++i)
        lights[i] = scratch.At<CulledLight>(scratchStart)[i].light;
    scratch.SetUsedSize(scratchStart);
}

// ---------------------------------------------------------------------------------------------------------

void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight)
{
    Vector3f d;
    ColorRGBAf c = GammaToActiveColorSpace(light.GetColor());
    float scale;
    if (light.GetType() == kLightDirectional)
    {
        d = LightForward(light, Vector3f(0.0F, 0.0F, -1.0F));
        scale = light.GetIntensity();
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        d = NormalizeSafe(p - node.worldAABB.GetCenter());
        const Vector3f extent = node.localAABB.GetExtent() / node.invScale;
        const float r2 = SqrMagnitude(extent);
        const float range2 = light.GetRange() * light.GetRange();
        const float intensity = light.GetIntensity() * (r2 > range2 ? range2 / r2 : 1.0F);
        const float a = light.AttenuateApprox(std::max(r2, SqrMagnitude(node.worldAABB.GetCenter() - p)));
        scale = intensity * a;
    }
    const float x = d.x, y = d.y, z = d.z;
    const float basis[9] = {0.2820948F, -0.48860252F * y, 0.48860252F * z, -0.48860252F * x, 1.0925485F * x * y,
        -1.0925485F * y * z, 0.9461747F * (z * z - 0.33333334F), -1.0925485F * x * z, 0.54627424F * (x * x - y * y)};
    const float channels[3] = {c.r * scale, c.g * scale, c.b * scale};
    for (int ch = 0; ch < 3; ++ch)
    {
        const float k = channels[ch] * 2.0F * weight * 2.956793F;
        for (int j = 0; j < 9; ++j)
            block.sh[j][ch] += k * basis[j];
    }
}

void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params)
{
    const int base = ParamIndices().shAr;
    if (base < 0)
        return;
    for (int ch = 0; ch < 3; ++ch)
    {
        params.SetVectorParam(base + ch, Vector4f(-0.32573497F * sh[3][ch], -0.32573497F * sh[1][ch], 0.32573497F * sh[2][ch],
                                             0.28209478F * sh[0][ch] - 0.07884789F * sh[6][ch]));
        params.SetVectorParam(base + 3 + ch, Vector4f(0.2731371F * sh[4][ch], -0.2731371F * sh[5][ch], 0.23654369F * sh[6][ch],
                                                 -0.2731371F * sh[7][ch]));
    }
    params.SetVectorParam(base + 6, Vector4f(0.13656855F * sh[8][0], 0.13656855F * sh[8][1], 0.13656855F * sh[8][2], 1.0F));
}

void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    const LightingParamIndices& index = ParamIndices();
    SetSHConstants(block.sh, params);

    Vector4f posX(0, 0, 0, 0), posY(0, 0, 0, 0), posZ(0, 0, 0, 0), atten(1, 1, 1, 1);
    Vector4f colors[4] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    Light* const* vertexLights = block.GetLights() + block.addLightCount;
    for (int i = 0; i < block.vertexLightCount && i < 4; ++i)
    {
        const Light& light = *vertexLights[i];
        float w = 2.0F * light.GetIntensity();
        if (i == 0 && block.lastAddLightFade != 1.0F)
            w = (1.0F - block.lastAddLightFade) * 2.0F * light.GetIntensity();
        else if (i == block.vertexLightCount - 1)
            w *= block.lastVertexLightFade;
        const ColorRGBAf c = GammaToActiveColorSpace(light.GetColor());
        colors[i] = Vector4f(c.r * w, c.g * w, c.b * w, c.a * w);
        const Vector3f& p = light.GetWorldPosition();
        (&posX.x)[i] = p.x;
        (&posY.x)[i] = p.y;
        (&posZ.x)[i] = p.z;
        (&atten.x)[i] = Light::CalcQuadFac(light.GetRange());
    }
    if (block.vertexLightCount > 0)
    {
        params.SetVectorParam(index.lightPosX, posX);
        params.SetVectorParam(index.lightPosY, posY);
        params.SetVectorParam(index.lightPosZ, posZ);
        params.SetVectorParam(index.lightAtten, atten);
        for (int i = 0; i < 4; ++i)
            params.SetVectorParam(index.lightColor0 + i, colors[i]);
        g_ShaderKeywords.Enable(VertexLightKeyword());
    }
    else
        g_ShaderKeywords.Disable(VertexLightKeyword());

    Light* main = block.mainLight;
    if (main == nullptr)
    {
        params.SetVectorParam(index.mainLightColor, Vector4f(0, 0, 0, 0));
        return;
    }
    const Vector3f toLight = LightForward(*main, Vector3f(0.0F, 0.0F, -1.0F));
    params.SetVectorParam(index.worldSpaceLightPos, Vector4f(toLight.x, toLight.y, toLight.z, 0.0F));
    if (index.lightMatrix >= 0)
        main->GetMatrix(main->GetWorldToLightMatrix(), params.GetWritableMatrixParam(index.lightMatrix));
    main->SetLightKeyword();
    main->SetPropsToTintcraft(1.0F);
}

void LightManager::SetupForwardAddLight(Light* light, float fade)
{
    if (!IsGfxDevice() || light == nullptr)
        return;
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    const LightingParamIndices& index = ParamIndices();
    if (light->GetType() == kLightDirectional)
    {
        const Vector3f toLight = LightForward(*light, Vector3f(0.0F, 0.0F, -1.0F));
        params.SetVectorParam(index.worldSpaceLightPos, Vector4f(toLight.x, toLight.y, toLight.z, 0.0F));
    }
    else
    {
        const Vector3f& p = light->GetWorldPosition();
        params.SetVectorParam(index.worldSpaceLightPos, Vector4f(p.x, p.y, p.z, 1.0F));
    }
    if (index.lightMatrix >= 0)
        light->GetMatrix(light->GetWorldToLightMatrix(), params.GetWritableMatrixParam(index.lightMatrix));
    light->SetLightKeyword();
    light->SetPropsToTintcraft(fade);
}

void LightManager::SetupVertexLights(int count, Light* const* lights)
{
    if (!IsGfxDevice())
        return;
    const int n = std::min(gGraphicsCaps.maxLights, count);
    for (int i = 0; i < n; ++i)
        lights[i]->SetupVertexLight(i);
    GetGfxDevice().DisableLights(n);
}
