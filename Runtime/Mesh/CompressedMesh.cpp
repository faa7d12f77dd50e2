#include "Runtime/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Little-endian bit stream over a byte array; bits past the end read as zero and are never written.
class BitStream
{
public:
    BitStream(const std::vector<uint8_t>& data, uint64_t bitPosition) : m_Data(data.data()), m_Size(data.size()), m_Bit(bitPosition) {}

    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int got = 0; got < bits;)
        {
            const uint64_t byte = m_Bit >> 3;
            const int shift = int(m_Bit & 7);
            const int take = std::min(8 - shift, bits - got);
            const uint32_t part = byte < m_Size ? (uint32_t(m_Data[byte]) >> shift) & ((1u << take) - 1) : 0;
            value |= part << got;
            got += take;
            m_Bit += uint64_t(take);
        }
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Bit;
};

void WriteBits(std::vector<uint8_t>& data, uint64_t& bit, uint32_t value, int bits)
{
    for (int put = 0; put < bits;)
    {
        const uint64_t byte = bit >> 3;
        const int shift = int(bit & 7);
        const int take = std::min(8 - shift, bits - put);
        if (byte < data.size())
            data[byte] |= uint8_t(((value >> put) & ((1u << take) - 1)) << shift);
        put += take;
        bit += uint64_t(take);
    }
}

inline size_t DataBytes(uint64_t items, int bits)
{
    return size_t((items * uint64_t(bits) + 7) / 8);
}

inline float MaxCode(int bits)
{
    return float(bits >= 32 ? 4294967295.0 : double((1ull << bits) - 1));
}

inline float ClampUnit(float v)
{
    if (v < 0.0F)
        return 0.0F;
    if (v > 1.0F)
        return 1.0F;
    return v;
}

template<class T>
void PackIntsImpl(PackedIntVector& vector, const T* data, int count)
{
    count = std::max(count, 0);
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, data[i]);
    int bits = 0;
    while (bits < 32 && (uint64_t(largest) >> bits) != 0)
        ++bits;
    vector.m_NumItems = uint32_t(count);
    vector.m_BitSize = uint8_t(bits);
    vector.m_Data.assign(DataBytes(uint64_t(count), bits), 0);
    uint64_t bit = 0;
    for (int i = 0; i < count; ++i)
        WriteBits(vector.m_Data, bit, uint32_t(data[i]), bits);
}

template<class T>
void UnpackIntsImpl(const PackedIntVector& vector, T* data)
{
    BitStream stream(vector.m_Data, 0);
    const int bits = std::min<int>(vector.m_BitSize, 32);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        data[i] = T(stream.Read(bits));
}

bool IntVectorFits(const PackedIntVector& v)
{
    return v.m_BitSize <= 32 && v.m_NumItems <= uint32_t(kMaxPackedVectorItems) && v.m_Data.size() == DataBytes(v.m_NumItems, v.m_BitSize);
}
} // namespace

// ------------------------------------------------------------------------------------------------

void PackedFloatVector::PackFloats(const float* data, int floatsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize)
{
    floatsPerChunk = std::max(floatsPerChunk, 0);
    chunkCount = std::max(chunkCount, 0);
    float smallest = INFINITY, largest = -INFINITY;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(data);
    auto value = [&](int chunk, int k) {
        float v;
        std::memcpy(&v, base + size_t(chunk) * size_t(chunkStride) + size_t(k) * sizeof(float), sizeof(float));
        return v;
    };
    for (int c = 0; c < chunkCount; ++c)
        for (int k = 0; k < floatsPerChunk; ++k)
        {
            const float v = value(c, k);
            if (v < smallest)
                smallest = v;
            if (v > largest)
                largest = v;
        }
    m_Range = largest - smallest;
    m_Start = smallest;
    if (adjustBitSize && m_Range != 0.0F && std::isfinite(m_Range))
    {
        bitSize += int(std::ceil(std::log2(m_Range)));
        // The quantisation needs 2^b - 1 exact in single precision and above zero.
        bitSize = std::clamp(bitSize, 1, 24);
    }
    bitSize = std::clamp(bitSize, 0, 32);
    m_NumItems = uint32_t(chunkCount) * uint32_t(floatsPerChunk);
    m_BitSize = uint8_t(bitSize);
    m_Data.assign(DataBytes(m_NumItems, bitSize), 0);
    if (bitSize == 0)
        return;
    const float scale = 1.0F / m_Range;
    const float maxCode = MaxCode(bitSize);
    uint64_t bit = 0;
    for (int c = 0; c < chunkCount; ++c)
        for (int k = 0; k < floatsPerChunk; ++k)
        {
            const float product = ClampUnit((value(c, k) - m_Start) * scale) * maxCode;
            const uint32_t code = product == product ? uint32_t(product) : 0;
            WriteBits(m_Data, bit, code, bitSize);
        }
}

