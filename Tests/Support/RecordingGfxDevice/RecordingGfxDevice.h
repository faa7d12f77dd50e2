#pragma once
// A GfxDevice that draws nothing and logs every call that reaches it, one line per call
// ("SetWorldMatrix", "ImmediateVertex 1 2 3", ...). Layers above the device test against it: run the
// code, then compare Calls() with the expected lines. State objects are deduplicated and a state equal
// to the applied one is not logged again, as a real device skips it. Matrices, viewport, scissor,
// wireframe and fog are kept so that getters answer like a device.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GfxDeviceStateCache.h"

class RecordingGfxDevice;

// A buffered VBO whose uploads and draws are logged on its device.
class RecordingVBO : public BufferedVBO
{
public:
    explicit RecordingVBO(RecordingGfxDevice& device) : m_Device(device) {}
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                 uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexRangeBegin,
                           uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool IsVertexBufferLost() const override { return false; }

    // Indices of the last DrawCustomIndexed, copied.
    std::vector<uint16_t> lastCustomIndices;
    // The records of the last uploads (their memory pointers as given, not copied) and the uploads made.
    VertexBufferData lastVertexData;
    IndexBufferData lastIndexData;
    int vertexUpdates = 0;
    int indexUpdates = 0;
    // The channel mask of the last vertex upload: the channels its records lay out.
    uint32_t GetLastVertexChannels() const;
    int failMapCount = 0; // the next n MapVertexStream calls fail

    bool MapVertexStream(VertexStreamData& outData, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;

private:
    RecordingGfxDevice& m_Device;
};

// The dynamic buffer hands out chunks from a fixed arena; ReleaseChunk and DrawChunk are logged.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}
    bool GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    bool refuseChunks = false;
    std::vector<uint8_t> vertexArena;
    std::vector<uint16_t> indexArena;
    uint32_t releasedVertices = 0;
    uint32_t releasedIndices = 0;

private:
    RecordingGfxDevice& m_Device;
};

