// The stored forms of a mesh: the current layout (class version 8), the older layout of one authoring
// version (class version 6, chosen by the older-layout instruction flag), the conversions of data stored
// by older class versions, and the checks that every read ends with.

#include <algorithm>
#include <cstring>

#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/TriStripper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct Face
{
    uint16_t v1 = 0, v2 = 0, v3 = 0;
    static const char* GetTypeString() { return "Face"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v1, "v1");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
    }
};

struct DeprecatedMeshData
{
    std::vector<Face> faces;
    std::vector<uint16_t> strips;
    int32_t triangleCount = 0;
    static const char* GetTypeString() { return "MeshData"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(faces, "faces");
        transfer.Transfer(strips, "strips");
        transfer.Transfer(triangleCount, "triangleCount");
    }
};

struct DeprecatedLOD
{
    std::vector<DeprecatedMeshData> m_MeshData;
    static const char* GetTypeString() { return "LOD"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_MeshData, "m_MeshData"); }
};

struct DeprecatedTangent
{
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f tangent = Vector3f(0.0F, 0.0F, 0.0F);
    float handedness = 0.0F;
    static const char* GetTypeString() { return "Tangent"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(handedness, "handedness");
    }
};

void LoadDeprecatedMeshData(Mesh& mesh, std::vector<DeprecatedLOD>& lods)
{
    mesh.SetSubMeshCount(0);
    if (lods.empty())
        return;
    std::vector<DeprecatedMeshData>& records = lods[0].m_MeshData;
    mesh.SetSubMeshCount(int(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        StripIndices16 indices;
        if (!records[i].faces.empty())
        {
            for (const Face& face : records[i].faces)
            {
                indices.push_back(face.v1);
                indices.push_back(face.v2);
                indices.push_back(face.v3);
            }
        }
        else
            Destripify(records[i].strips.data(), int(records[i].strips.size()), indices);
        mesh.SetIndicesComplex(indices.data(), int(indices.size()), int(i), kPrimitiveTriangles, Mesh::k16BitIndices);
    }
}

template<class T>
void CopyIntoChannel(const VertexData& vd, ShaderChannel channel, const std::vector<T>& values)
{
    uint8_t* base = vd.GetChannelDataPtr(channel);
    if (base == nullptr)
        return;
    const size_t count = std::min<size_t>(values.size(), vd.GetVertexCount());
    for (size_t v = 0; v < count; ++v)
        std::memcpy(base + v * vd.GetChannelStride(channel), &values[v], sizeof(T));
}
} // namespace

// Records why a read failed; the first reason wins.
struct MeshReadState
{
    std::string damage;
    void Fail(const std::string& reason)
    {
        if (damage.empty())
            damage = reason;
    }
};

void Mesh::UnswizzleColorsForTransfer()
{
    if (!m_VertexColorsSwizzled)
        return;
    if (uint8_t* base = m_VertexData.GetChannelDataPtr(kShaderChannelColor))
    {
        const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
        {
            ColorRGBA32 c;
            std::memcpy(&c, base + size_t(v) * stride, 4);
            c = UnswizzleColorForPlatform(c);
            std::memcpy(base + size_t(v) * stride, &c, 4);
        }
    }
    m_VertexColorsSwizzled = false;
}

void Mesh::RestoreColorsAfterTransfer(bool wasSwizzled)
{
    if (!wasSwizzled)
        return;
    if (uint8_t* base = m_VertexData.GetChannelDataPtr(kShaderChannelColor))
    {
        const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
        {
            ColorRGBA32 c;
            std::memcpy(&c, base + size_t(v) * stride, 4);
            c = SwizzleColorForPlatform(c);
            std::memcpy(base + size_t(v) * stride, &c, 4);
        }
    }
    m_VertexColorsSwizzled = true;
}

