#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

std::string RecordingFormat(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

namespace
{
std::string Floats(std::initializer_list<float> values)
{
    std::string s;
    for (float v : values)
        s += " " + RecordingFormat(v);
    return s;
}
} // namespace

void RecordingVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        m_Streams[i] = buffer.streams[i];
    BufferAccessibleVertexData(buffer);
    lastVertexData = buffer;
    ++vertexUpdates;
    m_Device.Record("VBO::UpdateVertexData " + std::to_string(buffer.vertexCount));
}

uint32_t RecordingVBO::GetLastVertexChannels() const
{
    uint32_t mask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (lastVertexData.channels[c].IsValid())
            mask |= 1u << c;
    return mask;
}

void RecordingVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    lastIndexData = buffer;
    ++indexUpdates;
    m_Device.Record("VBO::UpdateIndexData " + std::to_string(buffer.count));
}

void RecordingVBO::DrawVBO(const ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                           uint32_t vertexCount)
{
    m_Device.Record("VBO::DrawVBO " + std::to_string(firstIndexByte) + " " + std::to_string(indexCount) + " " + std::to_string(int(topology)) + " " +
                    std::to_string(firstVertex) + " " + std::to_string(vertexCount));
}

void RecordingVBO::DrawCustomIndexed(const ChannelAssigns&, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexRangeBegin,
                                     uint32_t vertexRangeEnd, uint32_t drawVertexCount)
{
    const uint16_t* in = static_cast<const uint16_t*>(indices);
    lastCustomIndices.assign(in, in + indexCount);
    m_Device.Record("VBO::DrawCustomIndexed " + std::to_string(indexCount) + " " + std::to_string(int(topology)) + " " +
                    std::to_string(vertexRangeBegin) + " " + std::to_string(vertexRangeEnd) + " " + std::to_string(drawVertexCount));
}

void RecordingVBO::Recreate()
{
    m_Device.Record("VBO::Recreate");
}

bool RecordingVBO::MapVertexStream(VertexStreamData& outData, uint32_t stream)
{
    m_Device.Record("VBO::MapVertexStream " + std::to_string(stream));
    if (failMapCount > 0)
    {
        --failMapCount;
        return false;
    }
    return BufferedVBO::MapVertexStream(outData, stream);
}

void RecordingVBO::UnmapVertexStream(uint32_t stream)
{
    m_Device.Record("VBO::UnmapVertexStream " + std::to_string(stream));
    BufferedVBO::UnmapVertexStream(stream);
}

bool RecordingDynamicVBO::GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode, void** outVertices,
                                   void** outIndices)
{
    m_Device.Record("DynamicVBO::GetChunk " + std::to_string(shaderChannelMask) + " " + std::to_string(maxVertices) + " " + std::to_string(maxIndices) +
                    " " + std::to_string(int(renderMode)));
    if (refuseChunks)
        return false;
    vertexArena.assign(size_t(GetVertexSize(shaderChannelMask)) * maxVertices, 0xCD);
    indexArena.assign(maxIndices, 0xCDCD);
    *outVertices = vertexArena.data();
    if (outIndices != nullptr)
        *outIndices = indexArena.data();
    m_IsInsideChunk = true;
    return true;
}

void RecordingDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    releasedVertices = actualVertices;
    releasedIndices = actualIndices;
    m_IsInsideChunk = false;
    m_Device.Record("DynamicVBO::ReleaseChunk " + std::to_string(actualVertices) + " " + std::to_string(actualIndices));
}

void RecordingDynamicVBO::DrawChunk(const ChannelAssigns&)
{
    m_Device.Record("DynamicVBO::DrawChunk");
}

void RecordingDynamicVBO::Recreate()
{
    m_Device.Record("DynamicVBO::Recreate");
}

RecordingGfxDevice::RecordingGfxDevice() : m_DynamicVBO(*this)
{
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_FramebufferDepthFormat = kDepthFormat24;
    OnCreate();
    m_FramebufferDepthFormat = kDepthFormat24;
}

RecordingGfxDevice::~RecordingGfxDevice() = default;

std::vector<std::string> RecordingGfxDevice::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> result;
    for (const std::string& call : m_Calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            result.push_back(call);
    return result;
}

void RecordingGfxDevice::InvalidateState()
{
    m_AppliedBlend.Invalidate();
    m_AppliedDepth.Invalidate();
    m_AppliedStencil.Invalidate();
    m_AppliedRaster.Invalidate();
    m_AppliedAlphaRef = -1.0F;
    m_AppliedStencilRef = -1;
    Record("InvalidateState");
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    Record("Clear " + std::to_string(clearFlags) + Floats({color[0], color[1], color[2], color[3], depth}) + " " + std::to_string(stencil));
}

