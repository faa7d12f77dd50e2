// Static and dynamic batching shared by every device, and the immediate light-volume shapes. The batch
// state is process-wide: one static and one dynamic batch at a time, on the thread driving the device.

#include "Runtime/GfxDevice/GfxDeviceBatching.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kStaticBatchIndexBytes = 64000;
const int kMaxStaticBatchIndices = kStaticBatchIndexBytes / 2;

struct StaticBatchState
{
    uint16_t* indices = nullptr;
    ChannelAssigns channels;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    size_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t meshCount = 0;
    uint32_t firstVertex = 0xFFFFFFFF;
    uint32_t endVertex = 0;
    GfxTimeTicks startTime = 0;
    bool open = false;
};

struct DynamicBatchState
{
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    size_t maxVertices = 0;
    size_t maxIndices = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t stride = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    size_t indexCount = 0;
    size_t vertexCount = 0;
    uint32_t meshCount = 0;
    GfxTimeTicks startTime = 0;
    bool open = false;
};

StaticBatchState s_Static;
DynamicBatchState s_Dynamic;

void CountBatch(GfxDevice& device, GfxPrimitiveType topology, size_t indexCount, size_t vertexCount, uint32_t meshCount, GfxTimeTicks elapsed)
{
    device.GetFrameStats().AddBatch(GetPrimitiveCount(int(indexCount), topology), int(vertexCount), int(meshCount), elapsed);
}
} // namespace

int GfxDevice::GetMaxStaticBatchIndices()
{
    return kMaxStaticBatchIndices;
}

void GfxDevice::ClearStaticBatchIndices()
{
    if (s_Static.indices != nullptr)
        NERIN_FREE(kMemBatchedGeometry, s_Static.indices);
    s_Static.indices = nullptr;
}

size_t TransformIndices(uint16_t* dest, const void* indexData, size_t firstIndexByte, size_t indexCount, size_t firstVertex, size_t baseVertex,
                        bool strip)
{
    const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indexData) + firstIndexByte);
    const uint16_t offset = uint16_t(baseVertex - firstVertex);
    uint16_t* out = dest;
    if (strip && baseVertex != 0 && indexCount > 0)
    {
        out[0] = out[-1];
        out[1] = uint16_t(src[0] + offset);
        out += 2;
    }
    for (size_t i = 0; i < indexCount; ++i)
        *out++ = uint16_t(src[i] + offset);
    if (strip && (indexCount & 1) && indexCount > 0)
    {
        *out = out[-1];
        ++out;
    }
    return size_t(out - dest);
}

void AppendMeshIndices(uint16_t* dest, size_t& count, const uint16_t* src, size_t srcCount, bool strip)
{
    if (srcCount == 0)
        return;
    uint16_t* out = dest + count;
    if (strip && count != 0)
    {
        out[0] = out[-1];
        out[1] = src[0];
        out += 2;
    }
    std::memcpy(out, src, srcCount * sizeof(uint16_t));
    out += srcCount;
    if (strip && (srcCount & 1))
    {
        *out = out[-1];
        ++out;
    }
    count = size_t(out - dest);
}