void Mesh::ResetAfterDamagedData()
{
    VertexData empty;
    swap(m_VertexData, empty);
    m_IndexBuffer.clear();
    m_SubMeshes.assign(1, SubMesh());
    m_Skin.clear();
    m_BindPose.clear();
    m_Shapes.clear();
    m_ShapeVertices.clear();
    m_LocalAABB = AABB();
    m_VertexColorsSwizzled = false;
    ClearSkinCache();
}

bool Mesh::ValidateLoadedData()
{
    std::string reason;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (m_IndexBuffer.size() % 2 != 0)
        reason = Format("its index buffer holds an odd number of bytes (%zu)", m_IndexBuffer.size());
    for (size_t s = 0; s < m_SubMeshes.size() && reason.empty(); ++s)
    {
        const SubMesh& sm = m_SubMeshes[s];
        if ((sm.firstByte & 1) != 0 || uint64_t(sm.firstByte) + 2ull * sm.indexCount > m_IndexBuffer.size())
            reason = Format("submesh %zu (first byte %u, %u indices) does not lie inside the index buffer of %zu bytes", s, sm.firstByte,
                            sm.indexCount, m_IndexBuffer.size());
        else if (sm.topology < 0 || sm.topology >= kPrimitiveTypeCount)
            reason = Format("submesh %zu has the unknown topology %d", s, int(sm.topology));
    }
    for (size_t i = 0; i < m_IndexBuffer.size() / 2 && reason.empty(); ++i)
    {
        uint16_t index;
        std::memcpy(&index, m_IndexBuffer.data() + 2 * i, 2);
        if (index >= vertexCount)
            reason = Format("index %u at position %zu is not below the vertex count %u", unsigned(index), i, vertexCount);
    }
    if (reason.empty() && !m_Skin.empty() && m_Skin.size() != vertexCount)
        reason = Format("it has %zu bone weights for %u vertices", m_Skin.size(), vertexCount);
    for (size_t s = 0; s < m_Shapes.size() && reason.empty(); ++s)
        if (uint64_t(m_Shapes[s].firstVertex) + m_Shapes[s].vertexCount > m_ShapeVertices.size())
            reason = Format("blend shape %zu does not lie inside the %zu blend-shape vertices", s, m_ShapeVertices.size());
    for (size_t i = 0; i < m_ShapeVertices.size() && reason.empty(); ++i)
        if (m_ShapeVertices[i].index < 0 || uint32_t(m_ShapeVertices[i].index) >= vertexCount)
            reason = Format("blend-shape vertex %zu names vertex %d of %u", i, int(m_ShapeVertices[i].index), vertexCount);
    if (reason.empty())
        return true;
    ErrorStringObject(Format("Mesh '%s' has damaged data: %s", GetName(), reason.c_str()), this);
    ResetAfterDamagedData();
    return false;
}

void Mesh::RepairSubMeshVertexRanges()
{
    // Drawing copies a submesh's stored vertex range (batching transforms exactly those vertices), so a
    // range that does not cover its indices inside the vertices is replaced by the range of its indices.
    // An empty range is how older files leave it unset: it is filled without a word.
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    std::string repaired;
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        SubMesh& sm = m_SubMeshes[s];
        const uint32_t storedFirst = sm.firstVertex, storedCount = sm.vertexCount;
        UpdateSubMeshVertexRange(int(s));
        const bool inside = uint64_t(storedFirst) + storedCount <= vertexCount;
        const bool covers = sm.vertexCount == 0 || (storedFirst <= sm.firstVertex && uint64_t(storedFirst) + storedCount >=
                                                                                         uint64_t(sm.firstVertex) + sm.vertexCount);
        if (inside && covers)
        {
            sm.firstVertex = storedFirst;
            sm.vertexCount = storedCount;
            continue;
        }
        if (repaired.empty() && (storedFirst != 0 || storedCount != 0))
            repaired = Format("submesh %zu names %u vertices from vertex %u of %u", s, storedCount, storedFirst, vertexCount);
    }
    if (!repaired.empty())
        ErrorStringObject(Format("Mesh '%s' has damaged submesh ranges: %s; the ranges of their indices are used", GetName(), repaired.c_str()),
                          this);
}

