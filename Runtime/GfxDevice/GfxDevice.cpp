#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
// Written by whichever thread takes the real device (the render thread among them), read by any.
std::atomic<std::thread::id> s_RealGfxDeviceThreadId;
GfxThreadingMode s_GfxThreadingMode = kGfxThreadingModeDirect;
// Makes and installs a device that is asked for but not made yet (DeferGfxDevice); null otherwise.
bool (*s_MakePendingGfxDevice)() = nullptr;

// The first GetGfxDevice of a pending device makes it; a device that cannot be made ends the process as
// a failed start would have.
void MakePendingGfxDevice()
{
    bool (*make)() = s_MakePendingGfxDevice;
    s_MakePendingGfxDevice = nullptr;
    if (!make() || s_GfxDevice == nullptr)
    {
        printf_console("Failed to initialize engine graphics\n");
        std::fflush(nullptr);
        std::exit(1);
    }
}

// The first texture ID handed out is 11, the first compute-buffer ID 1.
std::atomic<uint32_t> s_TextureIDGenerator(10);
std::atomic<uint32_t> s_ComputeBufferIDGenerator(0);
} // namespace

ComputeBufferID CreateComputeBufferID()
{
    return s_ComputeBufferIDGenerator.fetch_add(1) + 1;
}

GfxDevice::GfxDevice()
    : m_InsideFrame(false), m_ActiveRenderTexture(nullptr), m_RenderTextureBytes(0), m_Renderer(kGfxRendererOpenGL), m_UsesOpenGLTextureCoords(false),
      m_UsesHalfTexelOffset(false), m_MaxBufferedFrames(-1), m_FramebufferDepthFormat(kDepthFormatNone), m_VBOListHead(nullptr),
      m_VBOListTail(nullptr)
{
    // Fog starts disabled; a device that tracks applied fog may set the other words to "not applied".
    m_FogParams.mode = kFogDisabled;
    for (float& c : m_FogParams.color)
        c = 0.0F;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = 0.0F;
    OnCreate();
}

GfxDevice::~GfxDevice()
{
    OnDelete();
}

void GfxDevice::OnCreate()
{
    m_Stats = GfxDeviceStats();
    m_SavedStats = GfxDeviceStats();
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = false;
    m_FramebufferDepthFormat = kDepthFormatNone;
    m_NullParamIndices = BuiltinShaderParamIndices();
    for (BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_NullParamIndices;
    UnlinkAllVBOs();
    TextureIdMap::Initialize();
}

void GfxDevice::OnDelete()
{
    UnlinkAllVBOs();
    TextureIdMap::Uninitialize();
    ClearStaticBatchIndices();
}

void GfxDevice::UnlinkAllVBOs()
{
    VBO* vbo = m_VBOListHead;
    while (vbo != nullptr)
    {
        VBO* next = vbo->m_ListNext;
        vbo->m_ListPrev = vbo->m_ListNext = nullptr;
        vbo->m_ListOwner = nullptr;
        vbo = next;
    }
    m_VBOListHead = m_VBOListTail = nullptr;
}

void GfxDevice::OnCreateVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    vbo->UnlinkFromDeviceList();
    vbo->m_ListOwner = this;
    vbo->m_ListPrev = m_VBOListTail;
    vbo->m_ListNext = nullptr;
    if (m_VBOListTail != nullptr)
        m_VBOListTail->m_ListNext = vbo;
    else
        m_VBOListHead = vbo;
    m_VBOListTail = vbo;
}

void GfxDevice::OnDeleteVBO(VBO* vbo)
{
    if (vbo == nullptr || vbo->m_ListOwner == nullptr)
        return;
    GfxDevice* owner = vbo->m_ListOwner;
    if (vbo->m_ListPrev != nullptr)
        vbo->m_ListPrev->m_ListNext = vbo->m_ListNext;
    else
        owner->m_VBOListHead = vbo->m_ListNext;
    if (vbo->m_ListNext != nullptr)
        vbo->m_ListNext->m_ListPrev = vbo->m_ListPrev;
    else
        owner->m_VBOListTail = vbo->m_ListPrev;
    vbo->m_ListPrev = vbo->m_ListNext = nullptr;
    vbo->m_ListOwner = nullptr;
}

