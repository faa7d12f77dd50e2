// The index buffer and the submesh list of a mesh: storing one submesh's indices with validation,
// changing the number of submeshes, and reading indices back as stored, as triangles and as strips.

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
inline uint16_t IndexAt(const std::vector<uint8_t>& buffer, size_t index)
{
    uint16_t value;
    std::memcpy(&value, buffer.data() + 2 * index, 2);
    return value;
}

// The submesh's indices when its range lies inside the buffer, else none.
inline const uint16_t* SubMeshIndices(const std::vector<uint8_t>& buffer, const SubMesh& sm)
{
    if (buffer.empty() || uint64_t(sm.firstByte) + 2ull * sm.indexCount > buffer.size() || (sm.firstByte & 1) != 0)
        return nullptr;
    return reinterpret_cast<const uint16_t*>(buffer.data() + sm.firstByte);
}
void AssignIndices(MeshIndexList& out, const uint16_t* indices, uint32_t count)
{
    out.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = indices[i];
}
} // namespace

void QuadsToTriangles(const uint16_t* quads, int count, MeshIndexList& out)
{
    const int quadCount = count / 4;
    const size_t old = out.size();
    out.resize_uninitialized(old + size_t(quadCount) * 6);
    uint32_t* dst = out.data() + old;
    for (int q = 0; q < quadCount; ++q)
    {
        const uint16_t* s = quads + 4 * q;
        const uint32_t tri[6] = {s[0], s[1], s[2], s[0], s[2], s[3]};
        std::memcpy(dst + 6 * q, tri, sizeof(tri));
    }
}

bool Mesh::SetIndicesComplex(const void* indices, int count, int submesh, int topology, int flags)
{
    WaitOnRenderThreadUse();
    if (indices == nullptr && count > 0 && !(flags & kDontAssignIndices))
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", this);
        return false;
    }
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    count = std::max(count, 0);
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", this);
        return false;
    }
    if (!(flags & kDontAssignIndices))
    {
        const uint32_t vertexCount = m_VertexData.GetVertexCount();
        bool inRange = true;
        if (flags & k16BitIndices)
        {
            const uint16_t* p = static_cast<const uint16_t*>(indices);
            for (int i = 0; i < count && inRange; ++i)
                inRange = p[i] < vertexCount;
        }
        else
        {
            const uint32_t* p = static_cast<const uint32_t*>(indices);
            for (int i = 0; i < count && inRange; ++i)
                inRange = p[i] < vertexCount;
        }
        if (!inRange)
        {
            ErrorStringObject("Failed setting triangles. Some indices are referencing out of bounds vertices.", this);
            return false;
        }
    }
    SetIndexData(submesh, count, indices, topology, flags);
    if ((flags & kDontSupportSubMeshVertexRanges) && submesh == 0)
    {
        SubMesh& sm = m_SubMeshes[0];
        sm.firstVertex = 0;
        sm.vertexCount = m_VertexData.GetVertexCount();
        sm.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(submesh);
        RecalculateSubmeshBoundsInternal(submesh);
        NotifyBoundsChanged();
    }
    if (flags & kRebuildCollisionTriangles)
        RebuildCollisionTriangles();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetIndexData(int submesh, int count, const void* indices, int topology, int flags)
{
    SubMesh& sm = m_SubMeshes[size_t(submesh)];
    const size_t oldCount = sm.indexCount;
    const size_t start = std::min<size_t>(sm.firstByte, m_IndexBuffer.size());
    const size_t oldEnd = std::min<size_t>(start + 2 * oldCount, m_IndexBuffer.size());
    const size_t newCount = size_t(count);
    if (newCount <= oldCount)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + long(start + 2 * newCount), m_IndexBuffer.begin() + long(std::max(oldEnd, start + 2 * newCount)));
    else
        m_IndexBuffer.insert(m_IndexBuffer.begin() + long(oldEnd), 2 * (newCount - oldCount), uint8_t(0));
    sm.indexCount = uint32_t(newCount);
    sm.topology = topology;
    for (size_t s = size_t(submesh) + 1; s < m_SubMeshes.size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;
    if (flags & kDontAssignIndices)
        return;
    uint8_t* dst = m_IndexBuffer.data() + start;
    if (newCount == 0)
        return;
    if (flags & k16BitIndices)
        std::memcpy(dst, indices, 2 * newCount);
    else
    {
        const uint32_t* src = static_cast<const uint32_t*>(indices);
        for (size_t i = 0; i < newCount; ++i)
        {
            const uint16_t low = uint16_t(src[i]);
            std::memcpy(dst + 2 * i, &low, 2);
        }
    }
}

void Mesh::CopyIndexBufferAndSubMeshes(const Mesh& source)
{
    WaitOnRenderThreadUse();
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
}

bool Mesh::SetSubMeshCount(int count)
{
    if (count > kMaxSubMeshCount)
        return false;
    WaitOnRenderThreadUse();
    count = std::max(count, 0);
    const size_t present = m_SubMeshes.size();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return true;
    }
    if (size_t(count) < present)
    {
        m_IndexBuffer.resize(m_SubMeshes[size_t(count)].firstByte, 0);
        m_SubMeshes.resize(size_t(count));
        return true;
    }
    if (size_t(count) == present)
        return true;
    SubMesh appended;
    appended.firstByte = uint32_t(m_IndexBuffer.size());
    m_SubMeshes.resize(size_t(count), appended);
    RecalculateBoundsAndNotify();
    return true;
}

const uint16_t* Mesh::GetSubMeshBuffer16(int submesh) const
{
    if (m_IndexBuffer.empty() || submesh < 0 || submesh >= GetSubMeshCount())
        return nullptr;
    const SubMesh& sm = m_SubMeshes[size_t(submesh)];
    return sm.firstByte <= m_IndexBuffer.size() ? reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sm.firstByte) : nullptr;
}