void Mesh::DestripifySubmeshOnTransferInternal()
{
    if (m_IndexBuffer.empty() || m_SubMeshes.empty())
        return;
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        SubMesh& sm = m_SubMeshes[s];
        if (sm.topology != kPrimitiveTriangleStripDeprecated)
            continue;
        if (uint64_t(sm.firstByte) + 2ull * sm.indexCount > m_IndexBuffer.size())
            continue;
        std::vector<uint16_t> strip(sm.indexCount);
        if (!strip.empty())
            std::memcpy(strip.data(), m_IndexBuffer.data() + sm.firstByte, strip.size() * 2);
        StripIndices16 triangles;
        Destripify(strip.data(), int(strip.size()), triangles);
        SetIndexData(int(s), int(triangles.size()), triangles.data(), kPrimitiveTriangles, k16BitIndices);
    }
}

template<class TransferFunction>
void Mesh::ReadVersion5Channels(TransferFunction& transfer)
{
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    transfer.Transfer(vertices, "m_Vertices", kHideInEditorMask);
    transfer.Transfer(uv, "m_UV", kHideInEditorMask);
    transfer.Transfer(uv1, "m_UV1", kHideInEditorMask);
    transfer.Transfer(tangents, "m_Tangents", kHideInEditorMask);
    transfer.Transfer(normals, "m_Normals", kHideInEditorMask);
    transfer.Transfer(colors, "m_Colors", kHideInEditorMask);
    if (vertices.size() > size_t(kMaxVertexCount))
    {
        m_VertexData.Resize(0, 0, GetStreamsLayout(), GetChannelsLayout());
        return;
    }
    const uint32_t count = uint32_t(vertices.size());
    uint32_t mask = count != 0 ? kShaderChannelMaskVertex : 0;
    mask |= normals.empty() ? 0 : kShaderChannelMaskNormal;
    mask |= colors.empty() ? 0 : kShaderChannelMaskColor;
    mask |= uv.empty() ? 0 : kShaderChannelMaskTexCoord0;
    mask |= uv1.empty() ? 0 : kShaderChannelMaskTexCoord1;
    mask |= tangents.empty() ? 0 : kShaderChannelMaskTangent;
    if (count != m_VertexData.GetVertexCount() || mask != m_VertexData.GetChannelMask())
        ResizeVertices(count, mask, GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
    CopyIntoChannel(m_VertexData, kShaderChannelVertex, vertices);
    CopyIntoChannel(m_VertexData, kShaderChannelTexCoord0, uv);
    CopyIntoChannel(m_VertexData, kShaderChannelTexCoord1, uv1);
    CopyIntoChannel(m_VertexData, kShaderChannelTangent, tangents);
    CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals);
    CopyIntoChannel(m_VertexData, kShaderChannelColor, colors);
}

template<class TransferFunction>
void Mesh::TransferUncompressedFields(TransferFunction& transfer)
{
    transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", kHideInEditorMask);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        if (transfer.ConvertEndianess())
            ByteSwapIndices();
    transfer.Transfer(m_Skin, "m_Skin", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            ReadVersion5Channels(transfer);
            return;
        }
    }
    transfer.Transfer(m_VertexData, "m_VertexData", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
        if (transfer.ConvertEndianess() && m_VertexData.GetReadError() == nullptr)
            m_VertexData.SwapEndianess();
}

