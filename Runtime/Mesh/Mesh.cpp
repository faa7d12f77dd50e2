#include "Runtime/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mesh/MeshUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/Word.h"

namespace
{
UniqueIDGenerator& MeshIDGenerator()
{
    static UniqueIDGenerator s_Generator;
    return s_Generator;
}

template<class T>
inline T ReadAt(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template<class T>
inline void WriteAt(uint8_t* p, const T& value)
{
    std::memcpy(p, &value, sizeof(T));
}

inline AABB BoxFromMinMax(const Vector3f& lo, const Vector3f& hi)
{
    return AABB((lo + hi) * 0.5F, (hi - lo) * 0.5F);
}
} // namespace

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_MeshCompression(0), m_StreamCompression(0), m_IsReadable(true), m_KeepVertices(false),
      m_KeepIndices(false), m_InternalMeshID(0), m_MeshUsageFlags(0), m_SubMeshes(1), m_CachedBonesAABB(MemLabelId(kMemGeometryId)),
      m_MaxBoneIndex(-1), m_CurrentCPUFence(0), m_WaitOnCPUFence(false), m_OwnerInstanceID(0), m_VBO(nullptr), m_ChannelsInVBO(0),
      m_VerticesDirty(true), m_IndicesDirty(true), m_IsDynamic(false), m_HideFromRuntimeStats(false), m_VertexColorsSwizzled(false)
{
}

Mesh::~Mesh()
{
    MainThreadCleanup();
    if (m_InternalMeshID != 0)
        MeshIDGenerator().RemoveID(m_InternalMeshID);
    m_ObjectUsers.clear();
    m_IntermediateUsers.clear();
}

bool Mesh::MainThreadCleanup()
{
    WaitOnRenderThreadUse();
    NotifyObjectUsers(kDidDeleteMesh);
    NotifyIntermediateUsers(kIntermediateMeshDeleted);
    m_CollisionMesh.Cleanup();
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    return true;
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearSkinCache();
    m_CollisionMesh.AwakeFromLoad(mode);
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleVertexColorsIfNeeded();
    UploadAndReleaseCPUCopies();
    if (m_InternalMeshID == 0)
        m_InternalMeshID = MeshIDGenerator().AllocateID();
}

void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_CollisionMesh.AwakeFromLoadThreaded(*this);
}

void Mesh::WaitOnRenderThreadUse()
{
    if (!m_WaitOnCPUFence)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_CurrentCPUFence);
    m_WaitOnCPUFence = false;
}

VertexStreamsLayout Mesh::GetStreamsLayout() const
{
    return m_Skin.empty() && m_Shapes.empty() ? VertexDataInfo::kVertexStreamsDefault : VertexDataInfo::kVertexStreamsSkinnedHotColdSplit;
}

VertexChannelsLayout Mesh::GetChannelsLayout() const
{
    if (gGraphicsCaps.has16BitFloatVertex)
    {
        if (m_StreamCompression == 1)
            return VertexDataInfo::kVertexChannelsCompressed;
        if (m_StreamCompression == 2)
            return VertexDataInfo::kVertexChannelsCompressedAggressive;
    }
    return VertexDataInfo::kVertexChannelsDefault;
}

// ------------------------------------------------------------------------------------------------
// Users.

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    for (MeshObjectUserNode* node = m_ObjectUsers.begin(); node != m_ObjectUsers.end();)
    {
        MeshObjectUserNode* next = node->GetNext();
        MessageData data;
        if (Object* user = node->GetData())
            Nerin::SendMessageDirect(*user, message, data);
        node = next;
    }
}