void Mesh::GetIndices(MeshIndexList& out, int submesh) const
{
    out.clear();
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& sm = m_SubMeshes[size_t(submesh)];
    if (const uint16_t* indices = SubMeshIndices(m_IndexBuffer, sm))
        AssignIndices(out, indices, sm.indexCount);
}

void Mesh::GetTriangles(MeshIndexList& out, int submesh) const
{
    out.clear();
    AppendTriangles(out, submesh);
}

void Mesh::GetTriangles(MeshIndexList& out) const
{
    out.clear();
    for (int s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(out, s);
}

void Mesh::AppendTriangles(MeshIndexList& out, int submesh) const
{
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& sm = m_SubMeshes[size_t(submesh)];
    const uint16_t* indices = SubMeshIndices(m_IndexBuffer, sm);
    if (indices == nullptr)
        return;
    if (sm.topology == kPrimitiveQuads)
        QuadsToTriangles(indices, int(sm.indexCount), out);
    else if (sm.topology == kPrimitiveTriangleStripDeprecated)
        Destripify(indices, int(sm.indexCount), out);
    else
    {
        const size_t old = out.size();
        out.resize_uninitialized(old + sm.indexCount);
        for (uint32_t i = 0; i < sm.indexCount; ++i)
            out[old + i] = indices[i];
    }
}

void Mesh::GetStrips(MeshIndexList& out, int submesh) const
{
    out.clear();
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& sm = m_SubMeshes[size_t(submesh)];
    if (sm.topology != kPrimitiveTriangleStripDeprecated)
        return;
    if (const uint16_t* indices = SubMeshIndices(m_IndexBuffer, sm))
        AssignIndices(out, indices, sm.indexCount);
}

bool Mesh::ExtractTriangle(uint32_t n, uint32_t* out) const
{
    MeshIndexList triangles;
    GetTriangles(triangles);
    if (triangles.size() < 3ull * n + 3)
        return false;
    out[0] = triangles[3 * size_t(n)];
    out[1] = triangles[3 * size_t(n) + 1];
    out[2] = triangles[3 * size_t(n) + 2];
    return true;
}

void Mesh::DestripifyIndices()
{
    if (m_IndexBuffer.empty() || m_SubMeshes.empty())
        return;
    bool anyStrip = false;
    for (const SubMesh& sm : m_SubMeshes)
        anyStrip = anyStrip || sm.topology == kPrimitiveTriangleStripDeprecated;
    if (!anyStrip)
        return;
    const int count = GetSubMeshCount();
    std::vector<MeshIndexList> lists(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s)
    {
        const SubMesh& sm = m_SubMeshes[size_t(s)];
        const uint16_t* indices = SubMeshIndices(m_IndexBuffer, sm);
        if (indices == nullptr)
            continue;
        if (sm.topology == kPrimitiveTriangleStripDeprecated)
            Destripify(indices, int(sm.indexCount), lists[size_t(s)]);
        else
            AssignIndices(lists[size_t(s)], indices, sm.indexCount);
    }
    SetSubMeshCount(0);
    SetSubMeshCount(count);
    for (int s = 0; s < count; ++s)
        SetIndicesComplex(lists[size_t(s)].data(), int(lists[size_t(s)].size()), s, kPrimitiveTriangles, kRebuildCollisionTriangles);
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& sm : m_SubMeshes)
    {
        const int n = int(sm.indexCount);
        switch (sm.topology)
        {
            case kPrimitiveTriangles: total += n / 3; break;
            case kPrimitiveTriangleStripDeprecated: total += n - 2; break;
            case kPrimitiveQuads: total += n / 4 * 2; break;
            case kPrimitiveLines: total += n / 2; break;
            case kPrimitiveLineStrip: total += n - 1; break;
            case kPrimitivePoints: total += n; break;
            default: break;
        }
    }
    return total;
}

int Mesh::CalculateTriangleCount() const
{
    int total = 0;
    for (const SubMesh& sm : m_SubMeshes)
    {
        if (sm.topology == kPrimitiveTriangles)
            total += int(sm.indexCount) / 3;
        else if (sm.topology == kPrimitiveTriangleStripDeprecated)
        {
            if (const uint16_t* indices = SubMeshIndices(m_IndexBuffer, sm))
                total += CountTrianglesInStrip(indices, int(sm.indexCount));
        }
    }
    return total;
}

void Mesh::UpdateSubMeshVertexRange(int submesh)
{
    SubMesh& sm = m_SubMeshes[size_t(submesh)];
    const uint16_t* indices = SubMeshIndices(m_IndexBuffer, sm);
    if (sm.indexCount == 0 || indices == nullptr)
    {
        sm.firstVertex = 0;
        sm.vertexCount = 0;
        return;
    }
    uint32_t lowest = 0xFFFFu, highest = 0;
    for (uint32_t i = 0; i < sm.indexCount; ++i)
    {
        lowest = std::min<uint32_t>(lowest, indices[i]);
        highest = std::max<uint32_t>(highest, indices[i]);
    }
    sm.firstVertex = lowest;
    sm.vertexCount = highest + 1 - lowest;
}

bool Mesh::ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, int count) const
{
    if (indices != nullptr)
    {
        for (int i = 0; i < count; ++i)
            if (indices[i] >= vertexCount)
                return false;
        return true;
    }
    for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
        if (IndexAt(m_IndexBuffer, i) >= vertexCount)
            return false;
    return true;
}

void Mesh::ByteSwapIndices()
{
    for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
        std::swap(m_IndexBuffer[i], m_IndexBuffer[i + 1]);
}