template<class TransferFunction>
void Mesh::ApplyOldVersionConversions(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        const bool olderLayout = (transfer.GetFlags() & kFlagFromOldMeshFormat) != 0;
        if (transfer.IsOldVersion(1))
        {
            std::vector<DeprecatedLOD> lods;
            transfer.Transfer(lods, "m_LODData", kHideInEditorMask);
            LoadDeprecatedMeshData(*this, lods);
        }
        if (transfer.IsVersionSmallerOrEqual(4))
            for (size_t s = 0; s < m_SubMeshes.size(); ++s)
            {
                UpdateSubMeshVertexRange(int(s));
                RecalculateSubmeshBoundsInternal(int(s));
            }
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            std::vector<DeprecatedTangent> tangents;
            transfer.Transfer(tangents, "m_TangentSpace", kHideInEditorMask);
            // Meshes of versions 1 and 2 kept normals and tangents apart from the vertices.
            if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2))
            {
                const uint32_t count = uint32_t(std::min<size_t>(tangents.size(), kMaxVertexCount + 1));
                if (count <= uint32_t(kMaxVertexCount) && !tangents.empty())
                {
                    const uint32_t mask = m_VertexData.GetChannelMask() | kShaderChannelMaskNormal | kShaderChannelMaskTangent;
                    if (count != m_VertexData.GetVertexCount() || mask != m_VertexData.GetChannelMask())
                        ResizeVertices(count, mask, GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
                    std::vector<Vector3f> normals(count);
                    std::vector<Vector4f> packed(count);
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        normals[i] = tangents[i].normal;
                        packed[i] = Vector4f(tangents[i].tangent.x, tangents[i].tangent.y, tangents[i].tangent.z, tangents[i].handedness);
                    }
                    CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals);
                    CopyIntoChannel(m_VertexData, kShaderChannelTangent, packed);
                }
            }
        }
        if (!olderLayout && transfer.IsVersionSmallerOrEqual(7))
            DestripifySubmeshOnTransferInternal();
    }
}

template<class TransferFunction>
void Mesh::TransferCompressedRecord(TransferFunction& transfer, bool compressed)
{
    CompressedMesh record;
    if constexpr (TransferFunction::IsWriting())
        if (compressed)
            record.Compress(*this, m_MeshCompression);
    transfer.Transfer(record, "m_CompressedMesh", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
    {
        if (compressed)
        {
            std::string reason;
            if (!record.Decompress(*this, &reason))
            {
                MeshReadState* state = static_cast<MeshReadState*>(transfer.GetUserData());
                if (state != nullptr)
                    state->Fail("its compressed data is damaged: " + reason);
            }
        }
    }
}

template<class TransferFunction>
void Mesh::TransferCurrentLayout(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    const bool wasSwizzled = m_VertexColorsSwizzled;
    UnswizzleColorsForTransfer();

    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    transfer.Transfer(m_Shapes, "m_Shapes", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_ShapeVertices, "m_ShapeVertices", kHideInEditorMask);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kHideInEditorMask);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kHideInEditorMask);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kHideInEditorMask);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kHideInEditorMask);
    transfer.Align();

    const bool cloning = (transfer.GetFlags() & kFlagCopySerialized) != 0;
    const bool compressed = m_MeshCompression != 0 && !cloning;
    if constexpr (TransferFunction::IsReading())
    {
        if (!compressed)
            TransferUncompressedFields(transfer);
        else
        {
            std::vector<uint8_t> indexBuffer;
            std::vector<BoneInfluence> skin;
            VertexData vertexData;
            transfer.Transfer(indexBuffer, "m_IndexBuffer", kHideInEditorMask);
            transfer.Align();
            transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
            transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
            transfer.Transfer(vertexData, "m_VertexData", kHideInEditorMask);
        }
        if (m_VertexData.GetReadError() != nullptr)
            if (MeshReadState* state = static_cast<MeshReadState*>(transfer.GetUserData()))
                state->Fail(std::string("its vertex data is refused: ") + m_VertexData.GetReadError());
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        if (compressed)
        {
            std::vector<uint8_t> noIndices;
            std::vector<BoneInfluence> noSkin;
            VertexData noVertices;
            transfer.Transfer(noIndices, "m_IndexBuffer", kHideInEditorMask);
            transfer.Align();
            transfer.Transfer(noSkin, "m_Skin", kHideInEditorMask);
            transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
            transfer.Transfer(noVertices, "m_VertexData", kHideInEditorMask);
        }
        else
            TransferUncompressedFields(transfer);
    }
    else
        TransferUncompressedFields(transfer);
    transfer.Align();
    TransferCompressedRecord(transfer, compressed);
    RestoreColorsAfterTransfer(wasSwizzled);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
}