// A display list handed out by the recording device: Call logs "DisplayList::Call <serial>" on it, and
// the device counts lists made and lists still alive.
class RecordedDisplayList : public GfxDisplayList
{
public:
    RecordedDisplayList(RecordingGfxDevice& device, int serial);
    ~RecordedDisplayList() override;
    void Call() override;
    int GetSerial() const { return m_Serial; }

private:
    RecordingGfxDevice& m_Device;
    int m_Serial;
};

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    RecordingGfxDevice();
    ~RecordingGfxDevice() override;

    const std::vector<std::string>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    void Record(const std::string& line) { m_Calls.push_back(line); }
    // Lines starting with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    void SetUsesOpenGLTextureCoords(bool value) { m_UsesOpenGLTextureCoords = value; }
    void SetValidState(bool valid) { m_ValidState = valid; }
    RecordingDynamicVBO& GetRecordingDynamicVBO() { return m_DynamicVBO; }
    size_t GetBlendStateCount() const { return m_BlendStates.GetCount(); }

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override { m_InvertProjection = enable; Record("SetInvertProjectionMatrix"); }
    bool GetInvertProjectionMatrix() const override { return m_InvertProjection; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_BlendStates.Create(state); }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_DepthStates.Create(state); }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_StencilStates.Create(state); }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_RasterStates.Create(state); }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; Record("SetSRGBWrite"); }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override { Record("SetUserBackfaceMode"); }
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_World.GetPtr(); }
    const float* GetViewMatrix() const override { return m_View.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_Projection.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override { return m_DeviceProjection.GetPtr(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override { Record("SetFFLighting"); }
    void SetMaterial(const float*, const float*, const float*, const float*, float) override { Record("SetMaterial"); }
    void SetColor(const float color[4]) override { Record("SetColor"); }
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override { m_ScissorEnabled = false; Record("DisableScissor"); }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int values[4]) const override;

    TextureCombinersHandle CreateTextureCombiners(int, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override
    {
        Record("CreateTextureCombiners");
        return TextureCombinersHandle();
    }
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override { handle.Reset(); Record("DeleteTextureCombiners"); }
    void SetTextureCombiners(TextureCombinersHandle, const Tintcraft::PropertySheet*) override { Record("SetTextureCombiners"); }
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool, TextureColorSpace) override { Record("SetTextureParams"); }
    void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const float*) override { Record("SetTextureTransform"); }
    void SetMaterialProperties(const MaterialPropertyBlock&) override { Record("SetMaterialProperties"); }
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroySubProgram(Tintcraft::SubProgram*) override { Record("DestroySubProgram"); }
    void DisableLights(int startLight) override { Record("DisableLights " + std::to_string(startLight)); }
    void SetLight(int light, const GfxVertexLight&) override { Record("SetLight " + std::to_string(light)); }
    void SetAmbient(const float*) override { Record("SetAmbient"); }
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Record("DrawNullGeometry " + std::to_string(int(topology)) + " " + std::to_string(vertexCount) + " " + std::to_string(instanceCount));
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID, uint32_t bufferOffset) override
    {
        Record("DrawNullGeometryIndirect " + std::to_string(int(topology)) + " " + std::to_string(bufferOffset));
    }
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, RenderTextureFormat, uint32_t) override
    {
        Record("CreateRenderColorSurface");
        return RenderSurfaceHandle();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, DepthBufferFormat, uint32_t) override
    {
        Record("CreateRenderDepthSurface");
        return RenderSurfaceHandle();
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override { rs.Reset(); Record("DestroyRenderSurface"); }
    using GfxDevice::SetRenderTargets;
    void SetRenderTargets(int count, RenderSurfaceHandle*, RenderSurfaceHandle, CubemapFace face) override
    {
        Record("SetRenderTargets " + std::to_string(count) + " " + std::to_string(int(face)));
    }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override { Record("ResolveColorSurface"); }
    void DiscardContents(RenderSurfaceHandle&) override { Record("DiscardContents"); }
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return RenderSurfaceHandle(); }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return RenderSurfaceHandle(); }
    void GetRenderSurfaceExt(RenderSurfaceHandle, int* w, int* h) override { *w = 0; *h = 0; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override { Record("SetSurfaceFlags"); }
    void UploadTexture2D(TextureID texture, TextureDimension, uint8_t*, int, int, int, uint32_t, int, uint32_t, int, TextureUsageMode, TextureColorSpace) override
    {
        Record("UploadTexture2D " + std::to_string(texture));
    }
    void UploadTextureSubData2D(TextureID texture, uint8_t*, int, int, int, int, int, int, uint32_t, TextureColorSpace) override
    {
        Record("UploadTextureSubData2D " + std::to_string(texture));
    }
    void UploadTextureCube(TextureID texture, uint8_t*, int, int, int, uint32_t, int, uint32_t, TextureColorSpace) override
    {
        Record("UploadTextureCube " + std::to_string(texture));
    }
    void UploadTexture3D(TextureID texture, uint8_t*, int, int, int, int, uint32_t, int, uint32_t) override
    {
        Record("UploadTexture3D " + std::to_string(texture));
    }
    void DeleteTexture(TextureID texture) override { Record("DeleteTexture " + std::to_string(texture)); }

    PresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override { m_InsideFrame = true; Record("BeginFrame"); }
    void EndFrame() override { m_InsideFrame = false; Record("EndFrame"); }
    void PresentFrame() override { Record("PresentFrame"); }
    bool IsValidState() override { return m_ValidState; }
    void FinishRendering() override { Record("FinishRendering"); }
    void AcquireThreadOwnership() override { Record("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Record("ReleaseThreadOwnership"); }
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override { Record("ImmediateEnd"); }
    // Without recordDisplayLists these answer false unlogged, as the plain device does. With it they
    // are logged as "BeginRecording" and "EndRecording", and EndRecording hands out a new
    // RecordedDisplayList (unless failEndRecording).
    bool BeginRecording(bool) override;
    bool EndRecording(GfxDisplayList** outDisplayList) override;
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override { Record("GrabIntoRenderTexture"); }
    void BeforeDrawCall(bool) override { Record("BeforeDrawCall"); }
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }

    bool IsCombineModeSupported(uint32_t) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const Tintcraft::TexEnvData*, const Vector4f*) override { Record("SetTextureCombinersThreadable"); }
    void SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* paramBuffers) override;
    void CreateShaderParameters(Tintcraft::SubProgram*, FogMode fogMode) override { Record("CreateShaderParameters " + std::to_string(int(fogMode))); }

    // Value buffers SetShadersThreadable received, copied per slot (empty for a null buffer).
    std::vector<std::vector<uint8_t>> lastParamBuffers;
    int lastParamBufferSize = 0;

    bool recordDisplayLists = false;
    bool failEndRecording = false;  // EndRecording answers false and hands out nothing
    int displayListsMade = 0;
    int displayListsAlive = 0;

private:
    std::vector<std::string> m_Calls;
    GfxStateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    GfxStateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    GfxStateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    GfxStateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    GfxAppliedState<DeviceBlendState> m_AppliedBlend;
    GfxAppliedState<DeviceDepthState> m_AppliedDepth;
    GfxAppliedState<DeviceStencilState> m_AppliedStencil;
    GfxAppliedState<DeviceRasterState> m_AppliedRaster;
    float m_AppliedAlphaRef = -1.0F;
    int m_AppliedStencilRef = -1;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    Matrix4x4f m_DeviceProjection;
    int m_Viewport[4] = {0, 0, 0, 0};
    int m_Scissor[4] = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
    bool m_InvertProjection = false;
    bool m_SRGBWrite = false;
    bool m_ValidState = true;
    RecordingDynamicVBO m_DynamicVBO;
};

// Formats floats the way the recording device logs them ("%g").
std::string RecordingFormat(float value);
