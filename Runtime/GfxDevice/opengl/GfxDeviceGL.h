#pragma once
// The OpenGL device. It keeps a shadow copy of the OpenGL state (DeviceStateGL) and calls OpenGL only
// when a request differs from it; invalidation sets every cached value to a sentinel so the next request
// reaches OpenGL. Engine enumerations are translated by the k...GL tables. All calls run on the thread
// that owns the device with the main context current. Programs, texture combiners, render surfaces
// and texture uploads are the files beside this one (GpuProgramsGL, TextureCombinersGL, RenderTextureGL,
// TexturesGL), called directly; the device is complete as soon as it is created.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class DynamicVBO;
class GfxDeviceGL;
struct GLPlatformContext;

struct TextureUnitStateGL
{
    int texID;
    int texDim;
    int combColor;
    int combAlpha;
    float color[4];
    int texGen;
    float bias;
    // The texture matrix last loaded on the unit, valid while hasMatrix: loading the same one again
    // costs the driver a revalidation of the programs' state (llvmpipe: as much as a shader switch).
    float matrix[16];
    bool hasMatrix;
    void Invalidate();
};

struct VertexLightStateGL
{
    int enabled;
    float attenQuad;
    float spotAngle;
    void Invalidate();
};

struct DeviceBlendStateGL : DeviceBlendState
{
    unsigned int alphaFuncGL;
};

struct DeviceDepthStateGL : DeviceDepthState
{
    unsigned int depthFuncGL;
};

struct DeviceStencilStateGL : DeviceStencilState
{
    unsigned int stencilFuncFrontGL, stencilFailOpFrontGL, stencilZFailOpFrontGL, stencilPassOpFrontGL;
    unsigned int stencilFuncBackGL, stencilFailOpBackGL, stencilZFailOpBackGL, stencilPassOpBackGL;
};

enum { kMaxSupportedTextureUnitsGL = 16, kMaxSupportedVertexLightsGL = 8 };

struct DeviceStateGL
{
    unsigned int sharedFBO = 0;
    unsigned int secondaryFBO = 0;
    int depthFunc;
    int depthWrite;
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int blendOp, blendOpAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
    bool appBackfaceMode = false;
    bool userBackfaceMode = false;
    bool wireframe = false;
    int normalization;
    int scissor;
    int lighting;
    Vector4f matDiffuse, matAmbient, matSpecular, matEmissive;
    Vector4f ambient;
    float matShininess;
    int colorMaterial;
    float offsetFactor, offsetUnits;
    Tintcraft::SubProgram* activeSubProgram[kShaderTypeCount];
    // The fog variant each stage's program was bound for: its parameter table names the locations.
    FogMode activeFog[kShaderTypeCount] = {};
    int shaderEnabledImpl[kShaderTypeCount];
    int shaderEnabledID[kShaderTypeCount];
    int separateSpecular;
    int colorWriteMask;
    TextureUnitStateGL textures[kMaxSupportedTextureUnitsGL];
    VertexLightStateGL vertexLights[kMaxSupportedVertexLightsGL];
    DynamicVBO* dynamicVBO = nullptr;
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};
    GfxPrimitiveType immediatePrimitive = kPrimitiveTriangles;
    std::vector<uint8_t> immediateData;
    std::map<GfxBlendState, DeviceBlendStateGL, GfxStateLess<GfxBlendState>> blendStates;
    std::map<GfxDepthState, DeviceDepthStateGL, GfxStateLess<GfxDepthState>> depthStates;
    std::map<GfxStencilState, DeviceStencilStateGL, GfxStateLess<GfxStencilState>> stencilStates;
    std::map<GfxRasterState, DeviceRasterState, GfxStateLess<GfxRasterState>> rasterStates;
    const DeviceBlendStateGL* currentBlendState = nullptr;
    const DeviceDepthStateGL* currentDepthState = nullptr;
    const DeviceStencilStateGL* currentStencilState = nullptr;
    int stencilRef;
    const DeviceRasterState* currentRasterState = nullptr;
    Matrix4x4f worldMatrix;
    // Per-draw overrides for the next draw only (a copy of the block last given).
    MaterialPropertyBlock materialProperties;

    // Every cached value to its sentinel, the current state objects forgotten, OpenGL to a known state.
    void Invalidate(BuiltinShaderParamValues& builtins);
};

class GfxDeviceGL : public GfxThreadableDevice
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override {}
    bool GetInvertProjectionMatrix() const override { return false; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_State.wireframe; }
    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_State.worldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int values[4]) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap,
                          TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float matrix[16]) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override { m_State.materialProperties = block; }
    GpuProgram* CreateGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& outErrors,
                                 PropertyNamesSet* outNames) override;
    bool IsShaderActive(ShaderType type) const override { return m_State.shaderEnabledImpl[type] != -1; }
    void DestroySubProgram(Tintcraft::SubProgram* subprogram) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override {}
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override {}
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face) override;
    void SetRenderTargetsMip(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override {}
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void GetRenderSurfaceExt(RenderSurfaceHandle rs, int* outWidth, int* outHeight) override;
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override {}
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, uint32_t format, int mipCount,
                         uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, uint32_t format,
                                TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, uint32_t format, int mipCount,
                           uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, uint32_t format, int mipCount,
                         uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    PresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int texStageIndex) const override { return false; }
    bool IsNormalRequiredForTexGen(int texStageIndex) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    void SetActiveContext(void* context) override;
    RenderTextureFormat GetDefaultRTFormat() const override { return kRTFormatARGB32; }
    RenderTextureFormat GetDefaultHDRRTFormat() const override { return kRTFormatARGBHalf; }
    intptr_t GetNativeTexturePointer(TextureID id) override;

    // Ownership moves the OpenGL context: Release flushes and unbinds the context current on the calling
    // thread, Acquire binds that context on the calling thread.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void OnDeviceCreated(bool callingFromRenderThread) override;
    bool IsCombineModeSupported(uint32_t combiner) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const Tintcraft::TexEnvData* texEnvData,
                                       const Vector4f* texColors) override;
    void SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* paramBuffers) override;
    void CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fogMode) override;

    DeviceStateGL& GetState() { return m_State; }
    const DeviceStateGL& GetState() const { return m_State; }

private:
    void EnsureFramebuffers(bool shared, bool secondary);
    void ApplyMaterialProperties();
    void ApplyFrontFace();

    DeviceStateGL m_State;
    GLPlatformContext* m_ThreadOwnedContext = nullptr;
};

// Creates the device on the master context (made current as the main context); null without a master
// context or on a driver marked broken.
GfxDeviceGL* CreateGLGfxDevice();
// The live OpenGL device, or null.
GfxDeviceGL* GetGLDeviceInstance();
// Reads a rectangle of the current read frame buffer.
void GLReadPixelsWrapper(int x, int y, int width, int height, unsigned int format, unsigned int type, void* dest);
const unsigned int* GetGLTextureDimensionTable();
unsigned int GetGLShaderImplTarget(int implType);
void InvalidateActiveShaderStateGL(ShaderType type);
// Clears every fixed-function texture unit, unbinds programs and buffers (before a context switch).
void UnbindOpenGLObjects();
void ClearTextureUnitGL(DeviceStateGL& state, int unit);
void InternalSetShader(DeviceStateGL& state, FogMode fog, ShaderType type, Tintcraft::SubProgram* subProgram);
void GLSetShaderMatrixConstant(int implType, int index, int rows, int columns, const float* m);
void GLSetShaderVectorConstant(int implType, int index, int dimensions, const Vector4f& v);
// Makes the device creatable through InitializeGfxDevice.
void RegisterGfxDeviceGL();
