// The client device's vertex buffers, skinning, batching and immediate geometry.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

// ---------------------------------------------------------------------------------------------------
// Buffers, skinning and batching.

VBO* GfxDeviceClient::CreateVBO()
{
    ThreadedVBO* vbo = NERIN_NEW(ThreadedVBO, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    NERIN_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

// With a render thread, a mesh skinned into a vertex buffer is skinned there: the record travels as a
// byte copy, its pose and source vertices stay the caller's until the render thread has run the batch
// (the caller's CPU fence after EndSkinning says when), and the worker maps the real buffer itself.
// Skinning into caller memory runs on the main thread's job scheduler, as without a render thread; so
// the base batch runs beside the worker's.
void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    if (m_Threaded)
    {
        Write<kGfxCmd_BeginSkinning>(maxSkinCount);
    }
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    ISkinning* skinning = GetISkinning();
    const uint32_t recordSize = GetSkinMeshInfoStreamSize();
    if (!m_Threaded || vbo == nullptr || skinning == nullptr || recordSize == 0)
        return GfxDevice::SkinMesh(skin, vbo);
    Write<kGfxCmd_SkinMesh>();
    skinning->CopySkinInfo(ReserveBytes(recordSize, kGfxSkinMeshInfoAlignment), skin);
    WriteValue<ClientDeviceVBO*>(static_cast<ThreadedVBO*>(vbo)->GetClientHandle());
    SubmitCommands();
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (m_Threaded)
    {
        Write<kGfxCmd_EndSkinning>();
        SubmitCommands();
    }
    GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (!m_Threaded)
    {
        GfxDevice::BeginStaticBatching(channels, topology);
        return;
    }
    GfxCmdBeginStaticBatching cmd;
    cmd.channels = channels;
    cmd.topology = topology;
    Write<kGfxCmd_BeginStaticBatching>(cmd);
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                      uint32_t indexCount)
{
    if (!m_Threaded)
    {
        GfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    GfxCmdStaticBatchMesh cmd;
    cmd.firstVertex = firstVertex;
    cmd.vertexCount = vertexCount;
    cmd.indices = indices;
    cmd.firstIndexByte = firstIndexByte;
    cmd.indexCount = indexCount;
    Write<kGfxCmd_StaticBatchMesh>(cmd);
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int sourceChannels)
{
    if (!m_Threaded)
    {
        GfxDevice::EndStaticBatching(vbo, matrix, transformType, sourceChannels);
        return;
    }
    GfxCmdEndStaticBatching cmd;
    cmd.vbo = static_cast<ThreadedVBO&>(vbo).GetClientHandle();
    cmd.matrix = matrix;
    cmd.transformType = transformType;
    cmd.sourceChannels = sourceChannels;
    Write<kGfxCmd_EndStaticBatching>(cmd);
    SubmitCommands();
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices, size_t maxIndices,
                                           GfxPrimitiveType topology)
{
    if (!m_Threaded)
        return GfxDevice::BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    GfxCmdBeginDynamicBatching cmd;
    cmd.channels = channels;
    cmd.channelMask = channelMask;
    cmd.maxVertices = maxVertices;
    cmd.maxIndices = maxIndices;
    cmd.topology = topology;
    Write<kGfxCmd_BeginDynamicBatching>(cmd);
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                       const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!m_Threaded)
    {
        GfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    GfxCmdDynamicBatchMesh cmd;
    cmd.matrix = matrix;
    cmd.vertices = vertices;
    cmd.firstVertex = firstVertex;
    cmd.vertexCount = vertexCount;
    cmd.indices = indices;
    cmd.firstIndexByte = firstIndexByte;
    cmd.indexCount = indexCount;
    Write<kGfxCmd_DynamicBatchMesh>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatching(TransformType transformType)
{
    if (!m_Threaded)
    {
        GfxDevice::EndDynamicBatching(transformType);
        return;
    }
    Write<kGfxCmd_EndDynamicBatching>(transformType);
    SubmitCommands();
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!m_Threaded)
    {
        GfxDevice::AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
        return;
    }
    GfxCmdAddBatchingStats cmd = {batchedTris, batchedVerts, batchedCalls};
    Write<kGfxCmd_AddBatchingStats>(cmd);
}

// The OpenGL device has no GPU skinning; its records, when a device has them, pass through unchanged.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    return m_RealDevice->CreateGPUSkinningInfo();
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (!m_Threaded)
    {
        m_RealDevice->DeleteGPUSkinningInfo(info);
        return;
    }
    Write<kGfxCmd_DeleteGPUSkinningInfo>(info);
    SubmitCommands();
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    m_RealDevice->SkinOnGPU(info, lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    m_RealDevice->UpdateSkinSourceData(info, vertData, skinData, dirty);
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    m_RealDevice->UpdateSkinBonePoses(info, boneCount, poses);
}

// ---------------------------------------------------------------------------------------------------
// Immediate geometry.

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    GfxCmdVector3 cmd = {x, y, z};
    Write<kGfxCmd_ImmediateVertex>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    GfxCmdVector3 cmd = {x, y, z};
    Write<kGfxCmd_ImmediateNormal>(cmd);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    GfxCmdVector4 cmd = {{r, g, b, a}};
    Write<kGfxCmd_ImmediateColor>(cmd);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    GfxCmdVector3 cmd = {x, y, z};
    Write<kGfxCmd_ImmediateTexCoordAll>(cmd);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    GfxCmdImmediateTexCoord cmd = {unit, x, y, z};
    Write<kGfxCmd_ImmediateTexCoord>(cmd);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateBegin(type);
        return;
    }
    Write<kGfxCmd_ImmediateBegin>(type);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    Write<kGfxCmd_ImmediateEnd>();
    SubmitCommands();
}
