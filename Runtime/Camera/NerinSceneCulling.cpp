// The scene's cull: nodes by planes or by the occlusion query, then the per-node tests, then the
// callback; bounds-culled animations; one-frame renderers.

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Nerin
{
namespace
{
    // Scenes of up to this many nodes keep their temporary handle lists on the stack.
    const size_t kStackHandleListBytes = 1999;

    // A temporary list of N handles: on the caller's stack when N * 4 + 15 bytes fit, else in the scene's
    // scratch array (kept from cull to cull, so a steady frame allocates nothing), else, for a cull nested
    // in another cull's callback, from the temporary renderer label.
    class TemporaryHandleList
    {
    public:
        TemporaryHandleList(size_t count, void* stackMemory, dynamic_array<int>& scratch, bool& scratchInUse)
            : m_Heap(nullptr), m_ScratchInUse(nullptr)
        {
            const size_t bytes = count * sizeof(int) + 15;
            if (bytes <= kStackHandleListBytes)
                m_Handles = static_cast<int*>(stackMemory);
            else if (!scratchInUse)
            {
                scratchInUse = true;
                m_ScratchInUse = &scratchInUse;
                if (scratch.size() < count)
                    scratch.resize_uninitialized(count);
                m_Handles = scratch.data();
            }
            else
                m_Handles = static_cast<int*>(m_Heap = NERIN_MALLOC_ALIGNED(kMemRendererTemp, bytes, 16));
        }
        ~TemporaryHandleList()
        {
            if (m_Heap != nullptr)
                NERIN_FREE(kMemRendererTemp, m_Heap);
            if (m_ScratchInUse != nullptr)
                *m_ScratchInUse = false;
        }
        TemporaryHandleList(const TemporaryHandleList&) = delete;
        TemporaryHandleList& operator=(const TemporaryHandleList&) = delete;
        int* Get() const { return m_Handles; }

    private:
        int* m_Handles;
        void* m_Heap;
        bool* m_ScratchInUse;
    };

    inline bool BoxInsidePlanes(const AABB& box, const Plane* planes, int planeCount)
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        for (int i = 0; i < planeCount; ++i)
        {
            const Vector3f& n = planes[i].normal;
            if (n.x * c.x + n.y * c.y + n.z * c.z + planes[i].distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y +
                    std::fabs(n.z) * e.z < 0.0F)
                return false;
        }
        return true;
    }

    // Four floats processed together (the compiler's vector type; SSE on x86-64).
    typedef float Float4 __attribute__((vector_size(16)));
    typedef int Int4 __attribute__((vector_size(16)));

    // The culling planes laid out for the box test of many boxes: the normals, their absolute values and
    // the distances of four planes per row, so that the planes of one box are tested together and without
    // a branch. Rows are padded with planes every box passes.
    struct PlaneRows
    {
        enum { kRows = (kMaxCullingPlanes + 3) / 4 };

        PlaneRows(const Plane* planes, int planeCount)
        {
            count = std::min(std::max(planeCount, 0), int(kMaxCullingPlanes));
            rows = (count + 3) / 4;
            for (int r = 0; r < kRows; ++r)
                for (int k = 0; k < 4; ++k)
                {
                    const int i = r * 4 + k;
                    const bool real = i < count;
                    const Vector3f n = real ? planes[i].normal : Vector3f(0.0F, 0.0F, 0.0F);
                    nx[r][k] = n.x;
                    ny[r][k] = n.y;
                    nz[r][k] = n.z;
                    ax[r][k] = std::fabs(n.x);
                    ay[r][k] = std::fabs(n.y);
                    az[r][k] = std::fabs(n.z);
                    d[r][k] = real ? planes[i].distance : 1.0F;
                }
        }
        bool Inside(const AABB& box) const
        {
            const Float4 cx = {box.m_Center.x, box.m_Center.x, box.m_Center.x, box.m_Center.x};
            const Float4 cy = {box.m_Center.y, box.m_Center.y, box.m_Center.y, box.m_Center.y};
            const Float4 cz = {box.m_Center.z, box.m_Center.z, box.m_Center.z, box.m_Center.z};
            const Float4 ex = {box.m_Extent.x, box.m_Extent.x, box.m_Extent.x, box.m_Extent.x};
            const Float4 ey = {box.m_Extent.y, box.m_Extent.y, box.m_Extent.y, box.m_Extent.y};
            const Float4 ez = {box.m_Extent.z, box.m_Extent.z, box.m_Extent.z, box.m_Extent.z};
            const Float4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
            Int4 outside = {0, 0, 0, 0};
            for (int r = 0; r < rows; ++r)
            {
                const Float4 reach = nx[r] * cx + ny[r] * cy + nz[r] * cz + d[r] + ax[r] * ex + ay[r] * ey + az[r] * ez;
                outside |= reach < zero;
            }
            return (outside[0] | outside[1] | outside[2] | outside[3]) == 0;
        }
        Float4 nx[kRows], ny[kRows], nz[kRows], ax[kRows], ay[kRows], az[kRows], d[kRows];
        int count;
        int rows;
    };

    // Appends the handle of every box inside all planes, in handle order; returns the new count.
    size_t CollectInsidePlanes(const AABB* bounds, size_t first, size_t last, const CullingParameters& parameters, int* out, size_t count)
    {
        const PlaneRows rows(parameters.cullingPlanes, parameters.cullingPlaneCount);
        for (size_t i = first; i < last; ++i)
        {
            out[count] = int(i);
            count += rows.Inside(bounds[i]) ? 1 : 0;
        }
        return count;
    }

    void FreeOcclusionRegion(const CullingParameters& parameters)
    {
        // The region was built at the start of its memory and needs no destructor call.
        if (parameters.occlusionRegion != nullptr)
            NERIN_FREE(kMemRendererTemp, static_cast<void*>(parameters.occlusionRegion));
        parameters.occlusionRegion = nullptr;
    }
}