void PackedFloatVector::UnpackFloats(float* data, int floatsPerChunk, int chunkStride, int start, int chunkCount) const
{
    if (floatsPerChunk <= 0)
        return;
    if (chunkCount < 0)
        chunkCount = int(m_NumItems / uint32_t(floatsPerChunk));
    const int bits = std::min<int>(m_BitSize, 32);
    BitStream stream(m_Data, uint64_t(std::max(start, 0)) * uint64_t(bits));
    const float divisor = MaxCode(bits) * (1.0F / m_Range);
    uint8_t* base = reinterpret_cast<uint8_t*>(data);
    for (int c = 0; c < chunkCount; ++c)
        for (int k = 0; k < floatsPerChunk; ++k)
        {
            const float v = float(stream.Read(bits)) / divisor + m_Start;
            std::memcpy(base + size_t(c) * size_t(chunkStride) + size_t(k) * sizeof(float), &v, sizeof(float));
        }
}

bool PackedFloatVector::IsConsistent() const
{
    return m_BitSize <= 32 && m_NumItems <= uint32_t(kMaxPackedVectorItems) && m_Data.size() == DataBytes(m_NumItems, m_BitSize);
}

void PackedIntVector::PackInts(const uint32_t* data, int count) { PackIntsImpl(*this, data, count); }
void PackedIntVector::PackInts(const uint16_t* data, int count) { PackIntsImpl(*this, data, count); }
void PackedIntVector::UnpackInts(uint32_t* data) const { UnpackIntsImpl(*this, data); }
void PackedIntVector::UnpackInts(uint16_t* data) const { UnpackIntsImpl(*this, data); }
bool PackedIntVector::IsConsistent() const { return IntVectorFits(*this); }

void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    count = std::max(count, 0);
    m_NumItems = uint32_t(count);
    m_Data.assign(size_t(count) * 4, 0);
    uint64_t bit = 0;
    for (int i = 0; i < count; ++i)
    {
        const float q[4] = {data[i].x, data[i].y, data[i].z, data[i].w};
        int largest = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(q[k]) > std::fabs(q[largest]))
                largest = k;
        const uint32_t sign = q[largest] < 0.0F ? 1 : 0;
        WriteBits(m_Data, bit, uint32_t(largest) + 4 * sign, 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const float product = ClampUnit((q[k] + 1.0F) * 0.5F) * MaxCode(bits);
            WriteBits(m_Data, bit, product == product ? uint32_t(product) : 0, bits);
        }
    }
}

void PackedQuatVector::UnpackQuats(Quaternionf* data) const
{
    BitStream stream(m_Data, 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t header = stream.Read(3);
        const int dropped = int(header & 3);
        float q[4] = {0.0F, 0.0F, 0.0F, 0.0F};
        float sum = 0.0F;
        for (int k = 0; k < 4; ++k)
        {
            if (k == dropped)
                continue;
            const int bits = k == (dropped + 1) % 4 ? 9 : 10;
            const uint32_t code = stream.Read(bits);
            q[k] = float(double(code) / ((double((1u << bits) - 1)) * 0.5) - 1.0);
            sum += q[k] * q[k];
        }
        // Stored components of a quaternion that was not unit length can exceed 1 together: the rebuilt
        // one is then 0 rather than not a number.
        q[dropped] = std::sqrt(std::max(1.0F - sum, 0.0F));
        if (header & 4)
            q[dropped] = -q[dropped];
        data[i] = Quaternionf(q[0], q[1], q[2], q[3]);
    }
}