VBO* GfxDevice::GetNextVBO(const VBO* vbo)
{
    return vbo->m_ListNext;
}

void GfxDevice::RecreateAllVBOs()
{
    for (VBO* vbo = m_VBOListHead; vbo != nullptr; vbo = vbo->m_ListNext)
        vbo->Recreate();
    GetDynamicVBO().Recreate();
}

int GfxDevice::GetTotalVBOBytes() const
{
    int bytes = 0;
    for (VBO* vbo = m_VBOListHead; vbo != nullptr; vbo = vbo->m_ListNext)
        if (!vbo->GetHideFromRuntimeStats())
            bytes += vbo->GetRuntimeMemorySize();
    return bytes;
}

int GfxDevice::GetTotalVBOCount() const
{
    int count = 0;
    for (VBO* vbo = m_VBOListHead; vbo != nullptr; vbo = vbo->m_ListNext)
        if (!vbo->GetHideFromRuntimeStats())
            ++count;
    return count;
}

void GfxDevice::SetWorldMatrixAndType(const float matrix[16], TransformType type)
{
    SetWorldMatrix(matrix);
    SetNormalizationBackface(NormalizationMode(type & 3), (type & kOddNegativeScaleTransform) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0F, 0.0F, 0.0F, invScale));
}

float GfxDevice::GetInverseScale() const
{
    return m_BuiltinParamValues.GetInstanceVectorParam(kShaderInstanceVecScale).w;
}

bool GfxDevice::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat, DepthBufferFormat)
{
    const uint32_t limit = gGraphicsCaps.maxRenderTextureSize > 0 ? uint32_t(gGraphicsCaps.maxRenderTextureSize) : 0;
    return width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    return s_TextureIDGenerator.fetch_add(1) + 1;
}

void GfxDevice::UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex)
{
    TextureIdMap::UpdateTexture(tex, nativeTex);
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    EngineEventArgs args;
    args.value = eventId;
    SendEngineEvent(EngineEvent::PluginsRenderMarker, args);
}

void GfxDevice::ClearWithQuad(uint32_t clearFlags, const float color[4], float)
{
    IScreenClearShader* clearShader = GetIScreenClearShader();
    if (clearShader == nullptr || !clearShader->ApplyPass(int(clearFlags & (kGfxClearColor | kGfxClearDepth))))
        return;

    const bool wasWireframe = GetWireframe();
    SetWireframe(false);

    Matrix4x4f savedWorld(GetWorldMatrix());
    Matrix4x4f savedView(GetViewMatrix());
    Matrix4x4f savedProj(GetProjectionMatrix());

    // Full-screen orthographic projection, near -1 and far 100.
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
    SetProjectionMatrix(ortho);
    SetViewMatrix(Matrix4x4f::identity.GetPtr());
    SetWorldMatrix(Matrix4x4f::identity.GetPtr());

    // At z = -100 the quad lies on the far plane.
    ImmediateBegin(kPrimitiveQuads);
    ImmediateColor(color[0], color[1], color[2], color[3]);
    ImmediateVertex(0.0F, 0.0F, -100.0F);
    ImmediateVertex(0.0F, 1.0F, -100.0F);
    ImmediateVertex(1.0F, 1.0F, -100.0F);
    ImmediateVertex(1.0F, 0.0F, -100.0F);
    ImmediateEnd();

    SetWireframe(wasWireframe);
    SetWorldMatrix(savedWorld.GetPtr());
    SetViewMatrix(savedView.GetPtr());
    SetProjectionMatrix(savedProj);
}

void GfxDevice::CommonReloadResources(uint32_t flags)
{
    if (flags & 4)
        SendEngineEvent(EngineEvent::ReloadAllTextures);
    if (flags & 2)
        SendEngineEvent(EngineEvent::ReloadAllShaders);
    if (flags & 1)
        SendEngineEvent(EngineEvent::ReleaseAllRenderTextures);
}

