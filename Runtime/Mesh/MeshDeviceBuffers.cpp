// The mesh's device buffers: how it describes its data to the device, the shared VBO's life, the
// release of a non-readable mesh's CPU copies after upload, and the device-reset pair.

#include <algorithm>
#include <cstring>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint32_t kMaxDynamicBatchingVertices = 300;
}

bool Mesh::HasReleasedVertexCopy() const
{
    return m_VertexData.GetDataPtr() == nullptr && m_VertexData.GetVertexCount() != 0;
}

bool Mesh::HasReleasedIndexCopy() const
{
    if (!m_IndexBuffer.empty())
        return false;
    for (const SubMesh& submesh : m_SubMeshes)
        if (submesh.indexCount != 0)
            return true;
    return false;
}

void Mesh::InitVertexBufferData(uint32_t channels)
{
    if (m_VertexData.GetDataPtr() == nullptr)
        return;
    if ((channels & kShaderChannelMaskColor) && !m_VertexData.HasChannel(kShaderChannelColor))
    {
        const uint32_t added = ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() | kShaderChannelMaskColor);
        InitChannelsToDefault(0, m_VertexData.GetVertexCount(), added & kShaderChannelMaskColor);
        m_VerticesDirty = true;
    }
}

void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t channels)
{
    InitVertexBufferData(channels);
    std::memcpy(out.channels, m_VertexData.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, m_VertexData.GetStreams(), sizeof(out.streams));
    // Without a second UV set of its own the mesh lays UV1 out over the first set.
    if ((channels & kShaderChannelMaskTexCoord1) && !m_VertexData.HasChannel(kShaderChannelTexCoord1) &&
        m_VertexData.HasChannel(kShaderChannelTexCoord0))
    {
        const ChannelInfo& uv0 = out.channels[kShaderChannelTexCoord0];
        out.channels[kShaderChannelTexCoord1] = uv0;
        out.streams[uv0.stream].channelMask |= kShaderChannelMaskTexCoord1;
    }
    out.buffer = m_VertexData.GetDataPtr();
    out.bufferSize = m_VertexData.GetDataSize();
    out.vertexCount = m_VertexData.GetVertexCount();
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    out.count = uint32_t(m_IndexBuffer.size() / sizeof(uint16_t));
    out.hasTopologies = 0;
    for (const SubMesh& submesh : m_SubMeshes)
        out.hasTopologies |= 1u << (uint32_t(submesh.topology) & 31u);
}

void Mesh::DeleteSharedVBO()
{
    if (m_VBO == nullptr)
        return;
    WaitOnRenderThreadUse();
    if (IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    m_ChannelsInVBO = 0;
}

void Mesh::CreateSharedVBO(uint32_t channels)
{
    if (m_IndexBuffer.empty())
    {
        DeleteSharedVBO();
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_VBO == nullptr)
    {
        m_VBO = device.CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_VBO->SetHideFromRuntimeStats(m_HideFromRuntimeStats);
    }
    const uint32_t needed = channels | m_ChannelsInVBO;
    if (m_VerticesDirty || needed != m_ChannelsInVBO)
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        VertexBufferData vertices;
        GetVertexBufferData(vertices, needed);
        m_VBO->UpdateVertexData(vertices);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    m_ChannelsInVBO = needed;
}

VBO* Mesh::GetSharedVBO(uint32_t channels)
{
    const uint32_t requested = channels != 0 ? channels : uint32_t(kShaderChannelMaskVertex);
    // A buffer made from a released vertex copy would hold nothing: it keeps the layout it has, and the
    // channels it lacks stay unbound in the draw.
    if (HasReleasedVertexCopy())
        return m_VBO;
    if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    const uint32_t needed = requested | m_ChannelsInVBO;
    // Kept vertices with released indices: the vertices can still be laid out again, the indices the
    // buffer holds stay (CreateSharedVBO would drop a buffer whose mesh has no indices).
    if (HasReleasedIndexCopy())
    {
        if (m_VBO != nullptr && (needed != m_ChannelsInVBO || m_VerticesDirty))
        {
            VertexBufferData vertices;
            GetVertexBufferData(vertices, needed);
            m_VBO->UpdateVertexData(vertices);
            m_ChannelsInVBO = needed;
            m_VerticesDirty = false;
        }
        return m_VBO;
    }
    if (m_VBO == nullptr || needed != m_ChannelsInVBO || m_VerticesDirty || m_IndicesDirty)
        CreateSharedVBO(requested);
    return m_VBO;
}

bool Mesh::CopyToVBO(uint32_t channels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, channels);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

bool Mesh::IsSuitableSizeForDynamicBatching() const
{
    for (const SubMesh& submesh : m_SubMeshes)
        if (submesh.vertexCount > kMaxDynamicBatchingVertices)
            return false;
    return true;
}

void Mesh::UploadAndReleaseCPUCopies()
{
    // Skinned meshes get their buffers from their renderers.
    if (!m_Skin.empty() || !IsGfxDevice())
        return;
    uint32_t channels = m_VertexData.GetChannelMask();
    // A white colour channel goes up with the first upload, so that no later request needs it from a
    // CPU copy that is gone.
    if (!m_IsReadable && !m_KeepVertices)
        channels |= kShaderChannelMaskColor;
    CreateSharedVBO(channels);
    if (m_IsReadable || m_VBO == nullptr)
        return;
    if (!m_KeepVertices && !m_VBO->IsUsingSourceVertices())
    {
        m_VertexData.Deallocate();
        m_VBO->UnloadSourceVertices();
    }
    if (!m_KeepIndices && !m_VBO->IsUsingSourceIndices())
        std::vector<uint8_t>().swap(m_IndexBuffer);
}

void Mesh::UnloadVBOFromGfxDevice()
{
    DeleteSharedVBO();
    m_ChannelsInVBO = 0;
    m_VerticesDirty = true;
    m_IndicesDirty = true;
    m_CurrentCPUFence = 0;
    m_WaitOnCPUFence = false;
}

void Mesh::ReloadVBOToGfxDevice()
{
    // A mesh that let a CPU copy go can only be rebuilt from its file; reading it awakens it, which
    // uploads again.
    if (!m_IsReadable && (HasReleasedVertexCopy() || HasReleasedIndexCopy()))
    {
        // The persistent manager says why when the mesh is not in a file.
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->ReloadFromDisk(this);
        else
            ErrorStringObject(Format("Mesh '%s' released its CPU data after upload and cannot be read again without a persistent manager",
                                     GetName()),
                              this);
        return;
    }
    m_ChannelsInVBO = 0;
    m_VerticesDirty = true;
    m_IndicesDirty = true;
}

namespace
{
template<class Call>
void ForEachMesh(Call call)
{
    std::vector<int> meshes;
    Object::FindAllDerivedObjects(ClassID(Mesh), &meshes);
    for (int id : meshes)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            call(*static_cast<Mesh*>(object));
}
} // namespace

void Mesh::UnloadAllMeshVBOs()
{
    ForEachMesh([](Mesh& mesh) { mesh.UnloadVBOFromGfxDevice(); });
}

void Mesh::ReloadAllMeshVBOs()
{
    ForEachMesh([](Mesh& mesh) { mesh.ReloadVBOToGfxDevice(); });
}