void Mesh::NotifyIntermediateUsers(IntermediateNotification kind)
{
    for (MeshIntermediateUserNode* node = m_IntermediateUsers.begin(); node != m_IntermediateUsers.end();)
    {
        MeshIntermediateUserNode* next = node->GetNext();
        if (MeshIntermediateUser* user = node->GetData())
        {
            if (kind == kIntermediateMeshDeleted)
                user->OnMeshDeleted();
            else
                user->OnMeshBoundsChanged();
        }
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    NotifyIntermediateUsers(kIntermediateMeshBoundsChanged);
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indices)
{
    if (channels != 0)
        m_VerticesDirty = true;
    if (indices)
        m_IndicesDirty = true;
    if ((channels & kShaderChannelMaskVertex) || indices)
    {
        m_CollisionMesh.VertexDataHasChanged();
        m_CachedBonesAABB.clear();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

// ------------------------------------------------------------------------------------------------
// Layout.

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams, const VertexChannelsLayout& layout)
{
    const uint32_t oldMask = m_VertexData.GetChannelMask();
    if (count == m_VertexData.GetVertexCount() && channels == oldMask && m_VertexData.ConformsToStreamsLayout(streams) &&
        m_VertexData.ConformsToChannelsLayout(layout))
        return 0;
    WaitOnRenderThreadUse();
    m_VertexData.Resize(count, channels, streams, layout);
    if (!m_Skin.empty())
        m_Skin.resize(count);
    return m_VertexData.GetChannelMask() & ~oldMask;
}

void Mesh::FormatVertices(uint32_t channels)
{
    ResizeVertices(m_VertexData.GetVertexCount(), channels);
}

void Mesh::UpdateVertexFormat()
{
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleVertexColorsIfNeeded();
}

void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
    const VertexData& vd = m_VertexData;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ShaderChannel channel = ShaderChannel(c);
        if (!(channels & (1u << c)) || !vd.HasChannel(channel))
            continue;
        uint8_t* base = vd.GetChannelDataPtr(channel);
        const uint32_t stride = vd.GetChannelStride(channel);
        if (base == nullptr)
            continue;
        const int dimension = vd.GetChannel(c).dimension;
        for (uint32_t v = first; v < first + count; ++v)
        {
            uint8_t* p = base + size_t(v) * stride;
            if (channel == kShaderChannelColor)
                WriteAt(p, ColorRGBA32(255, 255, 255, 255));
            else if (channel == kShaderChannelTexCoord1 && vd.HasChannel(kShaderChannelTexCoord0))
                std::memcpy(p, vd.GetChannelDataPtr(kShaderChannelTexCoord0) + size_t(v) * vd.GetChannelStride(kShaderChannelTexCoord0), 8);
            else
                std::memset(p, 0, size_t(dimension) * sizeof(float));
        }
    }
}

void Mesh::SwizzleVertexColorsIfNeeded()
{
    if (!gGraphicsCaps.needsToSwizzleVertexColors || m_VertexColorsSwizzled)
        return;
    if (uint8_t* base = m_VertexData.GetChannelDataPtr(kShaderChannelColor))
    {
        const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
            WriteAt(base + size_t(v) * stride, SwizzleColorForPlatform(ReadAt<ColorRGBA32>(base + size_t(v) * stride)));
    }
    m_VertexColorsSwizzled = true;
}

// ------------------------------------------------------------------------------------------------
// Vertex channels.

bool Mesh::SetVertices(const Vector3f* vertices, int count)
{
    if (m_StreamCompression != 0)
        return false;
    count = std::max(count, 0);
    if (count > kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", this);
        return false;
    }
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    if (uint32_t(count) < oldCount && !ValidateVertexCount(uint32_t(count), nullptr, 0))
    {
        ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.", this);
        return false;
    }
    WaitOnRenderThreadUse();
    const bool countChanged = uint32_t(count) != oldCount;
    if (countChanged)
    {
        const uint32_t oldMask = m_VertexData.GetChannelMask();
        ResizeVertices(uint32_t(count), oldMask | kShaderChannelMaskVertex);
        const uint32_t others = oldMask & ~uint32_t(kShaderChannelMaskVertex);
        if (oldCount > 0 && uint32_t(count) > oldCount && others != 0)
            InitChannelsToDefault(oldCount, uint32_t(count) - oldCount, others);
    }
    if (uint8_t* base = m_VertexData.GetChannelDataPtr(kShaderChannelVertex))
    {
        const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelVertex);
        for (int v = 0; v < count; ++v)
            WriteAt(base + size_t(v) * stride, vertices[v]);
    }
    SetChannelsDirty(kShaderChannelMaskVertex, false);
    if (countChanged)
        RecalculateBoundsAndNotify();
    return true;
}