bool PackedQuatVector::IsConsistent() const
{
    return m_NumItems <= uint32_t(kMaxPackedVectorItems) && m_Data.size() == size_t(m_NumItems) * 4;
}

// ------------------------------------------------------------------------------------------------
// Meshes.

MeshCompressionBits GetMeshCompressionBits(int level)
{
    switch (level)
    {
        case 1: return {20, 16, 8, 8};
        case 2: return {16, 10, 8, 8};
        case 3: return {10, 8, 6, 6};
        default: return {0, 0, 0, 0};
    }
}

void CompressedMesh::Compress(Mesh& mesh, int level)
{
    *this = CompressedMesh();
    const MeshCompressionBits bits = GetMeshCompressionBits(level);
    // The packing reads 32-bit floats; a mesh holding compressed channel formats is widened first.
    const VertexData& stored = mesh.GetVertexData();
    const uint32_t mask = stored.GetChannelMask();
    VertexData widened(stored, stored.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault) ? 0u : mask,
                       VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    const VertexData& vd = stored.ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault) ? stored : widened;
    const int n = int(vd.GetVertexCount());
    auto pointer = [&](ShaderChannel c) { return reinterpret_cast<const float*>(vd.GetChannelDataPtr(c)); };
    auto stride = [&](ShaderChannel c) { return int(vd.GetChannelStride(c)); };

    if (vd.GetChannelDataPtr(kShaderChannelVertex) != nullptr)
        m_Vertices.PackFloats(pointer(kShaderChannelVertex), 3, stride(kShaderChannelVertex), n, bits.vertices, false);
    const std::vector<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    std::vector<uint16_t> indices(indexBytes.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), int(indices.size()));

    const float* uv0 = pointer(kShaderChannelTexCoord0);
    const float* uv1 = pointer(kShaderChannelTexCoord1);
    if (uv0 != nullptr && uv1 != nullptr)
    {
        std::vector<float> both(size_t(n) * 4);
        for (int v = 0; v < n; ++v)
        {
            std::memcpy(&both[size_t(v) * 2], reinterpret_cast<const uint8_t*>(uv0) + size_t(v) * stride(kShaderChannelTexCoord0), 8);
            std::memcpy(&both[size_t(n + v) * 2], reinterpret_cast<const uint8_t*>(uv1) + size_t(v) * stride(kShaderChannelTexCoord1), 8);
        }
        m_UV.PackFloats(both.data(), 2, 8, 2 * n, bits.uv, true);
    }
    else if (uv0 != nullptr)
        m_UV.PackFloats(uv0, 2, stride(kShaderChannelTexCoord0), n, bits.uv, true);
    else if (uv1 != nullptr)
        ErrorStringObject("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.", &mesh);

    if (const float* normals = pointer(kShaderChannelNormal))
    {
        m_Normals.PackFloats(normals, 2, stride(kShaderChannelNormal), n, bits.normals, false);
        std::vector<uint32_t> signs(static_cast<size_t>(n));
        for (int v = 0; v < n; ++v)
        {
            float z;
            std::memcpy(&z, reinterpret_cast<const uint8_t*>(normals) + size_t(v) * stride(kShaderChannelNormal) + 8, 4);
            signs[size_t(v)] = z > 0.0F ? 1 : 0;
        }
        m_NormalSigns.PackInts(signs.data(), n);
    }
    if (const float* tangents = pointer(kShaderChannelTangent))
    {
        m_Tangents.PackFloats(tangents, 2, stride(kShaderChannelTangent), n, bits.tangents, false);
        std::vector<uint32_t> signs(static_cast<size_t>(n) * 2);
        for (int v = 0; v < n; ++v)
        {
            float zw[2];
            std::memcpy(zw, reinterpret_cast<const uint8_t*>(tangents) + size_t(v) * stride(kShaderChannelTangent) + 8, 8);
            signs[size_t(v) * 2] = zw[0] > 0.0F ? 1 : 0;
            signs[size_t(v) * 2 + 1] = zw[1] > 0.0F ? 1 : 0;
        }
        m_TangentSigns.PackInts(signs.data(), 2 * n);
    }
    if (const uint8_t* colors = vd.GetChannelDataPtr(kShaderChannelColor))
    {
        std::vector<uint32_t> words(static_cast<size_t>(n));
        for (int v = 0; v < n; ++v)
            std::memcpy(&words[size_t(v)], colors + size_t(v) * stride(kShaderChannelColor), 4);
        m_Colors.PackInts(words.data(), n);
    }

    const std::vector<BoneInfluence>& skin = mesh.GetBoneWeights();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : skin)
        {
            int last = 0;
            for (int j = 3; j > 0 && last == 0; --j)
                if (influence.weight[j] != 0.0F)
                    last = j;
            int sum = 0;
            for (int j = 0; j < 3; ++j)
            {
                const float scaled = std::trunc(influence.weight[j] * 31.0F);
                const int quantised = scaled == scaled ? int(std::clamp(scaled, 0.0F, 31.0F)) : 0;
                weights.push_back(uint32_t(quantised));
                bones.push_back(uint32_t(influence.boneIndex[j]));
                sum += quantised;
                if (j == 2 || j == last || sum >= 31)
                    break;
            }
            if (last == 3 && sum < 31)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else if (last <= 2 && sum < 31)
                weights.back() += uint32_t(31 - sum);
        }
        m_Weights.PackInts(weights.data(), int(weights.size()));
        m_BoneIndices.PackInts(bones.data(), int(bones.size()));
    }
}

