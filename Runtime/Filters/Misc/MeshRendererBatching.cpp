// MeshRenderer::RenderMultiple: runs of mesh-renderer instances that share one pass, drawn as static
// batches, dynamic batches or one by one.

#include <bit>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Player/BuildSettings.h"

namespace
{
const int kMaxDynamicBatchVertices = 300;
const int kMaxDynamicBatchVertexChannelValues = 900;
const size_t kMaxDynamicBatchTotalVertices = 65535;
const size_t kMaxDynamicBatchTotalIndices = 32000;

// What RenderMultiple needs of one instance, resolved once.
struct Instance
{
    const BatchInstanceData* data = nullptr;
    Mesh* mesh = nullptr;
    VBO* vbo = nullptr;
    const SubMesh* submesh = nullptr;
    uint32_t channels = 0;
    int staticBatchIndex = 0;
    bool partOfStaticBatch = false;
};

void Resolve(const BatchInstanceData& data, uint32_t sourceMask, Instance& out)
{
    MeshRenderer& renderer = static_cast<MeshRenderer&>(*data.renderer);
    out.data = &data;
    out.mesh = renderer.GetMeshUsedForRendering();
    out.vbo = out.mesh != nullptr ? out.mesh->GetSharedVBO(sourceMask) : nullptr;
    out.submesh = out.mesh != nullptr ? DrawUtil::PickSubMesh(*out.mesh, data.subsetIndex) : nullptr;
    out.channels = out.mesh != nullptr ? out.mesh->GetChannelsInVBO() & sourceMask : 0;
    out.staticBatchIndex = renderer.GetStaticBatchIndex();
    out.partOfStaticBatch = renderer.IsPartOfStaticBatch();
}

bool IsStrip(const SubMesh& submesh)
{
    return submesh.topology == kPrimitiveTriangleStripDeprecated;
}

bool FitsDynamicBatch(const Instance& instance, int channelCount)
{
    const Mesh& mesh = *instance.mesh;
    const SubMesh& submesh = *instance.submesh;
    return mesh.GetStreamCompression() == 0 && !mesh.GetIndexBuffer().empty() && int(submesh.vertexCount) <= kMaxDynamicBatchVertices &&
           int(submesh.vertexCount) * channelCount <= kMaxDynamicBatchVertexChannelValues;
}

void DrawOneByOne(const Instance* run, size_t count, const ChannelAssigns& channels, float inverseScale)
{
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < count; ++i)
    {
        const Instance& instance = run[i];
        if (instance.mesh == nullptr || instance.vbo == nullptr)
            continue;
        device.SetInverseScale(inverseScale);
        SetupObjectMatrix(instance.data->xform, instance.data->transformType);
        DrawUtil::DrawVBOMeshRaw(*instance.vbo, *instance.mesh, channels, instance.data->subsetIndex, instance.channels);
    }
}
} // namespace

bool MeshRenderer::CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, int vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() || vertexCount > kMaxDynamicBatchVertices)
        return false;
    return vertexCount * std::popcount(channelMask) <= kMaxDynamicBatchVertexChannelValues;
}

