#pragma once
// The one rendering interface. Every draw, state change, upload, read-back and frame boundary goes
// through the device returned by GetGfxDevice. Render state is described by plain records, created once
// into device-owned, deduplicated objects (Create*State) and set by pointer; devices skip a state equal to
// the one applied. Optional operations have base versions that do nothing or return 0, null or false:
// callers treat those as "not supported". Unless a comment says otherwise, calls are made on the thread
// that drives the device (the main thread, or the render thread for the real device behind a client).
// Pointers passed in are borrowed for the duration of the call.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class ChannelAssigns;
class VBO;
class DynamicVBO;
struct VertexBufferData;
struct IndexBufferData;
class RenderTexture;
class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;
class PropertyNamesSet;
class MaterialPropertyBlock;
class ImageReference;
class GfxDisplayList;
struct GfxVertexLight;
struct GPUSkinningInfo;
struct BoneInfluence;
struct SkinMeshInfo;
namespace Tintcraft
{
class SubProgram;
class PropertySheet;
struct TextureBinding;
struct TexEnvData;
}

class GfxDevice
{
public:
    enum PresentMode
    {
        kPresentBeforeUpdate = 0, // the finished frame is presented at the start of the next loop iteration
        kPresentAfterDraw = 1
    };

    // Of a fixed type: a script may pass any number, which draws nothing.
    enum ImmediateShapeType : int
    {
        kShapeCube = 0,
        kShapeDodecahedron = 1
    };

    GfxDevice();
    virtual ~GfxDevice();