namespace
{
// Walks the weight stream as decoding does; false when it names more vertices or bones than given.
bool CountSkinEntries(const std::vector<uint32_t>& weights, uint32_t boneCount, uint32_t vertexCount)
{
    uint32_t vertices = 0, bones = 0;
    int slot = 0, sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
    {
        if (slot == 0)
        {
            if (++vertices > vertexCount)
                return false;
            sum = 0;
        }
        sum += int(std::min<uint32_t>(weights[i], 1u << 20));
        ++bones;
        if (sum >= 31)
            slot = 0;
        else if (slot == 2)
        {
            ++bones;
            slot = 0;
        }
        else
            ++slot;
    }
    return bones <= boneCount;
}
} // namespace

bool CompressedMesh::Validate(std::string& reason) const
{
    const struct
    {
        const char* name;
        bool consistent;
    } vectors[] = {
        {"m_Vertices", m_Vertices.IsConsistent()},     {"m_UV", m_UV.IsConsistent()},
        {"m_BindPoses", m_BindPoses.IsConsistent()},   {"m_Normals", m_Normals.IsConsistent()},
        {"m_Tangents", m_Tangents.IsConsistent()},     {"m_Weights", m_Weights.IsConsistent()},
        {"m_NormalSigns", m_NormalSigns.IsConsistent()}, {"m_TangentSigns", m_TangentSigns.IsConsistent()},
        {"m_BoneIndices", m_BoneIndices.IsConsistent()}, {"m_Triangles", m_Triangles.IsConsistent()},
        {"m_Colors", m_Colors.IsConsistent()},
    };
    for (const auto& v : vectors)
        if (!v.consistent)
        {
            reason = Format("the packed vector %s has a bit size or data length that does not fit its item count", v.name);
            return false;
        }
    const uint64_t n = m_Vertices.m_NumItems / 3;
    if (n > uint64_t(Mesh::kMaxVertexCount))
    {
        reason = Format("it packs %llu vertices, more than a mesh can hold", (unsigned long long)n);
        return false;
    }
    if (!m_UV.IsEmpty() && m_UV.m_NumItems < 2 * n)
        reason = "its UVs are fewer than its vertices";
    else if (m_Normals.m_NumItems / 2 > n || m_NormalSigns.m_NumItems < m_Normals.m_NumItems / 2)
        reason = "its normals do not match its vertices and normal signs";
    else if (m_Tangents.m_NumItems / 2 > n || m_TangentSigns.m_NumItems < uint64_t(m_Tangents.m_NumItems / 2) * 2)
        reason = "its tangents do not match its vertices and tangent signs";
    else if (m_Colors.m_NumItems > n)
        reason = "it packs more colours than vertices";
    if (!reason.empty())
        return false;
    if (!m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        if (!CountSkinEntries(weights, m_BoneIndices.m_NumItems, uint32_t(n)))
        {
            reason = "its bone weights do not match its vertices and bone indices";
            return false;
        }
    }
    return true;
}

