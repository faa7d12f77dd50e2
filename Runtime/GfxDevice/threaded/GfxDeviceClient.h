#pragma once
// The device the engine talks to unless the device runs directly. Every operation is either forwarded
// to the real device on the calling thread, written as a command into the current command queue (the
// live queue read by the render thread, or the growable buffer of a display list being recorded),
// answered from state mirrored here, or written and then waited for. The serialize flag picks between
// forwarding and writing; a few operations that only make sense with a render thread test the threaded
// flag instead. Getters never wait for the render thread. Main thread only.
//
// Device objects are handed out as client records (GfxCommands.h) in every mode. Unpublished
// commands travel with the next publication: presents, synchronous operations, render-target changes,
// draws and immediate vertices publish.

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

class GfxDeviceWorker;
class ThreadedStreamBuffer;
class ThreadedDynamicVBO;
class ThreadedDisplayList;
struct DisplayListContext;
namespace Tintcraft
{
struct FloatVal;
struct VectorVal;
}

class GfxDeviceClient : public GfxDevice
{
public:
    explicit GfxDeviceClient(bool threaded);
    ~GfxDeviceClient() override;

    // Called once by CreateClientGfxDevice after the worker made the real device.
    void SetRealDevice(GfxThreadableDevice* device);

    // Services for display lists and threaded vertex buffers.
    void SubmitCommands();
    // Writes the bytes as a data block: streamed through the live queue when larger than half of it,
    // otherwise inline (always inline while recording).
    void WriteBufferData(const void* data, int size);
    void UpdateFogEnabled(const GfxFogParams& fog);
    void UpdateFogDisabled();
    void UpdateShadersActive(const bool shadersActive[kShaderTypeCount]);

    // Values taken from a property sheet. While recording, the values are written with patches, so a
    // later call of the list refreshes those that come from properties which may change; otherwise they
    // are evaluated and the plain operation runs.
    void SetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props);
    void SetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular,
                     const Tintcraft::VectorVal& emissive, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props);
    void SetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props);
    void EnableFog(FogMode fogMode, const Tintcraft::FloatVal& fogStart, const Tintcraft::FloatVal& fogEnd, const Tintcraft::FloatVal& fogDensity,
                   const Tintcraft::VectorVal& fogColor, const Tintcraft::PropertySheet* props);
    using GfxDevice::SetBlendState;
    using GfxDevice::SetMaterial;
    using GfxDevice::SetColor;
    using GfxDevice::EnableFog;

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    bool IsRecording() const { return m_RecordDepth > 0; }
    int GetRecordDepth() const { return m_RecordDepth; }
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }
    GfxDeviceWorker* GetGfxDeviceWorker() const { return m_DeviceWorker; }
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    int GetThreadOwnershipCount() const { return m_ThreadOwnershipCount; }
    uint32_t GetPresentFrameNumber() const { return m_PresentFrameNumber; }
    bool IsPresentPending() const { return m_PresentPending; }
    // Numbers the next fence last + 1, here and on the render thread; only while no fence is in flight
    // (tests reach the 32-bit wrap this way).
    void SetLastCPUFence(uint32_t last);

    // Mirrored state.
    void InvalidateState() override;
    void SetMaxBufferedFrames(int bufferSize) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetInvertProjectionMatrix(bool enable) override;
    bool GetInvertProjectionMatrix() const override { return m_InvertProjectionMatrix; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_WorldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int values[4]) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap,
                          TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float matrix[16]) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& outErrors,
                                 PropertyNamesSet* outNames) override;
    void SetShaders(Tintcraft::SubProgram** programs, const Tintcraft::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Tintcraft::SubProgram* subprogram) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                         uint32_t indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int sourceChannels) override;
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices, size_t maxIndices,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount) override;
    void EndDynamicBatching(TransformType transformType) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face, uint32_t flags) override;
    void SetRenderTargetsMip(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override {}
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle) override {}
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void GetRenderSurfaceExt(RenderSurfaceHandle rs, int* outWidth, int* outHeight) override;
    bool IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat) override;
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override;
    TextureID CreateExternalTextureFromNative(intptr_t nativeTex) override;
    void UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, uint32_t format,
                         int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, uint32_t format,
                                TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, uint32_t format, int mipCount,
                           uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, uint32_t format, int mipCount,
                         uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    PresentMode GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    bool IsReadyToBeginFrame() override { return true; }
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool BeginRecording(bool callListAfterRecording) override;
    bool EndRecording(GfxDisplayList** outDisplayList) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall(bool) override {}
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    void SetActiveContext(void* context) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(TextureID id) override;
    void InsertCustomMarker(int eventId) override;

    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) override;
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID tid) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override;
    void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outCBs) override;
    void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID handle) override;
    void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) override;
    void UpdateComputeResources(uint32_t texCount, const TextureID* textures, const int* texBindPoints, uint32_t samplerCount, const uint32_t* samplers,
                                uint32_t inBufferCount, const ComputeBufferID* inBuffers, const int* inBufferBindPoints, uint32_t outBufferCount,
                                const ComputeBufferID* outBuffers, const TextureID* outTextures, const uint32_t* outBufferBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, uint32_t threadsX, uint32_t threadsY, uint32_t threadsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) override;