void Mesh::RemoveChannel(ShaderChannel channel)
{
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() & ~(1u << channel));
    SetChannelsDirty(1u << channel, false);
}

void Mesh::SetChannel(ShaderChannel channel, const void* data, int count, int elementSize, const char* name)
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    if (data == nullptr || count <= 0)
    {
        RemoveChannel(channel);
        return;
    }
    if (uint32_t(count) != m_VertexData.GetVertexCount())
    {
        ErrorStringObject(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name), this);
        return;
    }
    if (!m_VertexData.HasChannel(channel))
        ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() | (1u << channel));
    uint8_t* base = m_VertexData.GetChannelDataPtr(channel);
    const uint32_t stride = m_VertexData.GetChannelStride(channel);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (base != nullptr)
        for (int v = 0; v < count; ++v)
            std::memcpy(base + size_t(v) * stride, source + size_t(v) * elementSize, size_t(elementSize));
    SetChannelsDirty(1u << channel, false);
}

void Mesh::SetNormals(const Vector3f* normals, int count)
{
    SetChannel(kShaderChannelNormal, normals, count, sizeof(Vector3f), "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, int count)
{
    SetChannel(kShaderChannelTangent, tangents, count, sizeof(Vector4f), "tangents");
}

void Mesh::SetUv(int uvIndex, const Vector2f* uvs, int count)
{
    SetChannel(uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, uvs, count, sizeof(Vector2f), uvIndex == 0 ? "uv" : "uv2");
}

void Mesh::SetColors(const ColorRGBA32* colors, int count)
{
    if (m_StreamCompression != 0)
        return;
    if (colors == nullptr || count <= 0 || !gGraphicsCaps.needsToSwizzleVertexColors)
    {
        SetChannel(kShaderChannelColor, colors, count, sizeof(ColorRGBA32), "colors");
        if (colors != nullptr && count > 0 && uint32_t(count) == m_VertexData.GetVertexCount())
            m_VertexColorsSwizzled = false;
        return;
    }
    std::vector<ColorRGBA32> swizzled(colors, colors + count);
    for (ColorRGBA32& c : swizzled)
        c = SwizzleColorForPlatform(c);
    SetChannel(kShaderChannelColor, swizzled.data(), count, sizeof(ColorRGBA32), "colors");
    if (uint32_t(count) == m_VertexData.GetVertexCount())
        m_VertexColorsSwizzled = true;
}

void Mesh::SetColorsConverting(const ColorRGBAf* colors, int count)
{
    if (m_StreamCompression != 0)
        return;
    if (colors == nullptr || count <= 0)
    {
        SetColors(nullptr, 0);
        return;
    }
    std::vector<ColorRGBA32> bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float* c = &colors[i].r;
        for (int k = 0; k < 4; ++k)
            bytes[size_t(i)][k] = uint8_t(std::trunc(std::clamp(c[k], 0.0F, 1.0F) * 255.0F + 0.5F));
    }
    SetColors(bytes.data(), count);
}

namespace
{
template<class T>
void ExtractChannel(const VertexData& vd, ShaderChannel channel, T* out)
{
    const uint8_t* base = vd.GetChannelDataPtr(channel);
    if (base == nullptr || out == nullptr)
        return;
    const uint32_t stride = vd.GetChannelStride(channel);
    for (uint32_t v = 0; v < vd.GetVertexCount(); ++v)
        out[v] = ReadAt<T>(base + size_t(v) * stride);
}
} // namespace

void Mesh::ExtractVertexArray(Vector3f* out) const { ExtractChannel(m_VertexData, kShaderChannelVertex, out); }
void Mesh::ExtractNormalArray(Vector3f* out) const { ExtractChannel(m_VertexData, kShaderChannelNormal, out); }
void Mesh::ExtractUvArray(int uvIndex, Vector2f* out) const
{
    ExtractChannel(m_VertexData, uvIndex == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, out);
}
void Mesh::ExtractTangentArray(Vector4f* out) const { ExtractChannel(m_VertexData, kShaderChannelTangent, out); }

void Mesh::ExtractColorArray(ColorRGBA32* out) const
{
    ExtractChannel(m_VertexData, kShaderChannelColor, out);
    if (m_VertexColorsSwizzled && m_VertexData.HasChannel(kShaderChannelColor))
        for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
            out[v] = UnswizzleColorForPlatform(out[v]);
}

void Mesh::ExtractColorArrayConverting(ColorRGBAf* out) const
{
    std::vector<ColorRGBA32> bytes(m_VertexData.GetVertexCount());
    ExtractColorArray(bytes.data());
    for (size_t v = 0; v < bytes.size(); ++v)
        out[v] = ColorRGBAf(bytes[v].r / 255.0F, bytes[v].g / 255.0F, bytes[v].b / 255.0F, bytes[v].a / 255.0F);
}

// ------------------------------------------------------------------------------------------------
// Bounds and normals.

void Mesh::RecalculateSubmeshBoundsInternal(int submesh)
{
    SubMesh& sm = m_SubMeshes[size_t(submesh)];
    const uint8_t* positions = m_VertexData.GetChannelDataPtr(kShaderChannelVertex);
    const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelVertex);
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    MinMaxAABB box;
    bool any = false;
    if (positions != nullptr && sm.indexCount != 0 && uint64_t(sm.firstByte) + 2ull * sm.indexCount <= m_IndexBuffer.size())
    {
        const uint8_t* indices = m_IndexBuffer.data() + sm.firstByte;
        for (uint32_t i = 0; i < sm.indexCount; ++i)
        {
            const uint16_t index = ReadAt<uint16_t>(indices + 2 * i);
            if (index >= vertexCount)
                continue;
            box.Encapsulate(ReadAt<Vector3f>(positions + size_t(index) * stride));
            any = true;
        }
    }
    sm.localAABB = any ? BoxFromMinMax(box.m_Min, box.m_Max) : AABB();
}