size_t TransformVertices(uint8_t* dest, const Matrix4x4f& xform, const VertexBufferData& vertices, size_t firstVertex, size_t vertexCount,
                         uint32_t channelMask)
{
    // The channels present, in output order, resolved once for the whole mesh.
    struct Source
    {
        int channel;
        const uint8_t* data; // null: the mesh lacks the channel, zeros are written
        size_t stride;
        int size;
    };
    Source sources[kShaderChannelCount];
    int sourceCount = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        Source& source = sources[sourceCount++];
        source.channel = c;
        source.data = nullptr;
        source.stride = 0;
        source.size = VBO::GetDefaultChannelByteSize(c);
        const ChannelInfo& info = vertices.channels[c];
        if (!info.IsValid() || info.stream >= kMaxVertexStreams || vertices.buffer == nullptr)
            continue;
        const StreamInfo& stream = vertices.streams[info.stream];
        source.stride = stream.stride;
        source.data = vertices.buffer + firstVertex * stream.stride + stream.offset + info.offset;
    }

    uint8_t* out = dest;
    for (size_t v = 0; v < vertexCount; ++v)
    {
        for (int i = 0; i < sourceCount; ++i)
        {
            const Source& source = sources[i];
            if (source.data == nullptr)
            {
                std::memset(out, 0, size_t(source.size));
                out += source.size;
                continue;
            }
            const uint8_t* in = source.data + v * source.stride;
            switch (source.channel)
            {
                case kShaderChannelVertex:
                {
                    Vector3f p;
                    std::memcpy(&p, in, sizeof(p));
                    p = xform.MultiplyPoint3(p);
                    std::memcpy(out, &p, sizeof(p));
                    break;
                }
                case kShaderChannelNormal:
                {
                    Vector3f n;
                    std::memcpy(&n, in, sizeof(n));
                    n = xform.MultiplyVector3(n);
                    std::memcpy(out, &n, sizeof(n));
                    break;
                }
                case kShaderChannelTangent:
                {
                    float t[4];
                    std::memcpy(t, in, sizeof(t));
                    const Vector3f d = xform.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                    const float r[4] = {d.x, d.y, d.z, t[3]};
                    std::memcpy(out, r, sizeof(r));
                    break;
                }
                default:
                    std::memcpy(out, in, size_t(source.size));
                    break;
            }
            out += source.size;
        }
    }
    return vertexCount;
}

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (s_Static.indices == nullptr)
        s_Static.indices = static_cast<uint16_t*>(NERIN_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexBytes, 32));
    s_Static.startTime = GfxStatsUpTime();
    s_Static.channels = channels;
    s_Static.topology = topology;
    s_Static.indexCount = 0;
    s_Static.vertexCount = 0;
    s_Static.meshCount = 0;
    s_Static.firstVertex = 0xFFFFFFFF;
    s_Static.endVertex = 0;
    s_Static.open = true;
}

void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!s_Static.open || s_Static.indices == nullptr || indices.indices == nullptr)
        return;
    const bool strip = s_Static.topology == kPrimitiveTriangleStripDeprecated;
    // Room for the indices plus, for a strip, the two joining indices (after the first mesh) and the
    // padding index of an odd count; a batch may fill the buffer exactly.
    const size_t joins = strip && s_Static.indexCount != 0 ? 2 : 0;
    const size_t padding = strip && (indexCount & 1) ? 1 : 0;
    if (s_Static.indexCount + joins + indexCount + padding > size_t(kMaxStaticBatchIndices))
    {
        ErrorString("Static batch index buffer overflow: mesh skipped");
        return;
    }
    s_Static.vertexCount += vertexCount;
    if (firstVertex < s_Static.firstVertex)
        s_Static.firstVertex = firstVertex;
    if (firstVertex + vertexCount > s_Static.endVertex)
        s_Static.endVertex = firstVertex + vertexCount;
    const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
    AppendMeshIndices(s_Static.indices, s_Static.indexCount, src, indexCount, strip);
    s_Static.meshCount++;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int)
{
    if (!s_Static.open)
        return;
    SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    vbo.DrawCustomIndexed(s_Static.channels, s_Static.indices, uint32_t(s_Static.indexCount), s_Static.topology, s_Static.firstVertex,
                          s_Static.endVertex, s_Static.vertexCount);
    CountBatch(*this, s_Static.topology, s_Static.indexCount, s_Static.vertexCount, s_Static.meshCount, GfxStatsUpTime() - s_Static.startTime);
    s_Static.open = false;
}

bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices, size_t maxIndices,
                                     GfxPrimitiveType topology)
{
    s_Dynamic.startTime = GfxStatsUpTime();
    s_Dynamic.channels = channels;
    s_Dynamic.channelMask = channelMask;
    s_Dynamic.maxVertices = maxVertices;
    s_Dynamic.maxIndices = maxIndices;
    s_Dynamic.topology = topology;
    s_Dynamic.indexCount = 0;
    s_Dynamic.vertexCount = 0;
    s_Dynamic.meshCount = 0;
    s_Dynamic.stride = uint32_t(GetVertexSize(channelMask));
    void* vertices = nullptr;
    void* indices = nullptr;
    const DynamicVBO::RenderMode mode =
        topology == kPrimitiveTriangleStripDeprecated ? DynamicVBO::kDrawIndexedTriangleStrip : DynamicVBO::kDrawIndexedTriangles;
    s_Dynamic.open = GetDynamicVBO().GetChunk(channelMask, uint32_t(maxVertices), uint32_t(maxIndices), mode, &vertices, &indices);
    s_Dynamic.vertexWrite = static_cast<uint8_t*>(vertices);
    s_Dynamic.indexWrite = static_cast<uint16_t*>(indices);
    return s_Dynamic.open;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                 const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!s_Dynamic.open || indices.indices == nullptr)
        return;
    const bool strip = s_Dynamic.topology == kPrimitiveTriangleStripDeprecated;
    // The chunk holds what BeginDynamicBatching announced; a mesh that would overrun it is skipped.
    const size_t indexRoom = indexCount + (strip ? 3 : 0);
    if (s_Dynamic.indexCount + indexRoom > s_Dynamic.maxIndices || s_Dynamic.vertexCount + vertexCount > s_Dynamic.maxVertices)
    {
        ErrorString("Dynamic batch exceeds its announced size: mesh skipped");
        return;
    }
    const size_t written = TransformIndices(s_Dynamic.indexWrite, indices.indices, firstIndexByte, indexCount, firstVertex, s_Dynamic.vertexCount, strip);
    const size_t verts = TransformVertices(s_Dynamic.vertexWrite, matrix, vertices, firstVertex, vertexCount, s_Dynamic.channelMask);
    s_Dynamic.indexWrite += written;
    s_Dynamic.vertexWrite += verts * s_Dynamic.stride;
    s_Dynamic.indexCount += written;
    s_Dynamic.vertexCount += verts;
    s_Dynamic.meshCount++;
}