template<class TransferFunction>
void Mesh::TransferOlderLayout(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kOlderLayoutClassVersion);
    UnswizzleColorsForTransfer();
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
    bool hasCompressionField = true;
    if constexpr (TransferFunction::IsSafeBinaryRead())
        hasCompressionField = !transfer.IsVersionSmallerOrEqual(3);
    if (hasCompressionField)
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
    else
        m_MeshCompression = 0;
    transfer.Align();
    const bool compressed = m_MeshCompression != 0;
    if (!compressed)
    {
        TransferUncompressedFields(transfer);
        if constexpr (TransferFunction::IsReading())
            if (m_VertexData.GetReadError() != nullptr)
                if (MeshReadState* state = static_cast<MeshReadState*>(transfer.GetUserData()))
                    state->Fail(std::string("its vertex data is refused: ") + m_VertexData.GetReadError());
    }
    else
    {
        std::vector<uint8_t> indexBuffer;
        std::vector<Vector3f> vertices, normals;
        std::vector<BoneInfluence> skin;
        std::vector<Vector2f> uv, uv1;
        std::vector<Vector4f> tangents;
        std::vector<ColorRGBA32> colors;
        transfer.Transfer(indexBuffer, "m_IndexBuffer", kHideInEditorMask);
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices", kHideInEditorMask);
        transfer.Transfer(skin, "m_Skin", kHideInEditorMask);
        transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
        transfer.Transfer(uv, "m_UV", kHideInEditorMask);
        transfer.Transfer(uv1, "m_UV1", kHideInEditorMask);
        transfer.Transfer(tangents, "m_Tangents", kHideInEditorMask);
        transfer.Transfer(normals, "m_Normals", kHideInEditorMask);
        transfer.Transfer(colors, "m_Colors", kHideInEditorMask);
    }
    transfer.Align();
    printf_console("Reading compressed mesh...\n");
    TransferCompressedRecord(transfer, compressed);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    const bool olderLayout = (transfer.GetFlags() & kFlagFromOldMeshFormat) != 0;
    if constexpr (!TransferFunction::IsReading())
    {
        if (olderLayout)
            TransferOlderLayout(transfer);
        else
            TransferCurrentLayout(transfer);
    }
    else
    {
        // The read state travels in the visitor's user data so that nested steps can report damage.
        MeshReadState state;
        void* previous = transfer.GetUserData();
        transfer.SetUserData(&state);
        if (olderLayout)
            TransferOlderLayout(transfer);
        else
            TransferCurrentLayout(transfer);
        transfer.SetUserData(previous);
        // Whatever the device holds came from the data before the read.
        m_VerticesDirty = true;
        m_IndicesDirty = true;
        if (!state.damage.empty())
        {
            ErrorStringObject(Format("Mesh '%s' has damaged data: %s", GetName(), state.damage.c_str()), this);
            ResetAfterDamagedData();
            return;
        }
        // Ranges and indices are checked before the conversions that walk them, and again after them.
        if (!ValidateLoadedData())
            return;
        ApplyOldVersionConversions(transfer);
        if (olderLayout)
            DestripifySubmeshOnTransferInternal();
        if (ValidateLoadedData())
            RepairSubMeshVertexRanges();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
INSTANTIATE_TEMPLATE_TRANSFER(Mesh)