private:
    template<class T>
    void WriteValue(const T& value);
    // The command's identifier and the fixed values its entry of the command list names.
    template<GfxCommand command, class... Args>
    void Write(const Args&... values);
    // Room for size bytes at the next position aligned to align; the caller fills it at once.
    uint8_t* ReserveBytes(size_t size, size_t align);
    void WriteStreamed(const void* data, size_t size);
    // Forwarding helpers: the real device object held by a client record (null for a null record).
    static RenderSurfaceHandle RealSurface(RenderSurfaceHandle handle);
    void SetRenderTargetsImpl(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face, int mipLevel,
                              bool withMip, uint32_t flags);
    void CreateShaderParametersThreaded(Tintcraft::SubProgram* program, FogMode fogMode);
    void MarkRecordFailed();

    template<class Record, class Description>
    struct StateCache
    {
        std::map<Description, Record, GfxStateLess<Description>> records;
    };

    GfxDeviceWorker* m_DeviceWorker;
    GfxThreadableDevice* m_RealDevice;
    bool m_Threaded;
    bool m_Serialize;
    int m_RecordDepth;
    int m_MaxRecordDepth;
    bool m_CallListAfterRecording;
    ThreadedStreamBuffer* m_CommandQueue;
    DisplayListContext* m_DisplayListContexts;
    DisplayListContext* m_CurrentContext;
    ThreadedDynamicVBO* m_DynamicVBO;
    bool m_InvertProjectionMatrix;
    StateCache<ClientDeviceBlendState, GfxBlendState> m_BlendStates;
    StateCache<ClientDeviceDepthState, GfxDepthState> m_DepthStates;
    StateCache<ClientDeviceStencilState, GfxStencilState> m_StencilStates;
    StateCache<ClientDeviceRasterState, GfxRasterState> m_RasterStates;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable int m_MatrixDirty;
    int m_Viewport[4];
    int m_ScissorRect[4];
    int m_ScissorEnabled;
    ClientDeviceRenderSurface* m_ActiveRenderColorSurfaces[4];
    ClientDeviceRenderSurface* m_ActiveRenderDepthSurface;
    int m_ThreadOwnershipCount;
    uint32_t m_LastCPUFence;
    uint32_t m_PresentFrameNumber;
    bool m_PresentPending;
    bool m_Wireframe;
    bool m_SRGBWrite;
};

// Creates the device the engine is to use. flags: bit 0 threaded, bit 1 passed on to the real device's
// creation, bit 2 direct (the real device itself, no client). Null when no real device could be made.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);