void ExtractOcclusionCameraFromCullingParameters(const CullingParameters& parameters, OcclusionCamera& camera)
{
    if (parameters.cullingPlaneCount > 6)
        camera.SetUserClipPlanes(parameters.cullingPlanes + 6, std::min(int(parameters.cullingPlaneCount), int(kMaxCullingPlanes)) - 6);
    camera.Set(parameters.worldToClipMatrix, parameters.position);
}

bool IsAABBFrustumAndOcclusionVisible(const CullingParameters& parameters, const AABB& bounds)
{
    if (parameters.occlusionRegion != nullptr)
        return parameters.occlusionRegion->IsAABBVisible(bounds.GetMin(), bounds.GetMax());
    return BoxInsidePlanes(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount);
}

bool Scene::IsLayerDistanceCulled(uint32_t layer, const AABB& bounds, const CullingParameters& parameters)
{
    if (layer >= uint32_t(kLayerCount))
        return false;
    const float distance = parameters.layerCullDistances[layer];
    if (parameters.layerCull == kLayerCullPlanar)
    {
        const Plane plane(parameters.cullingPlanes[5].normal, distance);
        return !BoxInsidePlanes(bounds, &plane, 1);
    }
    if (parameters.layerCull == kLayerCullSpherical && distance != 0.0F)
        return SqrMagnitude(bounds.m_Center - parameters.position) > distance * distance;
    return false;
}