void Mesh::RecalculateBoundsInternal()
{
    const uint8_t* positions = m_VertexData.GetChannelDataPtr(kShaderChannelVertex);
    const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelVertex);
    const uint32_t count = m_VertexData.GetVertexCount();
    if (positions != nullptr && count > 0)
    {
        MinMaxAABB box;
        for (uint32_t v = 0; v < count; ++v)
            box.Encapsulate(ReadAt<Vector3f>(positions + size_t(v) * stride));
        m_LocalAABB = BoxFromMinMax(box.m_Min, box.m_Max);
    }
    else
        m_LocalAABB = AABB();
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
        RecalculateSubmeshBoundsInternal(int(s));
}

void Mesh::RecalculateBoundsAndNotify()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsAndNotify();
}

void Mesh::RecalculateSubmeshBounds(int submesh)
{
    if (submesh < 0 || submesh >= GetSubMeshCount())
        return;
    RecalculateSubmeshBoundsInternal(submesh);
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::SetBounds(int submesh, const AABB& bounds)
{
    if (submesh < 0 || submesh >= GetSubMeshCount())
        return;
    m_SubMeshes[size_t(submesh)].localAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    const uint32_t count = m_VertexData.GetVertexCount();
    if (count > 0 && m_VertexData.HasChannel(kShaderChannelVertex))
    {
        ResizeVertices(count, m_VertexData.GetChannelMask() | kShaderChannelMaskNormal);
        MeshIndexList triangles;
        GetTriangles(triangles);
        // Only indices the mesh holds reach here: stored and set indices are checked against the count.
        CalculateNormals(StrideIterator<Vector3f>(m_VertexData.GetChannelDataPtr(kShaderChannelVertex), m_VertexData.GetChannelStride(kShaderChannelVertex)),
                         triangles.data(), int(count), int(triangles.size() / 3),
                         StrideIterator<Vector3f>(m_VertexData.GetChannelDataPtr(kShaderChannelNormal), m_VertexData.GetChannelStride(kShaderChannelNormal)));
    }
    m_VerticesDirty = true;
    NotifyObjectUsers(kDidModifyMesh);
}

// ------------------------------------------------------------------------------------------------
// Skin.

void Mesh::ClearSkinCache()
{
    m_CachedBonesAABB.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, int count)
{
    WaitOnRenderThreadUse();
    ClearSkinCache();
    if (count > 0 && weights != nullptr)
    {
        if (uint32_t(count) != m_VertexData.GetVertexCount())
        {
            ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", this);
            return false;
        }
        m_Skin.assign(weights, weights + count);
        NotifyObjectUsers(kDidModifyMesh);
        m_CachedBonesAABB.clear();
    }
    else
        m_Skin.clear();
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleVertexColorsIfNeeded();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, int count)
{
    m_BindPose.assign(poses, poses + std::max(count, 0));
}

const void* Mesh::GetSkinInfluence(int bones)
{
    if (m_Skin.empty())
        return nullptr;
    if (bones == 4)
        return m_Skin.data();
    if (bones == 2)
    {
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize_uninitialized(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                BoneInfluence2& out = m_CachedSkin2[i];
                const float sum = in.weight[0] + in.weight[1];
                // Entries with no weight on the first two bones (grown skins) follow bone 0, as the
                // one-bone form does, instead of dividing by zero.
                if (sum > 0.0F)
                {
                    out.weight[0] = in.weight[0] / sum;
                    out.weight[1] = in.weight[1] / sum;
                }
                else
                {
                    out.weight[0] = 1.0F;
                    out.weight[1] = 0.0F;
                }
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    }
    if (bones == 1)
    {
        if (m_CachedSkin1.empty())
        {
            m_CachedSkin1.resize_uninitialized(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    int highest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int32_t index : influence.boneIndex)
            highest = std::max(highest, int(index));
    m_MaxBoneIndex = highest;
    return highest;
}

bool Mesh::HasNegativeBoneIndex() const
{
    for (const BoneInfluence& influence : m_Skin)
        for (int32_t index : influence.boneIndex)
            if (index < 0)
                return true;
    return false;
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const size_t bones = m_BindPose.size();
    if (m_CachedBonesAABB.size() == bones)
        return m_CachedBonesAABB;
    m_CachedBonesAABB.resize_initialized(bones, MinMaxAABB());
    const uint8_t* positions = m_VertexData.GetChannelDataPtr(kShaderChannelVertex);
    if (positions == nullptr)
        return m_CachedBonesAABB;
    const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelVertex);
    const size_t count = std::min<size_t>(m_VertexData.GetVertexCount(), m_Skin.size());
    for (size_t v = 0; v < count; ++v)
    {
        const Vector3f p = ReadAt<Vector3f>(positions + v * stride);
        const BoneInfluence& influence = m_Skin[v];
        for (int k = 0; k < 4; ++k)
        {
            const int32_t bone = influence.boneIndex[k];
            // Influences naming no bind pose are skipped rather than indexing past the cache.
            if (influence.weight[k] <= 0.0F || bone < 0 || size_t(bone) >= bones)
                continue;
            m_CachedBonesAABB[size_t(bone)].Encapsulate(m_BindPose[size_t(bone)].MultiplyPoint3(p));
        }
    }
    return m_CachedBonesAABB;
}

void Mesh::SwapShapesVector(std::vector<MeshBlendShape>& shapes)
{
    const size_t before = m_Shapes.size();
    m_Shapes.swap(shapes);
    if (m_Shapes.size() != before)
        NotifyObjectUsers(kDidModifyMeshBlendShapeCount);
}

// ------------------------------------------------------------------------------------------------
// Whole mesh.

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    const uint32_t oldMask = m_VertexData.GetChannelMask();
    m_SubMeshes.assign(1, SubMesh());
    m_Shapes.clear();
    m_IndexBuffer.clear();
    if (m_VertexData.GetVertexCount() != 0 || m_VertexData.GetDataPtr() != nullptr)
    {
        if (keepVertexLayout)
            ResizeVertices(0, oldMask);
        else
        {
            VertexData empty;
            swap(m_VertexData, empty);
        }
    }
    m_Skin.clear();
    m_VertexColorsSwizzled = false;
    ClearSkinCache();
    SetChannelsDirty(oldMask, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& src = source.m_VertexData;
    const uint32_t count = src.GetVertexCount();
    const uint32_t mask = src.GetChannelMask();
    ResizeVertices(count, mask);
    VertexData& dst = m_VertexData;

    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    auto transformDirection = [&](const Vector3f& v) {
        const Vector3f t = normalMatrix.MultiplyVector3(v);
        const float length = Magnitude(t);
        return length > Vector3f::epsilon ? t / length : Vector3f(0.0F, 0.0F, 0.0F);
    };
    auto channel = [&](const VertexData& vd, ShaderChannel c, uint32_t v) -> uint8_t* {
        return vd.GetChannelDataPtr(c) + size_t(v) * vd.GetChannelStride(c);
    };
    for (uint32_t v = 0; v < count && dst.GetDataPtr() != nullptr && src.GetDataPtr() != nullptr; ++v)
    {
        if (mask & kShaderChannelMaskVertex)
            WriteAt(channel(dst, kShaderChannelVertex, v), matrix.MultiplyPoint3(ReadAt<Vector3f>(channel(src, kShaderChannelVertex, v))));
        if (mask & kShaderChannelMaskNormal)
            WriteAt(channel(dst, kShaderChannelNormal, v), transformDirection(ReadAt<Vector3f>(channel(src, kShaderChannelNormal, v))));
        if (mask & kShaderChannelMaskTangent)
        {
            const Vector4f t = ReadAt<Vector4f>(channel(src, kShaderChannelTangent, v));
            const Vector3f d = transformDirection(Vector3f(t.x, t.y, t.z));
            WriteAt(channel(dst, kShaderChannelTangent, v), Vector4f(d.x, d.y, d.z, t.w));
        }
        if (mask & kShaderChannelMaskTexCoord0)
            std::memcpy(channel(dst, kShaderChannelTexCoord0, v), channel(src, kShaderChannelTexCoord0, v), 8);
        if (mask & kShaderChannelMaskTexCoord1)
            std::memcpy(channel(dst, kShaderChannelTexCoord1, v), channel(src, kShaderChannelTexCoord1, v), 8);
        if (mask & kShaderChannelMaskColor)
            std::memcpy(channel(dst, kShaderChannelColor, v), channel(src, kShaderChannelColor, v), 4);
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(mask, true);
    ClearSkinCache();
}

Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_OwnerInstanceID == owner.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead.", &owner);
    if (mesh != nullptr && mesh->m_VertexData.GetDataPtr() != nullptr)
    {
        Mesh* copy = NERIN_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(copy);
        CopySerialized(*mesh, *copy);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->m_OwnerInstanceID = owner.GetInstanceID();
        return copy;
    }
    Mesh* target = mesh;
    if (target == nullptr)
    {
        target = NERIN_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(target);
    }
    target->Reset();
    target->SetName(owner.GetName());
    target->m_OwnerInstanceID = owner.GetInstanceID();
    target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return target;
}

NERIN_IMPLEMENT_CLASS(Mesh, nullptr, nullptr, nullptr)

void AddMeshClassesToRegistry()
{
    AddImplementedClass(ClassID(Mesh), &Mesh::RegisterClass, &RegisterClass_Mesh);
}