    // State and matrices.
    virtual void InvalidateState() = 0;
    virtual void SetMaxBufferedFrames(int bufferSize) { m_MaxBufferedFrames = bufferSize; }
    // clearFlags: GfxClearFlags; color is four floats.
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable) = 0;
    virtual bool GetInvertProjectionMatrix() const = 0;
    // Equal descriptions give the same pointer; the objects live as long as the device.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // A null state changes nothing.
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;
    // The matrix, then normalization from the low two bits of type and backface from its mirroring bit.
    virtual void SetWorldMatrixAndType(const float matrix[16], TransformType type);
    // Matrices are 16 floats, column-major.
    virtual void SetWorldMatrix(const float matrix[16]) = 0;
    virtual void SetViewMatrix(const float matrix[16]) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    // The combined world-view matrix.
    virtual void GetMatrix(float outMatrix[16]) const = 0;
    virtual const float* GetWorldMatrix() const = 0;
    virtual const float* GetViewMatrix() const = 0;
    virtual const float* GetProjectionMatrix() const = 0;
    virtual const float* GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    // The value of the last SetInverseScale (0 until one is made).
    float GetInverseScale() const;
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) = 0;
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int* outPort) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int values[4]) const = 0;

    // Fixed-function texturing, programs, lights and fog.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props,
                                                          bool hasVertexColorOrLighting, bool usesAddSpecular) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                                  bool hasMipMap, TextureColorSpace colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float matrix[16]) = 0;
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) = 0;
    // The GPU-program factory is owned by the shader system; without it no program is created.
    virtual GpuProgram* CreateGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& outErrors,
                                         PropertyNamesSet* outNames) { return nullptr; }
    // programs: kShaderTypeCount entries, null where a stage has no program.
    virtual void SetShaders(Tintcraft::SubProgram** programs, const Tintcraft::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    virtual void DestroySubProgram(Tintcraft::SubProgram* subprogram) = 0;
    virtual void SetConstantBufferInfo(int id, int size) {}
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // Buffers, skinning and batching. CreateVBO/DeleteVBO implementations call OnCreateVBO/OnDeleteVBO.
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;
    // CPU skinning: at most maxSkinCount meshes run as jobs; see GfxDeviceSkinning.h.
    virtual void BeginSkinning(int maxSkinCount);
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();
    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    virtual void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int sourceChannels);
    // False when the dynamic buffer refused the chunk: no meshes may then be added.
    virtual bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology);
    // The caller must not add more than announced to BeginDynamicBatching.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                  const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount);
    virtual void EndDynamicBatching(TransformType transformType);
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

    // Render targets and textures.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                         RenderTextureFormat format, uint32_t createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                         DepthBufferFormat depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& rs) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face) = 0;
    // flags are ignored unless a device overrides this form.
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face, uint32_t flags)
    {
        SetRenderTargets(count, colorHandles, depthHandle, face);
    }
    // Renders into mip level mipLevel of the colour textures; a device without that draws into level 0.
    virtual void SetRenderTargetsMip(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
    {
        SetRenderTargets(count, colorHandles, depthHandle, face);
    }
    virtual void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& rs) = 0;
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceHandle rs) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual void GetRenderSurfaceExt(RenderSurfaceHandle rs, int* outWidth, int* outHeight) = 0;
    // True when both sides are at most the render-texture limit; formats are not examined.
    virtual bool IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) = 0;
    // Unique, never reused; callable from any thread.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture) {}
    virtual TextureID CreateExternalTextureFromNative(intptr_t nativeTex) { return TextureID(nativeTex); }
    virtual void UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, uint32_t format,
                                 int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                        uint32_t format, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, uint32_t format, int mipCount,
                                   uint32_t uploadFlags, TextureColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, uint32_t format, int mipCount,
                                 uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

    // Frames, threads and immediate geometry. Devices set and clear m_InsideFrame.
    virtual PresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources() {}
    virtual bool IsReadyToBeginFrame() { return true; }
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}
    // Attributes set before ImmediateVertex apply to that vertex.
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;
    // Display-list recording belongs to the render-thread client.
    virtual bool BeginRecording(bool) { return false; }
    virtual bool EndRecording(GfxDisplayList** outDisplayList) { return false; }
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) = 0;
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall() {}
    virtual bool IsPositionRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsNormalRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void SetActiveContext(void* context) {}

    // Statistics, defaults and native access.
    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndClientFrameStats(); }
    virtual void SaveDrawStats() { m_SavedStats = m_Stats; }
    virtual void RestoreDrawStats() { m_Stats = m_SavedStats; }
    virtual void SynchronizeStats() {}
    virtual RenderTextureFormat GetDefaultRTFormat() const { return kRTFormatARGB32; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID id) { return 0; }
    virtual void InsertCustomMarker(int eventId);

    // Compute: not supported by the base device.
    virtual void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) {}
    virtual void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) {}
    virtual void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) {}
    virtual void SetRandomWriteTargetTexture(int index, TextureID tid) {}
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) { return ComputeProgramHandle(); }
    virtual void DestroyComputeProgram(ComputeProgramHandle& cpHandle) {}
    virtual void CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outCBs) {}
    virtual void DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs) {}
    virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {}
    virtual void DestroyComputeBuffer(ComputeBufferID handle) {}
    virtual void UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                              const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) {}
    virtual void UpdateComputeResources(uint32_t texCount, const TextureID* textures, const int* texBindPoints, uint32_t samplerCount,
                                        const uint32_t* samplers, uint32_t inBufferCount, const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                        uint32_t outBufferCount, const ComputeBufferID* outBuffers, const TextureID* outTextures,
                                        const uint32_t* outBufferBindPoints) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle cpHandle, uint32_t threadsX, uint32_t threadsY, uint32_t threadsZ) {}
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) {}
    virtual void InvalidatePropertyCache() {}

    // Non-virtual members.
    void OnCreate();
    void OnDelete();
    // Appends at the end of the live-buffer list (unlinking first when already listed).
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    // Recreate on every listed VBO in list order, then on the dynamic buffer.
    void RecreateAllVBOs();
    // Both leave out buffers hidden from the statistics.
    int GetTotalVBOBytes() const;
    int GetTotalVBOCount() const;
    // Clears by drawing a full-screen quad with the screen-clear shader (colour and depth bits only).
    void ClearWithQuad(uint32_t clearFlags, const float color[4], float depth);
    // A box or dodecahedron around (x, y, z) drawn with immediate calls; unknown shapes log and draw nothing.
    void ImmediateShape(float x, float y, float z, float scale, ImmediateShapeType shape);
    // flags: 4 reload textures, 2 re-parse shaders, 1 release render textures; run in that order.
    void CommonReloadResources(uint32_t flags);
    static int GetMaxStaticBatchIndices();
    static void ClearStaticBatchIndices();

    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    DepthBufferFormat GetFramebufferDepthFormat() const { return m_FramebufferDepthFormat; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* rt) { m_ActiveRenderTexture = rt; }
    // Estimated bytes of the created render textures: each adds its estimate when its surfaces are made
    // and subtracts it when they go. Statistics only; the texture budget reads the driver memory the
    // device registers for the surfaces it allocates.
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType type) const { return *m_BuiltinParamIndices[type]; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    // Live VBOs in creation order (first, then VBO::GetNextInDeviceList).
    VBO* GetFirstVBO() const { return m_VBOListHead; }
    static VBO* GetNextVBO(const VBO* vbo);

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    RenderTexture* m_ActiveRenderTexture;
    int64_t m_RenderTextureBytes;
    BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    BuiltinShaderParamIndices m_NullParamIndices;
    GfxDeviceRenderer m_Renderer;
    bool m_UsesOpenGLTextureCoords;
    bool m_UsesHalfTexelOffset;
    int m_MaxBufferedFrames;
    DepthBufferFormat m_FramebufferDepthFormat;

private:
    void UnlinkAllVBOs();
    VBO* m_VBOListHead;
    VBO* m_VBOListTail;
};