bool Scene::IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters) const
{
    if (node.layer >= uint32_t(kLayerCount) || (parameters.cullingMask & (1u << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.disable)
        return false;
    if (node.lodIndexMask != 0)
    {
        const uint32_t active = parameters.lodMasks != nullptr && node.lodGroup < parameters.lodMaskCount ? parameters.lodMasks[node.lodGroup] : 0u;
        if ((node.lodIndexMask & active) == 0)
            return false;
    }
    return !IsLayerDistanceCulled(node.layer, bounds, parameters);
}

void Scene::CullList(CullCallback callback, void* userData, const CullingParameters& parameters)
{
    const size_t nodeCount = m_RendererNodes.size();
    alignas(16) unsigned char candidateMemory[kStackHandleListBytes + 1];
    TemporaryHandleList candidateList(nodeCount, candidateMemory, m_CullScratch[0], m_CullScratchInUse[0]);
    int* candidates = candidateList.Get();
    size_t candidateCount = 0;

    RecalculateDirtyBounds();
    const AABB* bounds = m_BoundingBoxes.data();

    if (m_OcclusionQuery == nullptr || !parameters.useOcclusionCulling)
        candidateCount = CollectInsidePlanes(bounds, 0, nodeCount, parameters, candidates, 0);
    else
    {
        const int bakedCount = int(std::min(size_t(GetBakedObjectCount()), nodeCount));
        alignas(16) unsigned char indexMemory[kStackHandleListBytes + 1];
        TemporaryHandleList indexList(nodeCount, indexMemory, m_CullScratch[1], m_CullScratchInUse[1]);
        OcclusionIndexList visible(indexList.Get(), bakedCount);

        OcclusionCamera camera;
        ExtractOcclusionCameraFromCullingParameters(parameters, camera);

        void* regionMemory = NERIN_MALLOC_ALIGNED(kMemRendererTemp, kOcclusionRegionBytes, 16);
        OcclusionRegion* region = GetOcclusionKit().InitRegion(regionMemory, kOcclusionRegionBytes);
        if (region == nullptr)
            NERIN_FREE(kMemRendererTemp, regionMemory);
        else
            Assert(static_cast<void*>(region) == regionMemory);
        parameters.occlusionRegion = region;

        m_OcclusionQuery->SetVisibilityRegionOutput(region);
        m_OcclusionQuery->QueryCameraVisibility(m_OcclusionQueryFlags, visible, camera);
        m_OcclusionQuery->SetVisibilityRegionOutput(nullptr);

        const bool frustumCulled = m_OcclusionQuery->SupportsFrustumCulling();
        const int* visibleObjects = visible.GetBuffer();
        const int visibleCount = std::min(visible.GetSize(), bakedCount);
        for (int k = 0; k < visibleCount; ++k)
        {
            const int index = visibleObjects[k];
            if (index < 0 || index >= bakedCount)
                continue;
            if (frustumCulled || BoxInsidePlanes(bounds[index], parameters.cullingPlanes, parameters.cullingPlaneCount))
                candidates[candidateCount++] = index;
        }
        for (size_t i = size_t(bakedCount); i < nodeCount; ++i)
            if (IsAABBFrustumAndOcclusionVisible(parameters, bounds[i]))
                candidates[candidateCount++] = int(i);
    }

    size_t kept = 0;
    for (size_t k = 0; k < candidateCount; ++k)
    {
        const int handle = candidates[k];
        if (IsNodeVisible(m_RendererNodes[size_t(handle)], bounds[handle], parameters))
            candidates[kept++] = handle;
    }
    candidateCount = kept;

    kept = 0;
    for (size_t k = 0; k < candidateCount; ++k)
    {
        const int handle = candidates[k];
        if (callback(userData, m_RendererNodes[size_t(handle)], m_BoundingBoxes[size_t(handle)]))
            candidates[kept++] = handle;
    }

    uint8_t* visibility = m_VisibilityBits.data();
    for (size_t k = 0; k < kept; ++k)
        visibility[candidates[k]] |= kVisibleThisFrame;
}

void Scene::CullIntermediateObjects(CullCallback callback, void* userData, IntermediateRendererList& renderers,
                                    const CullingParameters& parameters)
{
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        IntermediateRenderer* renderer = renderers[i];
        if (renderer == nullptr)
            continue;
        const AABB& bounds = renderer->m_TransformInfo.worldAABB;
        if (IsAABBFrustumAndOcclusionVisible(parameters, bounds) && IsNodeVisible(renderer->GetNode(), bounds, parameters))
            callback(userData, renderer->GetNode(), bounds);
    }
}

void Scene::Cull(const CullingParameters& parameters, CullCallback callback, void* userData, IntermediateRendererList* cameraRenderers)
{
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        parameters.lodMasks = lod->CalculateLODMasks(parameters);
        parameters.lodMaskCount = lod->GetLODMaskCount();
    }

    CullList(callback, userData, parameters);

    // Bounds-culled animations: the list is detached and each animation relinked as it is visited, so
    // that what the calls do to the list does not disturb the walk.
    List<SceneCulledAnimation> pending;
    pending.append(m_AnimationList);
    while (!pending.empty())
    {
        ListNode<SceneCulledAnimation>* node = pending.begin();
        SceneCulledAnimation* animation = node->GetData();
        m_AnimationList.push_back(*node);
        if (animation->m_SeenThisFrame)
            continue;
        const uint32_t layer = animation->GetCullingLayer();
        if (layer >= uint32_t(kLayerCount) || (parameters.cullingMask & (1u << layer)) == 0)
            continue;
        AABB bounds;
        animation->GetWorldAABB(bounds);
        if (IsAABBFrustumAndOcclusionVisible(parameters, bounds) && !IsLayerDistanceCulled(layer, bounds, parameters))
        {
            animation->m_SeenThisFrame = true;
            animation->SetVisibleBounds(true);
        }
    }

    CullIntermediateObjects(callback, userData, m_IntermediateRenderers, parameters);
    if (cameraRenderers != nullptr)
        CullIntermediateObjects(callback, userData, *cameraRenderers, parameters);

    parameters.lodMasks = nullptr;
    parameters.lodMaskCount = 0;
    FreeOcclusionRegion(parameters);

    NotifyVisible();
}
}
