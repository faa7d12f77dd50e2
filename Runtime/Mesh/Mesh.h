#pragma once
// Mesh: the geometry asset. Vertices live in one VertexData (channels in streams); the indices of every
// submesh live in one buffer of 16-bit indices, submesh after submesh without gaps; a skinned mesh adds
// one BoneInfluence per vertex and one bind pose per bone. Engine code and scripts edit a mesh through
// the setters below, which check their input, lay the vertices out for this device (GetStreamsLayout,
// GetChannelsLayout) and tell the mesh's users what changed, in list order.
//
// Users link a node they own into one of two lists: objects (renderers, filters, colliders) get the mesh
// messages (kDidModifyMesh, kDidModifyBounds, kDidDeleteMesh, kDidModifyMeshBlendShapeCount); one-frame
// intermediate renderers implement MeshIntermediateUser and are called directly. The mesh never owns a node.
//
// Stored meshes are checked when they are read: every submesh must lie inside the index buffer, every
// index below the vertex count, every blend-shape run and vertex index inside its arrays; otherwise the
// load fails with an error naming the mesh and the mesh is left empty. A mesh whose stream compression
// is not 0 keeps compressed channel formats and silently ignores the vertex setters.
//
// Main thread, except reading and decompression, which run on whichever thread loads the mesh. Every
// operation that changes vertex, index, submesh or skin data first waits for the render thread to pass
// the CPU fence recorded when the device last took the mesh's data.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Mesh/MeshBlendShape.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class VBO;
struct IndexBufferData;
struct MessageIdentifier;
struct VertexBufferData;

struct SubMesh
{
    uint32_t firstByte = 0;    // byte offset of the first index in the index buffer
    uint32_t indexCount = 0;
    int32_t topology = 0;      // GfxPrimitiveType
    uint32_t firstVertex = 0;  // lowest index used
    uint32_t vertexCount = 0;  // highest index used + 1 - firstVertex; 0 when empty
    AABB localAABB;

    DECLARE_SERIALIZE_NO_PPTR(SubMesh)
};

struct BoneInfluence
{
    float weight[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(BoneInfluence)
};

// The first two weights rescaled to sum to 1, with their bones.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

typedef ListNode<Object> MeshObjectUserNode;
// A one-frame renderer that draws a mesh: it hears when the mesh goes away or its bounds change. Called
// in list order on the main thread; a user may unlink its own node from inside the call.
class MeshIntermediateUser
{
public:
    virtual void OnMeshDeleted() = 0;
    virtual void OnMeshBoundsChanged() = 0;

protected:
    ~MeshIntermediateUser() = default;
};
typedef ListNode<MeshIntermediateUser> MeshIntermediateUserNode;

typedef dynamic_array<uint32_t, 16, kMemGeometryTempId> MeshIndexList;

class Mesh : public NamedObject
{
    NERIN_DECLARE_OBJECT(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Mesh)
public:
    enum
    {
        kMaxVertexCount = 65535,
        kClassVersion = 8,
        kOlderLayoutClassVersion = 6
    };
    // Flags of SetIndicesComplex.
    enum
    {
        k16BitIndices = 1,
        kRebuildCollisionTriangles = 4,
        kDontAssignIndices = 8,
        kDontSupportSubMeshVertexRanges = 16
    };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override {}
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    int GetRuntimeMemorySize() const override { return Object::GetRuntimeMemorySize(); }

    // Queries.
    bool CanAccessFromScript() const { return m_IsReadable; }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetAvailableChannelsForRendering() const { return m_VertexData.GetChannelMask(); }
    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    int GetSubMeshCount() const { return int(m_SubMeshes.size()); }
    const SubMesh& GetSubMeshFast(int index) const { return m_SubMeshes[size_t(index)]; }
    int GetVertexCount() const { return int(m_VertexData.GetVertexCount()); }
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexDataForWriting() { return m_VertexData; }
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    const std::vector<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    const AABB& GetBounds() const { return m_LocalAABB; }