bool CompressedMesh::Decompress(Mesh& mesh, std::string* reason) const
{
    std::string why;
    if (!Validate(why))
    {
        if (reason != nullptr)
            *reason = why;
        return false;
    }
    std::vector<uint8_t>& indexBuffer = mesh.m_IndexBuffer;
    indexBuffer.assign(size_t(m_Triangles.m_NumItems) * 2, 0);
    if (!indexBuffer.empty())
    {
        std::vector<uint16_t> indices(m_Triangles.m_NumItems);
        m_Triangles.UnpackInts(indices.data());
        std::memcpy(indexBuffer.data(), indices.data(), indexBuffer.size());
    }

    const uint32_t n = m_Vertices.m_NumItems / 3;
    uint32_t mask = 0;
    if (!m_Vertices.IsEmpty())
        mask |= kShaderChannelMaskVertex;
    if (!m_Normals.IsEmpty())
        mask |= kShaderChannelMaskNormal;
    if (!m_UV.IsEmpty())
        mask |= kShaderChannelMaskTexCoord0;
    if (!m_UV.IsEmpty() && m_UV.m_NumItems == 4 * n)
        mask |= kShaderChannelMaskTexCoord1;
    if (!m_Tangents.IsEmpty())
        mask |= kShaderChannelMaskTangent;
    if (!m_Colors.IsEmpty())
        mask |= kShaderChannelMaskColor;
    // Unpacking writes 32-bit floats, so the vertices are laid out in the float formats.
    mesh.ResizeVertices(n, mask, mesh.GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);
    const VertexData& vd = mesh.GetVertexData();
    auto pointer = [&](ShaderChannel c) { return reinterpret_cast<float*>(vd.GetChannelDataPtr(c)); };
    auto stride = [&](ShaderChannel c) { return int(vd.GetChannelStride(c)); };

    if (float* positions = pointer(kShaderChannelVertex))
        m_Vertices.UnpackFloats(positions, 3, stride(kShaderChannelVertex), 0, int(n));
    if (float* uv0 = pointer(kShaderChannelTexCoord0))
        m_UV.UnpackFloats(uv0, 2, stride(kShaderChannelTexCoord0), 0, int(n));
    if (float* uv1 = pointer(kShaderChannelTexCoord1))
        m_UV.UnpackFloats(uv1, 2, stride(kShaderChannelTexCoord1), int(2 * n), int(n));

    if (!m_BindPoses.IsEmpty())
    {
        std::vector<Matrix4x4f> poses(m_BindPoses.m_NumItems / 16, Matrix4x4f());
        for (Matrix4x4f& pose : poses)
            std::memset(pose.GetPtr(), 0, sizeof(float) * 16);
        if (!poses.empty())
            m_BindPoses.UnpackFloats(poses[0].GetPtr(), 16, sizeof(Matrix4x4f), 0, int(poses.size()));
        mesh.m_BindPose = poses;
    }

    if (float* normals = pointer(kShaderChannelNormal))
    {
        const uint32_t count = m_Normals.m_NumItems / 2;
        std::vector<float> xy(static_cast<size_t>(count) * 2);
        m_Normals.UnpackFloats(xy.data(), 2, 8, 0, int(count));
        std::vector<uint32_t> signs(m_NormalSigns.m_NumItems);
        m_NormalSigns.UnpackInts(signs.data());
        for (uint32_t m = 0; m < count; ++m)
        {
            float x = xy[2 * m], y = xy[2 * m + 1];
            const float zz = 1.0F - x * x - y * y;
            float z;
            if (zz >= 0.0F)
                z = std::sqrt(zz);
            else
            {
                const float length = std::sqrt(x * x + y * y);
                x /= length;
                y /= length;
                z = 0.0F;
            }
            if (signs[m] == 0)
                z = -z;
            const float out[3] = {x, y, z};
            std::memcpy(reinterpret_cast<uint8_t*>(normals) + size_t(m) * stride(kShaderChannelNormal), out, 12);
        }
    }
    if (float* tangents = pointer(kShaderChannelTangent))
    {
        const uint32_t count = m_Tangents.m_NumItems / 2;
        std::vector<float> xy(static_cast<size_t>(count) * 2);
        m_Tangents.UnpackFloats(xy.data(), 2, 8, 0, int(count));
        std::vector<uint32_t> signs(m_TangentSigns.m_NumItems);
        m_TangentSigns.UnpackInts(signs.data());
        for (uint32_t m = 0; m < count; ++m)
        {
            float x = xy[2 * m], y = xy[2 * m + 1];
            const float zz = 1.0F - x * x - y * y;
            float z;
            if (zz >= 0.0F)
                z = std::sqrt(zz);
            else
            {
                const float length = std::sqrt(x * x + y * y);
                x /= length;
                y /= length;
                z = 0.0F;
            }
            if (signs[2 * m] == 0)
                z = -z;
            const float out[4] = {x, y, z, signs[2 * m + 1] != 0 ? 1.0F : -1.0F};
            std::memcpy(reinterpret_cast<uint8_t*>(tangents) + size_t(m) * stride(kShaderChannelTangent), out, 16);
        }
    }
    if (uint8_t* colors = vd.GetChannelDataPtr(kShaderChannelColor))
    {
        std::vector<uint32_t> words(m_Colors.m_NumItems);
        m_Colors.UnpackInts(words.data());
        for (size_t v = 0; v < words.size(); ++v)
            std::memcpy(colors + v * size_t(stride(kShaderChannelColor)), &words[v], 4);
    }

    if (!m_Weights.IsEmpty())
    {
        std::vector<BoneInfluence>& skin = mesh.m_Skin;
        skin.resize(n);
        std::vector<uint32_t> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        size_t vertex = 0, bone = 0;
        int slot = 0;
        int64_t sum = 0;
        for (size_t i = 0; i < weights.size() && vertex < skin.size(); ++i)
        {
            BoneInfluence& influence = skin[vertex];
            if (slot == 0)
                sum = 0;
            sum += int64_t(weights[i]);
            influence.weight[slot] = float(double(weights[i]) / 31.0);
            influence.boneIndex[slot] = int32_t(bones[bone++]);
            if (sum >= 31)
            {
                for (int k = slot + 1; k < 4; ++k)
                {
                    influence.weight[k] = 0.0F;
                    influence.boneIndex[k] = 0;
                }
                slot = 0;
                ++vertex;
            }
            else if (slot == 2)
            {
                influence.weight[3] = float(double(31 - sum) / 31.0);
                influence.boneIndex[3] = int32_t(bones[bone++]);
                slot = 0;
                ++vertex;
            }
            else
                ++slot;
        }
    }
    return true;
}
