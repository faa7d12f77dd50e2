#include "Runtime/Mesh/VertexCacheOptimizer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    typedef dynamic_array<uint8_t, 16, kMemGeometryTempId> VertexCacheFlags;

    bool VertexCacheIndicesInRange(const uint32_t* indices, uint32_t triangleCount, uint32_t vertexCount)
    {
        for (size_t i = 0; i < size_t(triangleCount) * 3; ++i)
            if (indices[i] >= vertexCount)
                return false;
        return true;
    }

    // The shared loop of both kernels: `prefer(score, bestScore)` says whether a triangle replaces the
    // kept one, and a triangle scoring `takeAtOnce` ends the scan.
    template<class Prefer>
    void VertexCacheReorder(SimulatedVertexCache& cache, uint32_t* out, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount,
                            int initialBest, int takeAtOnce, Prefer prefer)
    {
        VertexCacheFlags inCache;
        inCache.resize_initialized(vertexCount, 0);
        VertexCacheFlags emitted;
        emitted.resize_initialized(triangleCount, 0);
        for (uint32_t step = 0; step < triangleCount; ++step)
        {
            uint32_t best = triangleCount;
            int bestScore = initialBest;
            for (uint32_t t = 0; t < triangleCount; ++t)
            {
                if (emitted[t])
                    continue;
                const uint32_t* tri = indices + size_t(t) * 3;
                const int score = 1 + inCache[tri[0]] + inCache[tri[1]] + inCache[tri[2]];
                if (prefer(score, bestScore))
                {
                    best = t;
                    bestScore = score;
                    if (score == takeAtOnce)
                        break;
                }
            }
            const uint32_t* tri = indices + size_t(best) * 3;
            uint32_t* dst = out + size_t(step) * 3;
            dst[0] = tri[0];
            dst[1] = tri[1];
            dst[2] = tri[2];
            emitted[best] = 1;
            cache.Push(tri[0], inCache.data());
            cache.Push(tri[1], inCache.data());
            cache.Push(tri[2], inCache.data());
        }
    }

    template<class Kernel, class Run>
    void VertexCacheProcessSubmeshes(Mesh& mesh, Run run)
    {
        const int submeshCount = mesh.GetSubMeshCount();
        MeshIndexList triangles;
        MeshIndexList reordered;
        for (int s = 0; s < submeshCount; ++s)
        {
            mesh.GetTriangles(triangles, s);
            reordered.resize_uninitialized(triangles.size());
            Kernel kernel;
            if (!run(kernel, reordered.data(), uint32_t(mesh.GetVertexCount()), triangles.data(), uint32_t(triangles.size() / 3)))
            {
                ErrorStringObject("Vertex cache optimization skipped a submesh: it indexes vertices the mesh does not have.", &mesh);
                continue;
            }
            mesh.SetIndices(reordered.data(), int(reordered.size()), s, kPrimitiveTriangles);
        }
    }

    // One vertex's bytes of every channel of `mask`, from vertex `from` of `source` to vertex `to` of
    // `destination`; both share the layout of their channels.
    void VertexCacheCopyVertex(const VertexData& source, uint32_t from, VertexData& destination, uint32_t to, uint32_t mask)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ShaderChannel channel = ShaderChannel(c);
            if (!(mask & (1u << c)) || !source.HasChannel(channel))
                continue;
            const ChannelInfo& info = source.GetChannel(c);
            const size_t bytes = size_t(GetChannelFormatSize(info.format)) * info.dimension;
            std::memcpy(destination.GetChannelDataPtr(channel) + size_t(to) * destination.GetChannelStride(channel),
                        source.GetChannelDataPtr(channel) + size_t(from) * source.GetChannelStride(channel), bytes);
        }
    }
}

SimulatedVertexCache::SimulatedVertexCache()
{
    std::fill(m_Slots, m_Slots + kCacheSize, kEmptySlot);
}

void SimulatedVertexCache::Push(uint32_t v, uint8_t* inCacheFlags)
{
    if (inCacheFlags[v])
        return;
    if (m_Slots[0] != kEmptySlot)
        inCacheFlags[m_Slots[0]] = 0;
    std::memmove(m_Slots, m_Slots + 1, sizeof(uint32_t) * (kCacheSize - 1));
    m_Slots[kCacheSize - 1] = v;
    inCacheFlags[v] = 1;
}

bool VertexCacheOptimizer::OptimizeTriangles(uint32_t* outIndices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount)
{
    if (!VertexCacheIndicesInRange(indices, triangleCount, vertexCount))
        return false;
    VertexCacheReorder(m_Cache, outIndices, vertexCount, indices, triangleCount, 0, 4, [](int score, int best) { return score > best; });
    return true;
}

bool VertexCacheDeOptimizer::DeOptimizeTriangles(uint32_t* outIndices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount)
{
    if (!VertexCacheIndicesInRange(indices, triangleCount, vertexCount))
        return false;
    VertexCacheReorder(m_Cache, outIndices, vertexCount, indices, triangleCount, 5, 1, [](int score, int best) { return score <= best; });
    return true;
}