    // Vertex channels. Counts must equal the vertex count; a null array or a count of 0 removes the
    // channel. Errors are logged against the mesh and change nothing.
    bool SetVertices(const Vector3f* vertices, int count);
    void SetNormals(const Vector3f* normals, int count);
    void SetTangents(const Vector4f* tangents, int count);
    void SetUv(int uvIndex, const Vector2f* uvs, int count);
    void SetColors(const ColorRGBA32* colors, int count);
    void SetColorsConverting(const ColorRGBAf* colors, int count);

    // Copies into caller arrays of vertex-count length; the channel must be present.
    void ExtractVertexArray(Vector3f* out) const;
    void ExtractNormalArray(Vector3f* out) const;
    void ExtractUvArray(int uvIndex, Vector2f* out) const;
    void ExtractTangentArray(Vector4f* out) const;
    void ExtractColorArray(ColorRGBA32* out) const;
    void ExtractColorArrayConverting(ColorRGBAf* out) const;

    // Layout. ResizeVertices returns the mask of the channels added.
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams, const VertexChannelsLayout& layout);
    uint32_t ResizeVertices(uint32_t count, uint32_t channels) { return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout()); }
    void FormatVertices(uint32_t channels);
    void UpdateVertexFormat();
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
    void SwizzleVertexColorsIfNeeded();
    void MarkDynamic() { m_IsDynamic = true; }
    bool IsDynamic() const { return m_IsDynamic; }

    // Bounds; each notifies the users.
    void SetBounds(const AABB& bounds);
    void SetBounds(int submesh, const AABB& bounds);
    void RecalculateBounds();
    void RecalculateSubmeshBounds(int submesh);
    // Without notification; indices must be below the vertex count.
    void RecalculateBoundsInternal();
    void RecalculateSubmeshBoundsInternal(int submesh);

    void RecalculateNormals();

    // Skin.
    bool SetBoneWeights(const BoneInfluence* weights, int count);
    const std::vector<BoneInfluence>& GetBoneWeights() const { return m_Skin; }
    void SetBindposes(const Matrix4x4f* poses, int count);
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    // bones 4: the weights; 2: BoneInfluence2 per vertex; 1: one int per vertex; null when not skinned.
    const void* GetSkinInfluence(int bones);
    int GetMaxBoneIndex();
    // True when some influence names a negative bone; the skinning preparation refuses such meshes.
    bool HasNegativeBoneIndex() const;
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds();
    void ClearSkinCache();

    // Blend shapes.
    void SwapShapesVector(std::vector<MeshBlendShape>& shapes);
    const std::vector<MeshBlendShape>& GetShapes() const { return m_Shapes; }
    std::vector<MeshBlendShapeVertex>& GetShapeVertices() { return m_ShapeVertices; }

    // Whole mesh.
    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);
    int GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    // Users.
    void AddObjectUser(MeshObjectUserNode& node) { m_ObjectUsers.push_back(node); }
    void AddIntermediateUser(MeshIntermediateUserNode& node) { m_IntermediateUsers.push_back(node); }
    void NotifyObjectUsers(const MessageIdentifier& message);
    enum IntermediateNotification { kIntermediateMeshDeleted = 0, kIntermediateMeshBoundsChanged = 1 };
    void NotifyIntermediateUsers(IntermediateNotification kind);
    void SetChannelsDirty(uint32_t channels, bool indices);
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }

    // Physics.
    physkit::TriangleMeshHandle GetSharedNxMesh() { return m_CollisionMesh.GetSharedNxMesh(*this); }
    physkit::ConvexMeshHandle GetSharedNxConvexMesh() { return m_CollisionMesh.GetSharedNxConvexMesh(*this); }
    void RebuildCollisionTriangles() { m_CollisionMesh.VertexDataHasChanged(); }
    const CollisionMeshData& GetCollisionMeshData() const { return m_CollisionMesh; }

    // Device buffers. Every renderer of an unskinned mesh draws from one shared VBO, created and brought
    // up to date on demand: it is updated only when a dirty flag is set or a renderer asks for a channel
    // not laid out yet, and its channel set only grows until the buffer is deleted or the device reset.
    // A mesh without indices has no shared buffer. A non-readable mesh drops its CPU vertex and index
    // copies after the first upload (unless it keeps them); from then on the buffer keeps the layout it
    // has, channels it lacks stay unbound, and after a device reset the mesh is read again from its file.
    //
    // The shared buffer with at least `channels` laid out (0: the position channel); null without indices.
    VBO* GetSharedVBO(uint32_t channels);
    // Creates, updates or (without indices) deletes the shared buffer.
    void CreateSharedVBO(uint32_t channels);
    // Uploads vertices and indices into someone else's buffer; false, leaving it untouched, without indices.
    bool CopyToVBO(uint32_t channels, VBO& vbo);
    // The vertex description for the channels; UV1 reads UV0 when the mesh has no UV1 of its own. The
    // memory is the mesh's, borrowed until its data next changes.
    void GetVertexBufferData(VertexBufferData& out, uint32_t channels);
    // Adds a white colour channel to the mesh when the channels ask for colour and it has none.
    void InitVertexBufferData(uint32_t channels);
    void GetIndexBufferData(IndexBufferData& out) const;
    // Device reset: delete the shared buffer, then (once the device exists again) prepare its rebuild.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    // Every submesh has at most 300 vertices.
    bool IsSuitableSizeForDynamicBatching() const;
    VBO* GetSharedVBOIfCreated() const { return m_VBO; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    // The CPU vertex block, or the index storage while submeshes still name indices, was released after upload.
    bool HasReleasedVertexCopy() const;
    bool HasReleasedIndexCopy() const;
    bool IsReadable() const { return m_IsReadable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    // The device reset of every mesh in memory.
    static void UnloadAllMeshVBOs();
    static void ReloadAllMeshVBOs();

    // Render thread: the device took the mesh's CPU data up to `fence`.
    void SetCurrentCPUFence(uint32_t fence)
    {
        m_CurrentCPUFence = fence;
        m_WaitOnCPUFence = true;
    }
    void WaitOnRenderThreadUse();

    // Index buffer and submeshes.
    bool SetIndicesComplex(const void* indices, int count, int submesh, int topology, int flags);
    bool SetIndices(const uint16_t* indices, int count, int submesh, int topology) { return SetIndicesComplex(indices, count, submesh, topology, k16BitIndices | kRebuildCollisionTriangles); }
    bool SetIndices(const uint32_t* indices, int count, int submesh, int topology) { return SetIndicesComplex(indices, count, submesh, topology, kRebuildCollisionTriangles); }
    void SetIndexData(int submesh, int count, const void* indices, int topology, int flags);
    // Takes a copy of the source's index buffer and submeshes as they stand (baking a skinned pose);
    // marks nothing dirty.
    void CopyIndexBufferAndSubMeshes(const Mesh& source);
    // The most submeshes a mesh holds (a renderer draws one material slot each); SetSubMeshCount
    // refuses more, changing nothing, and returns false.
    static constexpr int kMaxSubMeshCount = 1 << 16;
    bool SetSubMeshCount(int count);
    const uint16_t* GetSubMeshBuffer16(int submesh) const;
    int GetTotalndexCount() const { return int(m_IndexBuffer.size() / 2); }
    void GetIndices(MeshIndexList& out, int submesh) const;
    void GetTriangles(MeshIndexList& out, int submesh) const;
    void GetTriangles(MeshIndexList& out) const;
    void AppendTriangles(MeshIndexList& out, int submesh) const;
    void GetStrips(MeshIndexList& out, int submesh) const;
    bool ExtractTriangle(uint32_t n, uint32_t* out) const;
    void DestripifyIndices();
    int GetPrimitiveCount() const;
    int CalculateTriangleCount() const;
    void UpdateSubMeshVertexRange(int submesh);
    bool ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, int count) const;
    void ByteSwapIndices();

    // Stored forms.
    template<class TransferFunction> void TransferOlderLayout(TransferFunction& transfer);
    void DestripifySubmeshOnTransferInternal();
    // After reading: checks ranges, topologies, indices and blend-shape runs; logs, empties the mesh and
    // returns false when they are damaged. After it, submesh vertex ranges that do not hold their indices
    // are repaired (logged).
    bool ValidateLoadedData();
    void RepairSubMeshVertexRanges();

    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t level) { m_StreamCompression = level; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    bool GetVertexColorsSwizzled() const { return m_VertexColorsSwizzled; }
    // Whether the stored colours are in the device's swizzled order (the combiner copies them as stored).
    void SetVertexColorsSwizzled(bool swizzled) { m_VertexColorsSwizzled = swizzled; }
    void SetHideFromRuntimeStats(bool hide) { m_HideFromRuntimeStats = hide; }

private:
    friend class CompressedMesh;
    friend struct MeshTransferAccess;

    template<class TransferFunction> void TransferCurrentLayout(TransferFunction& transfer);
    template<class TransferFunction> void TransferUncompressedFields(TransferFunction& transfer);
    template<class TransferFunction> void TransferCompressedRecord(TransferFunction& transfer, bool compressed);
    template<class TransferFunction> void ReadVersion5Channels(TransferFunction& transfer);
    template<class TransferFunction> void ApplyOldVersionConversions(TransferFunction& transfer);
    void UnswizzleColorsForTransfer();
    void RestoreColorsAfterTransfer(bool wasSwizzled);
    void ResetAfterDamagedData();
    void RecalculateBoundsAndNotify();
    void NotifyBoundsChanged();
    void CheckRenderThread() { WaitOnRenderThreadUse(); }
    void SetChannel(ShaderChannel channel, const void* data, int count, int elementSize, const char* name);
    void RemoveChannel(ShaderChannel channel);
    // Awakening of an unskinned mesh: the first upload, then the release of CPU copies when not readable.
    void UploadAndReleaseCPUCopies();
    void DeleteSharedVBO();

    VertexData m_VertexData;
    uint8_t m_MeshCompression;
    uint8_t m_StreamCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    uint32_t m_InternalMeshID;
    int32_t m_MeshUsageFlags;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<MeshBlendShape> m_Shapes;
    std::vector<MeshBlendShapeVertex> m_ShapeVertices;
    dynamic_array<MinMaxAABB> m_CachedBonesAABB;
    std::vector<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2, 16, kMemGeometryId> m_CachedSkin2;
    dynamic_array<int32_t, 16, kMemGeometryId> m_CachedSkin1;
    int32_t m_MaxBoneIndex;
    AABB m_LocalAABB;
    CollisionMeshData m_CollisionMesh;
    List<Object> m_ObjectUsers;
    List<MeshIntermediateUser> m_IntermediateUsers;
    uint32_t m_CurrentCPUFence;
    bool m_WaitOnCPUFence;
    int32_t m_OwnerInstanceID;
    VBO* m_VBO;
    uint32_t m_ChannelsInVBO;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_IsDynamic;
    bool m_HideFromRuntimeStats;
    bool m_VertexColorsSwizzled;
};

// Appends two triangles (a, b, c), (a, c, d) per whole quad.
void QuadsToTriangles(const uint16_t* quads, int count, MeshIndexList& out);
// The red and blue bytes exchanged (its own inverse).
inline ColorRGBA32 SwizzleColorForPlatform(const ColorRGBA32& c) { return ColorRGBA32(c.b, c.g, c.r, c.a); }
inline ColorRGBA32 UnswizzleColorForPlatform(const ColorRGBA32& c) { return ColorRGBA32(c.b, c.g, c.r, c.a); }

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    if (transfer.GetFlags() & kFlagFromOldMeshFormat)
    {
        uint32_t isTriStrip = topology == 1 ? 1 : 0;
        uint32_t triangleCount = 0;
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(triangleCount, "triangleCount");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
        topology = isTriStrip != 0 ? 1 : 0;
        return;
    }
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if (transfer.IsOldVersion(1))
    {
        uint32_t isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        topology = isTriStrip != 0 ? 1 : 0;
    }
}

template<class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

// Hands the Mesh class to the class registry; call once before RegisterAllClasses.
void AddMeshClassesToRegistry();
void RegisterClass_Mesh();