void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t sourceMask = channels.GetSourceMap();
    const int channelCount = std::popcount(sourceMask);
    const float inverseScale = device.GetInverseScale();
    const BuildSettings* settings = GetBuildSettingsPtr();
    const bool dynamicBatching = settings == nullptr || settings->enableDynamicBatching;

    dynamic_array<Instance> resolved(kMemRendererTemp);
    resolved.resize_initialized(count, Instance());
    for (size_t i = 0; i < count; ++i)
        Resolve(instances[i], sourceMask, resolved[i]);

    size_t start = 0;
    while (start < count)
    {
        const Instance& first = resolved[start];
        if (first.mesh == nullptr || first.vbo == nullptr || first.submesh == nullptr)
        {
            ++start;
            continue;
        }
        const int transformType = first.data->transformType;
        const int topology = first.submesh->topology;
        size_t indexTotal = first.submesh->indexCount + (IsStrip(*first.submesh) ? 1 : 0);
        size_t end = start + 1;

        if (first.staticBatchIndex != 0)
        {
            const size_t maxIndices = size_t(GfxDevice::GetMaxStaticBatchIndices());
            while (end < count)
            {
                const Instance& next = resolved[end];
                if (next.data->transformType != transformType || next.staticBatchIndex != first.staticBatchIndex || next.mesh == nullptr ||
                    next.submesh == nullptr || next.submesh->topology != topology || next.vbo != first.vbo || next.channels != first.channels)
                    break;
                const size_t added = next.submesh->indexCount + (IsStrip(*next.submesh) ? 3 : 0);
                if (indexTotal + added > maxIndices)
                    break;
                indexTotal += added;
                ++end;
            }
            IndexBufferData indices;
            first.mesh->GetIndexBufferData(indices);
            if (end - start >= 2 && indices.indices != nullptr)
            {
                device.BeginStaticBatching(channels, GfxPrimitiveType(topology));
                for (size_t i = start; i < end; ++i)
                {
                    // The whole run draws ranges of the first instance's combined mesh.
                    const SubMesh* submesh = DrawUtil::PickSubMesh(*first.mesh, resolved[i].data->subsetIndex);
                    device.StaticBatchMesh(submesh->firstVertex, submesh->vertexCount, indices, submesh->firstByte, submesh->indexCount);
                }
                device.EndStaticBatching(*first.vbo, first.data->xform, TransformType(transformType), int(first.mesh->GetChannelsInVBO()));
                first.mesh->SetCurrentCPUFence(device.InsertCPUFence());
            }
            else
                DrawOneByOne(&resolved[start], end - start, channels, inverseScale);
            start = end;
            continue;
        }

        const bool firstQualifies = dynamicBatching && FitsDynamicBatch(first, channelCount) &&
                                    (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStripDeprecated) &&
                                    indexTotal <= kMaxDynamicBatchTotalIndices - 1;
        if (!firstQualifies)
        {
            DrawOneByOne(&first, 1, channels, inverseScale);
            start = end;
            continue;
        }
        size_t vertexTotal = first.submesh->vertexCount;
        while (end < count)
        {
            const Instance& next = resolved[end];
            if (next.data->transformType != transformType || next.partOfStaticBatch || next.mesh == nullptr || next.submesh == nullptr ||
                next.submesh->topology != topology || !FitsDynamicBatch(next, channelCount) || next.vbo == nullptr ||
                next.channels != first.channels)
                break;
            const size_t vertices = vertexTotal + next.submesh->vertexCount;
            const size_t indicesTotal = indexTotal + next.submesh->indexCount + (IsStrip(*next.submesh) ? 3 : 0);
            if (vertices > kMaxDynamicBatchTotalVertices || indicesTotal > kMaxDynamicBatchTotalIndices)
                break;
            vertexTotal = vertices;
            indexTotal = indicesTotal;
            ++end;
        }
        if (vertexTotal == 0 || indexTotal == 0)
        {
            start = end;
            continue;
        }
        const bool tangentWorkaround = gGraphicsCaps.buggyDynamicBatchingWithTangents && (sourceMask & kShaderChannelMaskTangent);
        if (end - start == 1 || tangentWorkaround)
        {
            DrawOneByOne(&resolved[start], end - start, channels, inverseScale);
            start = end;
            continue;
        }
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginDynamicBatching(channels, first.channels, vertexTotal, indexTotal, GfxPrimitiveType(topology));
        for (size_t i = start; i < end; ++i)
        {
            const Instance& instance = resolved[i];
            VertexBufferData vertices;
            instance.mesh->GetVertexBufferData(vertices, first.channels);
            IndexBufferData indices;
            instance.mesh->GetIndexBufferData(indices);
            instance.mesh->SetCurrentCPUFence(fence);
            const SubMesh& submesh = *instance.submesh;
            device.DynamicBatchMesh(instance.data->xform, vertices, submesh.firstVertex, submesh.vertexCount, indices, submesh.firstByte,
                                    submesh.indexCount);
        }
        // The vertices are in world space; a uniform scale left in them makes the normals non-unit.
        int batchType = transformType;
        if (batchType & kUniformScaleTransform)
            batchType = (batchType & ~kUniformScaleTransform) | kNonUniformScaleTransform;
        device.SetInverseScale(1.0F);
        device.EndDynamicBatching(TransformType(batchType));
        device.InsertCPUFence();
        start = end;
    }
}