void OptimizeIndexBuffers(Mesh& mesh)
{
    VertexCacheProcessSubmeshes<VertexCacheOptimizer>(
        mesh, [](VertexCacheOptimizer& kernel, uint32_t* out, uint32_t vertexCount, const uint32_t* in, uint32_t triangleCount) {
            return kernel.OptimizeTriangles(out, vertexCount, in, triangleCount);
        });
}

void DeOptimizeIndexBuffers(Mesh& mesh)
{
    VertexCacheProcessSubmeshes<VertexCacheDeOptimizer>(
        mesh, [](VertexCacheDeOptimizer& kernel, uint32_t* out, uint32_t vertexCount, const uint32_t* in, uint32_t triangleCount) {
            return kernel.DeOptimizeTriangles(out, vertexCount, in, triangleCount);
        });
}

void OptimizeReorderVertexBuffer(Mesh& mesh)
{
    const VertexData& current = mesh.GetVertexData();
    const uint32_t oldCount = current.GetVertexCount();
    if (oldCount > 0 && current.GetDataPtr() == nullptr)
        return;

    // The submeshes' triangles renumbered in order of first use. The indices are stored only after the
    // vertices have moved, so that each submesh's bounds come from the positions its indices name.
    const int submeshCount = mesh.GetSubMeshCount();
    std::vector<int32_t> newToOld(oldCount, -1), oldToNew(oldCount, -1);
    std::vector<MeshIndexList> lists(static_cast<size_t>(submeshCount));
    uint32_t next = 0;
    for (int s = 0; s < submeshCount; ++s)
    {
        MeshIndexList& list = lists[size_t(s)];
        mesh.GetTriangles(list, s);
        for (uint32_t& index : list)
        {
            if (index >= oldCount)
            {
                ErrorStringObject("Vertex reordering skipped: the mesh indexes vertices it does not have.", &mesh);
                return;
            }
            if (oldToNew[index] < 0)
            {
                oldToNew[index] = int32_t(next);
                newToOld[next] = int32_t(index);
                ++next;
            }
            index = uint32_t(oldToNew[index]);
        }
    }

    // The vertices as they are, and the bone weights set aside while the vertices are resized.
    const uint32_t channels = current.GetChannelMask();
    VertexData copy(current, channels, current.GetStreamsLayout(), current.GetChannelsLayout());
    const std::vector<BoneInfluence> oldSkin = mesh.GetBoneWeights();
    if (!oldSkin.empty())
        mesh.SetBoneWeights(nullptr, 0);

    mesh.ResizeVertices(next, channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    VertexData gathered;
    gathered.Resize(next, channels, copy.GetStreamsLayout(), copy.GetChannelsLayout());
    for (uint32_t j = 0; j < next; ++j)
        VertexCacheCopyVertex(copy, uint32_t(newToOld[j]), gathered, j, channels);
    CopyVertexDataChannels(next, channels & mesh.GetVertexData().GetChannelMask(), gathered, mesh.GetVertexDataForWriting());

    if (!oldSkin.empty())
    {
        std::vector<BoneInfluence> skin(next);
        for (uint32_t j = 0; j < next; ++j)
            skin[j] = oldSkin[size_t(newToOld[j])];
        mesh.SetBoneWeights(skin.data(), int(next));
    }

    for (int s = 0; s < submeshCount; ++s)
        mesh.SetIndices(lists[size_t(s)].data(), int(lists[size_t(s)].size()), s, kPrimitiveTriangles);

    // Blend-shape offsets follow their vertex; those of dropped vertices go, and each shape's run is
    // rebuilt over what it keeps.
    std::vector<MeshBlendShapeVertex>& shapeVertices = mesh.GetShapeVertices();
    if (!mesh.GetShapes().empty() || !shapeVertices.empty())
    {
        std::vector<MeshBlendShape> shapes = mesh.GetShapes();
        std::vector<MeshBlendShapeVertex> kept;
        kept.reserve(shapeVertices.size());
        for (MeshBlendShape& shape : shapes)
        {
            const size_t first = std::min<size_t>(shape.firstVertex, shapeVertices.size());
            const size_t end = std::min<size_t>(first + shape.vertexCount, shapeVertices.size());
            shape.firstVertex = uint32_t(kept.size());
            for (size_t k = first; k < end; ++k)
            {
                const int32_t old = shapeVertices[k].index;
                if (old < 0 || uint32_t(old) >= oldCount || oldToNew[size_t(old)] < 0)
                    continue;
                kept.push_back(shapeVertices[k]);
                kept.back().index = oldToNew[size_t(old)];
            }
            shape.vertexCount = uint32_t(kept.size()) - shape.firstVertex;
        }
        shapeVertices.swap(kept);
        mesh.SwapShapesVector(shapes);
    }

    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
}