void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == nullptr)
        return;
    const bool changed = m_AppliedBlend.Change(state);
    if (changed || alphaRef != m_AppliedAlphaRef)
    {
        m_AppliedAlphaRef = alphaRef;
        Record("SetBlendState" + Floats({alphaRef}));
    }
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    if (m_AppliedRaster.Change(state))
        Record("SetRasterState");
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    if (m_AppliedDepth.Change(state))
        Record("SetDepthState");
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == nullptr)
        return;
    const bool changed = m_AppliedStencil.Change(state);
    if (changed || stencilRef != m_AppliedStencilRef)
    {
        m_AppliedStencilRef = stencilRef;
        Record("SetStencilState " + std::to_string(stencilRef));
    }
}

void RecordingGfxDevice::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    Record(wire ? "SetWireframe 1" : "SetWireframe 0");
}

void RecordingGfxDevice::SetWorldMatrix(const float matrix[16])
{
    CopyMatrix(matrix, m_World.GetPtr());
    Record("SetWorldMatrix");
}

void RecordingGfxDevice::SetViewMatrix(const float matrix[16])
{
    CopyMatrix(matrix, m_View.GetPtr());
    Record("SetViewMatrix");
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjection);
    Record("SetProjectionMatrix");
}

void RecordingGfxDevice::GetMatrix(float outMatrix[16]) const
{
    Matrix4x4f worldView;
    MultiplyMatrices4x4(&m_View, &m_World, &worldView);
    CopyMatrix(worldView.GetPtr(), outMatrix);
}

void RecordingGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    Record("SetNormalizationBackface " + std::to_string(int(mode)) + (backface ? " 1" : " 0"));
}

void RecordingGfxDevice::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    Record("SetViewport");
}

void RecordingGfxDevice::GetViewport(int* outPort) const
{
    std::memcpy(outPort, m_Viewport, sizeof(m_Viewport));
}

void RecordingGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    m_ScissorEnabled = true;
    Record("SetScissorRect");
}

void RecordingGfxDevice::GetScissorRect(int values[4]) const
{
    std::memcpy(values, m_Scissor, sizeof(m_Scissor));
}

void RecordingGfxDevice::SetTexture(ShaderType shaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    Record("SetTexture " + std::to_string(int(shaderType)) + " " + std::to_string(unit) + " " + std::to_string(texture) + " " + std::to_string(int(dim)));
}

void RecordingGfxDevice::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    Record("EnableFog " + std::to_string(fog.mode));
}

void RecordingGfxDevice::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    Record("DisableFog");
}

VBO* RecordingGfxDevice::CreateVBO()
{
    VBO* vbo = NERIN_NEW(RecordingVBO, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

void RecordingGfxDevice::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    NERIN_DELETE(vbo, kMemGfxDevice);
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z) { Record("ImmediateVertex" + Floats({x, y, z})); }
void RecordingGfxDevice::ImmediateNormal(float x, float y, float z) { Record("ImmediateNormal" + Floats({x, y, z})); }
void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a) { Record("ImmediateColor" + Floats({r, g, b, a})); }
void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z) { Record("ImmediateTexCoordAll" + Floats({x, y, z})); }
void RecordingGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z) { Record("ImmediateTexCoord " + std::to_string(unit) + Floats({x, y, z})); }
void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type) { Record("ImmediateBegin " + std::to_string(int(type))); }

void RecordingGfxDevice::SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* paramBuffers)
{
    lastParamBuffers.assign(kShaderTypeCount, std::vector<uint8_t>());
    std::string line = "SetShadersThreadable";
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        line += programs[i] ? " P" : " -";
        if (paramBuffers[i] != nullptr && lastParamBufferSize > 0)
            lastParamBuffers[i].assign(paramBuffers[i], paramBuffers[i] + lastParamBufferSize);
    }
    Record(line);
}

RecordedDisplayList::RecordedDisplayList(RecordingGfxDevice& device, int serial) : m_Device(device), m_Serial(serial)
{
    ++m_Device.displayListsAlive;
}

RecordedDisplayList::~RecordedDisplayList()
{
    --m_Device.displayListsAlive;
}

void RecordedDisplayList::Call()
{
    m_Device.Record("DisplayList::Call " + std::to_string(m_Serial));
}

bool RecordingGfxDevice::BeginRecording(bool threaded)
{
    if (!recordDisplayLists)
        return GfxThreadableDevice::BeginRecording(threaded);
    Record("BeginRecording");
    return true;
}

bool RecordingGfxDevice::EndRecording(GfxDisplayList** outDisplayList)
{
    if (!recordDisplayLists)
        return GfxThreadableDevice::EndRecording(outDisplayList);
    Record("EndRecording");
    if (failEndRecording)
        return false;
    *outDisplayList = NERIN_NEW(RecordedDisplayList, kMemGfxDevice)(*this, ++displayListsMade);
    return true;
}