void GfxThreadableDevice::SetShaders(Tintcraft::SubProgram** programs, const Tintcraft::PropertySheet* props)
{
    FogMode fogMode = kFogDisabled;
    if (m_Renderer == 0 || m_Renderer == 8 || m_Renderer == 10 || m_Renderer == 11)
        fogMode = m_FogParams.mode < 0 || m_FogParams.mode >= kFogModeCount ? kFogDisabled : FogMode(m_FogParams.mode);

    IGpuProgramValues* values = GetIGpuProgramValues();
    uint8_t* buffers[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount && values != nullptr; ++i)
    {
        if (programs[i] == nullptr)
            continue;
        const int size = values->GetValuesBufferSize(programs[i], fogMode, *this);
        if (size <= 0)
            continue;
        buffers[i] = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemRendererTemp, size_t(size), 16));
        if (buffers[i] != nullptr)
            values->PrepareValues(programs[i], fogMode, props, buffers[i]);
    }
    SetShadersThreadable(programs, buffers);
    for (uint8_t* buffer : buffers)
        if (buffer != nullptr)
            NERIN_FREE(kMemRendererTemp, buffer);
}

bool IsGfxDevice() { return s_GfxDevice != nullptr || s_MakePendingGfxDevice != nullptr; }

GfxDevice& GetGfxDevice()
{
    if (s_GfxDevice == nullptr && s_MakePendingGfxDevice != nullptr)
        MakePendingGfxDevice();
    return *s_GfxDevice;
}

GfxDevice& GetUncheckedGfxDevice() { return GetGfxDevice(); }
void SetGfxDevice(GfxDevice* device) { s_GfxDevice = device; }
GfxDevice& GetRealGfxDevice() { return s_RealGfxDevice != nullptr ? *s_RealGfxDevice : GetGfxDevice(); }
GfxDevice* GetGfxDeviceIfMade() { return s_GfxDevice; }
bool IsGfxDevicePending() { return s_GfxDevice == nullptr && s_MakePendingGfxDevice != nullptr; }
void DeferGfxDevice(bool (*make)()) { s_MakePendingGfxDevice = make; }
bool IsRealGfxDeviceSet() { return s_RealGfxDevice != nullptr; }

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
    s_RealGfxDeviceThreadId = std::this_thread::get_id();
}

void SetRealGfxDeviceThreadOwnership() { s_RealGfxDeviceThreadId = std::this_thread::get_id(); }

bool IsRealGfxDeviceThreadOwner()
{
    return s_RealGfxDevice == nullptr || s_RealGfxDeviceThreadId.load() == std::this_thread::get_id();
}

void SetGfxThreadingMode(GfxThreadingMode mode) { s_GfxThreadingMode = mode; }
GfxThreadingMode GetGfxThreadingMode() { return s_GfxThreadingMode; }

void DestroyGfxDevice()
{
    s_MakePendingGfxDevice = nullptr;
    if (s_GfxDevice != nullptr)
        NERIN_DELETE(s_GfxDevice, kMemGfxDevice);
}

void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice != nullptr)
        NERIN_DELETE(s_RealGfxDevice, kMemGfxThread);
}

void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY)
{
    if (usesOpenGLTextureCoords)
        return;
    if (invertY)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // Clip depth -w..w becomes 0..w.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = m.Get(2, column) * 0.5F + m.Get(3, column) * 0.5F;
}

AutoGfxDeviceAcquireThreadOwnership::AutoGfxDeviceAcquireThreadOwnership() : m_WasOwner(true)
{
    if (!IsRealGfxDeviceThreadOwner())
    {
        m_WasOwner = false;
        GetGfxDevice().AcquireThreadOwnership();
    }
}

AutoGfxDeviceAcquireThreadOwnership::~AutoGfxDeviceAcquireThreadOwnership()
{
    if (!m_WasOwner)
        GetGfxDevice().ReleaseThreadOwnership();
}

AutoGfxDeviceBeginEndFrame::AutoGfxDeviceBeginEndFrame() : m_Success(true), m_NeedsEndFrame(false)
{
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        m_Success = device.IsValidState();
        m_NeedsEndFrame = true;
    }
}

AutoGfxDeviceBeginEndFrame::~AutoGfxDeviceBeginEndFrame()
{
    End();
}

void AutoGfxDeviceBeginEndFrame::End()
{
    if (!m_NeedsEndFrame)
        return;
    m_NeedsEndFrame = false;
    GetGfxDevice().EndFrame();
}