// A device that can run behind the render-thread client.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Picks each program's fog variant, prepares its parameter values and binds all six with them.
    void SetShaders(Tintcraft::SubProgram** programs, const Tintcraft::PropertySheet* props) override;

    virtual void OnDeviceCreated(bool callingFromRenderThread) {}
    virtual bool IsCombineModeSupported(uint32_t combiner) = 0;
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const Tintcraft::TexEnvData* texEnvData,
                                               const Vector4f* texColors) = 0;
    // paramBuffers: one prepared value buffer per program slot, null where there is none.
    virtual void SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* paramBuffers) = 0;
    virtual void CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fogMode) {}
};

// Process-wide access. GetGfxDevice performs no check: calling it with no device installed is a caller error.
bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice& GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
// The device that executes commands: the real device behind a client, else the installed device.
GfxDevice& GetRealGfxDevice();
bool IsRealGfxDeviceSet();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
bool IsRealGfxDeviceThreadOwner();
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();
// Destroy and free the installed (kMemGfxDevice) or real (kMemGfxThread) device and clear the variable.
void DestroyGfxDevice();
void DestroyRealGfxDevice();

// Compute-buffer IDs: unique, from 1 upwards, never reused; callable from any thread.
ComputeBufferID CreateComputeBufferID();

// Converts an OpenGL-convention projection into the device's convention, in place.
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY);

// Takes the real device's ownership for the calling thread for its scope when another thread owns it.
class AutoGfxDeviceAcquireThreadOwnership
{
public:
    AutoGfxDeviceAcquireThreadOwnership();
    ~AutoGfxDeviceAcquireThreadOwnership();
    AutoGfxDeviceAcquireThreadOwnership(const AutoGfxDeviceAcquireThreadOwnership&) = delete;
    AutoGfxDeviceAcquireThreadOwnership& operator=(const AutoGfxDeviceAcquireThreadOwnership&) = delete;

private:
    bool m_WasOwner;
};

// Begins a frame for its scope unless one is running; Success() is false when the device was not valid.
class AutoGfxDeviceBeginEndFrame
{
public:
    AutoGfxDeviceBeginEndFrame();
    ~AutoGfxDeviceBeginEndFrame();
    AutoGfxDeviceBeginEndFrame(const AutoGfxDeviceBeginEndFrame&) = delete;
    AutoGfxDeviceBeginEndFrame& operator=(const AutoGfxDeviceBeginEndFrame&) = delete;
    void End();
    bool GetSuccess() const { return m_Success; }

private:
    bool m_Success;
    bool m_NeedsEndFrame;
};