void GfxDevice::EndDynamicBatching(TransformType transformType)
{
    if (!s_Dynamic.open)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(uint32_t(s_Dynamic.vertexCount), uint32_t(s_Dynamic.indexCount));
    SetWorldMatrixAndType(Matrix4x4f::identity.GetPtr(), transformType);
    vbo.DrawChunk(s_Dynamic.channels);
    CountBatch(*this, s_Dynamic.topology, s_Dynamic.indexCount, s_Dynamic.vertexCount, s_Dynamic.meshCount, GfxStatsUpTime() - s_Dynamic.startTime);
    s_Dynamic.open = false;
}

void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    m_Stats.AddBatch(batchedTris, batchedVerts, batchedCalls, 0);
}

namespace
{
const float kDodecahedronCorners[20][3] = {
    {0.607F, 0.0F, 0.795F}, {0.188F, 0.577F, 0.795F}, {-0.491F, 0.357F, 0.795F}, {-0.491F, -0.357F, 0.795F}, {0.188F, -0.577F, 0.795F},
    {0.982F, 0.0F, 0.188F}, {0.795F, 0.577F, -0.188F}, {0.304F, 0.934F, 0.188F}, {-0.304F, 0.934F, -0.188F}, {-0.795F, 0.577F, 0.188F},
    {-0.982F, 0.0F, -0.188F}, {-0.795F, -0.577F, 0.188F}, {-0.304F, -0.934F, -0.188F}, {0.304F, -0.934F, 0.188F}, {0.795F, -0.577F, -0.188F},
    {0.491F, 0.357F, -0.795F}, {-0.188F, 0.577F, -0.795F}, {-0.607F, 0.0F, -0.795F}, {-0.188F, -0.577F, -0.795F}, {0.491F, -0.357F, -0.795F},
};

const int kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4}, {0, 5, 6, 7, 1}, {1, 7, 8, 9, 2}, {2, 9, 10, 11, 3}, {3, 11, 12, 13, 4}, {4, 13, 14, 5, 0},
    {15, 16, 8, 7, 6}, {16, 17, 10, 9, 8}, {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14}, {15, 19, 18, 17, 16},
};

// Corners of the six box faces in units of scale from the centre.
const signed char kBoxCorners[24][3] = {
    {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
    {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
    {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},
    {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1},
    {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
    {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1},
};

// The dodecahedron's faces touch the sphere of radius scale.
const float kDodecahedronScale = 1.258408F;
} // namespace

void GfxDevice::ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape)
{
    if (shape == kShapeCube)
    {
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0F, 0.0F, 0.0F);
        for (const signed char* c : kBoxCorners)
            ImmediateVertex(x + c[0] * scale, y + c[1] * scale, z + c[2] * scale);
        ImmediateEnd();
    }
    else if (shape == kShapeDodecahedron)
    {
        const float s = scale * kDodecahedronScale;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0F, 0.0F, 0.0F);
        for (const int* face : kDodecahedronFaces)
        {
            for (int t = 1; t <= 3; ++t)
            {
                const int corners[3] = {face[0], face[t], face[t + 1]};
                for (int corner : corners)
                {
                    const float* p = kDodecahedronCorners[corner];
                    ImmediateVertex(x + p[0] * s, y + p[1] * s, z + p[2] * s);
                }
            }
        }
        ImmediateEnd();
    }
    else
        ErrorString("Unknown ImmediateShape");
}
