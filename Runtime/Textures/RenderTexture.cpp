#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Bytes per pixel by RenderTextureFormat and by DepthBufferFormat.
const int32_t kRenderTextureFormatBPP[] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4};
static_assert(sizeof(kRenderTextureFormatBPP) / sizeof(kRenderTextureFormatBPP[0]) == kRTFormatCount,
              "one entry per render texture format");
const int32_t kDepthFormatBPP[] = {0, 2, 4};
static_assert(sizeof(kDepthFormatBPP) / sizeof(kDepthFormatBPP[0]) == kDepthFormatCount, "one entry per depth format");

bool gIsRenderTexEnabled = true;
List<RenderTexture> gRenderTextures;

bool IsRTSidePowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsRTLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

GfxDevice* RTDeviceIfAny()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

RenderTextureFormat RTDefaultHDRFormat()
{
    GfxDevice* device = RTDeviceIfAny();
    return device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
}

bool IsRTNativeDepthFormat(RenderTextureFormat format)
{
    return (format == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap) ||
           (format == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture);
}

// SetRenderTargets flags of the device for the SetActive flags.
uint32_t RTDeviceTargetFlags(uint32_t flags)
{
    uint32_t device = 0;
    if (flags & RenderTexture::kSetActiveForceResolve)
        device += 8;
    if (flags & RenderTexture::kSetActiveDontRestoreColor)
        device += 1;
    if (flags & RenderTexture::kSetActiveDontRestoreDepth)
        device += 2;
    return device;
}

// The shrinking step of Create: both sides halve together, a side below 8 becomes 4.
int HalveRTSide(int side)
{
    return side < 8 ? 4 : side / 2;
}
} // namespace

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1),
      m_ColorFormat(kRTFormatARGB32), m_DepthFormat(kDepthFormat24), m_Dimension(kTexDim2D), m_MipMap(false),
      m_SRGB(false), m_EnableRandomWrite(false), m_CreatedFromScript(false), m_PoolDepthFlag(false),
      m_SecondaryTexIDUsed(false), m_SecondaryTexID(0), m_CountedBytes(0), m_RenderTexturesNode(this)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsGfxDevice())
        m_SecondaryTexID = GetUncheckedGfxDevice().CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    RenderTexture::MainThreadCleanup();
}

bool RenderTexture::MainThreadCleanup()
{
    ClearIfActive();
    DestroySurfaces();
    if (m_SecondaryTexID != 0 && IsGfxDevice())
        GetUncheckedGfxDevice().FreeTextureID(m_SecondaryTexID);
    m_SecondaryTexID = 0;
    m_RenderTexturesNode.RemoveFromList();
    return Super::MainThreadCleanup();
}

void RenderTexture::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsRTSidePowerOfTwo(m_Width) || !IsRTSidePowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    m_RenderTexturesNode.RemoveFromList();
    m_RenderTexturesNode.InsertBefore(gRenderTextures.begin());
    UpdateTexelSize();
}

void RenderTexture::SetStoredFormats(int32_t colorFormat, int32_t depthFormat)
{
    if (colorFormat < 0 || colorFormat >= kRTFormatCount)
    {
        ErrorStringObject(Format("RenderTexture '%s' has damaged data: colour format %d is invalid", GetName(), colorFormat),
                          this);
        colorFormat = kRTFormatARGB32;
    }
    if (depthFormat < 0 || depthFormat >= kDepthFormatCount)
    {
        ErrorStringObject(Format("RenderTexture '%s' has damaged data: depth format %d is invalid", GetName(), depthFormat),
                          this);
        depthFormat = kDepthFormat24;
    }
    m_ColorFormat = RenderTextureFormat(colorFormat);
    m_DepthFormat = DepthBufferFormat(depthFormat);
}

// Setters. A created texture refuses every change; SetMipMap, SetAntiAliasing, SetVolumeDepth,
// SetDimension and SetEnableRandomWrite first return silently when the value is the stored one.

void RenderTexture::SetWidth(int width)
{
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", this);
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", this);
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing format of render texture that is loaded not supported!", this);
        return;
    }
    if (int(format) < 0 || int(format) >= kRTFormatCount)
    {
        ErrorStringObject(Format("Invalid render texture format %d", int(format)), this);
        return;
    }
    if (format == kRTFormatDefault)
    {
        GfxDevice* device = RTDeviceIfAny();
        format = device != nullptr ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    }
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting depth of render texture that is loaded not supported!", this);
        return;
    }
    if (int(format) < 0 || int(format) >= kDepthFormatCount)
    {
        ErrorStringObject(Format("Invalid depth buffer format %d", int(format)), this);
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    const bool supported = GetSupportedMipMapFlag(mipMap);
    if (supported == m_MipMap)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of render texture that is loaded not supported!", this);
        return;
    }
    m_MipMap = supported;
}

void RenderTexture::SetAntiAliasing(int antiAliasing)
{
    if (antiAliasing == m_AntiAliasing)
        return;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", this);
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!", this);
        return;
    }
    m_AntiAliasing = antiAliasing;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting volume depth of already created render texture is not supported!", this);
        return;
    }
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", this);
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Can't change random write mode of already created render texture!", this);
        return;
    }
    m_EnableRandomWrite = enable;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing srgb mode of render texture that is loaded not supported!", this);
        return;
    }
    m_SRGB = srgb && IsRTLinearColorSpace() && m_ColorFormat != RTDefaultHDRFormat();
}

bool RenderTexture::GetSupportedMipMapFlag(bool mipMap) const
{
    if (!gGraphicsCaps.hasAutoMipMapGeneration)
        return false;
    if (m_Dimension == kTexDimCUBE && gGraphicsCaps.buggyMipMappedCubeRenderTextures)
        return false;
    if (m_Dimension == kTexDim3D && gGraphicsCaps.buggyMipMapped3DRenderTextures)
        return false;
    return mipMap;
}

bool RenderTexture::IsNativeDepth() const
{
    return IsRTNativeDepthFormat(m_ColorFormat);
}

bool RenderTexture::IsEnabled()
{
    return gIsRenderTexEnabled && gGraphicsCaps.hasRenderToTexture && IsGfxDevice();
}

bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    DestroySurfaces();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", this);
        return false;
    }
    const bool cube = m_Dimension == kTexDimCUBE;
    if (cube && (!IsRTSidePowerOfTwo(m_Width) || !IsRTSidePowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", this);
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    if (!device.IsRenderTargetConfigValid(uint32_t(m_Width), uint32_t(m_Height), m_ColorFormat, m_DepthFormat))
    {
        if (!IsRTSidePowerOfTwo(m_Width) || !IsRTSidePowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", this);
            return false;
        }
        if (gGraphicsCaps.maxRenderTextureSize < 4)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", this);
            return false;
        }
        do
        {
            const int width = HalveRTSide(m_Width), height = HalveRTSide(m_Height);
            if (width == m_Width && height == m_Height)
            {
                // 4×4 is still refused: no smaller size to try.
                ErrorStringObject("RenderTexture.Create failed: requested size is too large.", this);
                return false;
            }
            m_Width = width;
            m_Height = height;
        } while (!device.IsRenderTargetConfigValid(uint32_t(m_Width), uint32_t(m_Height), m_ColorFormat, m_DepthFormat));
        UpdateTexelSize();
    }

    if (!gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", this);
        return false;
    }
    const bool powerOfTwo = IsRTSidePowerOfTwo(m_Width) && IsRTSidePowerOfTwo(m_Height);
    if (!powerOfTwo && gGraphicsCaps.npotRenderTextureSupport == kNPOTNone)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", this);
        return false;
    }
    if (cube && (!gGraphicsCaps.hasRenderToCubemap || !gGraphicsCaps.hasCubeTextures || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", this);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!gGraphicsCaps.has3DTextures || !gGraphicsCaps.hasRenderTo3DTexture))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", this);
        return false;
    }

    const bool mipMaps = GetSupportedMipMapFlag(m_MipMap) && powerOfTwo;
    const int samples =
        (m_Dimension == kTexDim2D && gGraphicsCaps.hasMultiSample) ? std::clamp(int(m_AntiAliasing), 1, 8) : 1;
    const bool needsResolve = samples >= 2 && !gGraphicsCaps.hasDirectMultiSampleTextures;
    const bool nativeDepth = IsNativeDepth();
    const TextureID textureID = EnsureTextureID();
    if (m_SecondaryTexID == 0)
        m_SecondaryTexID = device.CreateTextureID();

    TextureID colorTexture = 0, resolveTexture = 0, depthTexture = 0;
    m_SecondaryTexIDUsed = false;
    if (nativeDepth)
        depthTexture = textureID;
    else
    {
        if (needsResolve)
            resolveTexture = textureID;
        else
            colorTexture = textureID;
        if (m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && samples == 1 &&
            gGraphicsCaps.hasDepthTextureWithStencil && !gGraphicsCaps.buggyDepthTextureWithStencil)
        {
            depthTexture = m_SecondaryTexID;
            m_SecondaryTexIDUsed = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mipMaps && samples == 1)
        colorFlags |= 2;
    if (m_SRGB)
        colorFlags |= 4;
    if (m_EnableRandomWrite)
        colorFlags |= 16;
    if (colorTexture == 0 && samples == 1)
        colorFlags |= 64;
    const uint32_t depthFlags = (m_ColorFormat == kRTFormatShadowMap ? 8u : 0u) | (m_PoolDepthFlag ? 32u : 0u);

    m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                    m_ColorFormat, colorFlags);
    if (needsResolve)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolveTexture, m_Width, m_Height, 1, m_VolumeDepth,
                                                                m_Dimension, m_ColorFormat, colorFlags);
    m_DepthHandle =
        device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);
    if (!m_ColorHandle.IsValid() && !m_DepthHandle.IsValid())
    {
        if (m_ResolvedColorHandle.IsValid())
            device.DestroyRenderSurface(m_ResolvedColorHandle);
        m_SecondaryTexIDUsed = false;
        ErrorStringObject("RenderTexture.Create failed", this);
        return false;
    }
    m_CountedBytes = GetRuntimeMemorySize64();
    device.AddRenderTextureBytes(m_CountedBytes);

    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorHandle, 2, 0xFFFFFFFCu);
        device.SetSurfaceFlags(m_DepthHandle, 2, 0xFFFFFFFCu);
    }
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    ApplySettings();
    UpdateTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    if (GfxDevice* device = RTDeviceIfAny())
    {
        device->AddRenderTextureBytes(-m_CountedBytes);
        if (m_ColorHandle.IsValid())
            device->DestroyRenderSurface(m_ColorHandle);
        if (m_ResolvedColorHandle.IsValid())
            device->DestroyRenderSurface(m_ResolvedColorHandle);
        if (m_DepthHandle.IsValid())
            device->DestroyRenderSurface(m_DepthHandle);
    }
    m_ColorHandle.Reset();
    m_ResolvedColorHandle.Reset();
    m_DepthHandle.Reset();
    m_CountedBytes = 0;
    m_SecondaryTexIDUsed = false;
}

void RenderTexture::ClearIfActive()
{
    GfxDevice* device = RTDeviceIfAny();
    if (device == nullptr || device->GetActiveRenderTexture() != this)
        return;
    ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", this);
    device->SetActiveRenderTexture(nullptr);
}

void RenderTexture::Release()
{
    ClearIfActive();
    DestroySurfaces();
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    const TextureColorSpace colorSpace = IsRTLinearColorSpace() ? GetStoredColorSpace() : kTexColorSpaceLinear;
    m_TextureSettings.Apply(EnsureTextureID(), m_Dimension, m_MipMap, colorSpace);
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, m_MipMap, colorSpace);
    NotifyMipBiasChanged();
}

void RenderTexture::UpdateTexelSize()
{
    m_UVScaleX = 1.0F;
    m_UVScaleY = 1.0F;
    NotifyUVScaleChanged();
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0F / float(m_Width);
        m_TexelSizeY = 1.0F / float(m_Height);
    }
}

void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    GfxDevice* device = RTDeviceIfAny();
    if (device == nullptr || device->UsesOpenGLTextureCoords())
        return;
    m_TexelSizeY = positive ? std::fabs(m_TexelSizeY) : -std::fabs(m_TexelSizeY);
}

void RenderTexture::SetGlobalProperty(Tintcraft::FastPropertyName name)
{
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    Tintcraft::g_GlobalProperties->SetTexture(name, this);
    if (Tintcraft::TexEnv* env = Tintcraft::g_GlobalProperties->GetTexEnv(name))
        env->ClearMatrix();
}

int64_t RenderTexture::EstimateRenderTextureSize(int width, int height, int volumeDepth, RenderTextureFormat colorFormat,
                                                 DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMap)
{
    const bool validColor = int(colorFormat) >= 0 && int(colorFormat) < kRTFormatCount;
    const bool validDepth = int(depthFormat) >= 0 && int(depthFormat) < kDepthFormatCount;
    const int64_t colorBPP = (!validColor || IsRTNativeDepthFormat(colorFormat)) ? 0 : kRenderTextureFormatBPP[colorFormat];
    const int64_t pixels = int64_t(width) * int64_t(height);
    int64_t colorBytes = colorBPP * pixels;
    if (dimension == kTexDim3D)
        colorBytes *= volumeDepth;
    else if (dimension == kTexDimCUBE)
        colorBytes *= 6;
    if (mipMap && gGraphicsCaps.hasAutoMipMapGeneration)
        colorBytes += colorBytes / 3;
    return colorBytes + pixels * (validDepth ? kDepthFormatBPP[depthFormat] : 0);
}

int64_t RenderTexture::GetRuntimeMemorySize64() const
{
    return EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap) *
           int64_t(m_AntiAliasing);
}

int RenderTexture::GetRuntimeMemorySize() const
{
    return int(std::min<int64_t>(GetRuntimeMemorySize64(), INT_MAX));
}

void RenderTexture::DiscardContents()
{
    DiscardContents(true, true);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    GfxDevice* device = RTDeviceIfAny();
    if (device == nullptr || !IsCreated())
        return;
    if (color && m_ColorHandle.IsValid())
        device->DiscardContents(m_ColorHandle);
    if (color && m_ResolvedColorHandle.IsValid())
        device->DiscardContents(m_ResolvedColorHandle);
    if (depth && m_DepthHandle.IsValid())
        device->DiscardContents(m_DepthHandle);
}

void RenderTexture::MarkRestoreExpected()
{
    if (GfxDevice* device = RTDeviceIfAny())
    {
        device->IgnoreNextUnresolveOnRS(m_ColorHandle);
        device->IgnoreNextUnresolveOnRS(m_DepthHandle);
        device->IgnoreNextUnresolveOnRS(m_ResolvedColorHandle);
    }
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorHandle.IsValid() && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (EnsureRenderTextureIsCreated(this) == nullptr)
        return;
    const RenderSurfaceHandle target = m_AntiAliasing >= 2 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!target.IsValid())
        return;
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, int(m_Width));
    height = std::min(height, int(m_Height));
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.IsEnabled())
        ++stats.GetStateStats().renderTargetChanges;
}

RenderTexture* RenderTexture::EnsureRenderTextureIsCreated(RenderTexture* texture)
{
    if (texture == nullptr || !IsEnabled())
        return nullptr;
    if (!texture->IsCreated())
        texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, CubemapFace face, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    RenderTexture* created = EnsureRenderTextureIsCreated(texture);
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    int width = 0, height = 0;
    if (created != nullptr)
    {
        color = created->m_ColorHandle;
        depth = created->m_DepthHandle;
        width = created->m_Width;
        height = created->m_Height;
    }
    return SetActive(1, &color, depth, created, width, height, face, flags);
}

bool RenderTexture::SetActive(int count, const RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                              RenderTexture* texture, int viewportWidth, int viewportHeight, CubemapFace face,
                              uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    FlushDeferredDraws();
    GfxDevice& device = GetGfxDevice();
    const int kMaxColorTargets = 8;
    count = std::clamp(count, 1, kMaxColorTargets);
    RenderSurfaceHandle colors[kMaxColorTargets];
    const bool available = IsEnabled();
    for (int i = 0; i < count; ++i)
        colors[i] = (available && colorHandles != nullptr) ? colorHandles[i] : RenderSurfaceHandle();
    const RenderSurfaceHandle depth = available ? depthHandle : RenderSurfaceHandle();
    if (!available)
        texture = nullptr;

    const RenderSurfaceHandle activeColor = device.GetActiveRenderColorSurface(0);
    if (activeColor != colors[0] || (flags & kSetActiveForceResolve) != 0)
    {
        RenderTexture* current = device.GetActiveRenderTexture();
        if (current != nullptr && current->m_AntiAliasing > 1 && current->m_ResolvedColorHandle.IsValid())
            current->ResolveAntiAliasedSurface();
    }
    const RenderSurfaceHandle activeDepth = device.GetActiveRenderDepthSurface();
    device.SetRenderTargets(count, colors, depth, face, RTDeviceTargetFlags(flags));
    if (activeDepth == depth && activeColor == colors[0] && colors[0].IsValid())
        return false;

    device.SetActiveRenderTexture(texture);
    const bool toTexture = colors[0].IsValid() || depth.IsValid();
    if ((flags & kSetActiveKeepViewport) == 0)
    {
        if (toTexture)
            device.SetViewport(0, 0, viewportWidth, viewportHeight);
        else if (IRenderManager* manager = GetIRenderManager())
            manager->ApplyWindowViewport();
    }
    device.SetInvertProjectionMatrix(toTexture && !device.UsesOpenGLTextureCoords());
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    return IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

void RenderTexture::ReleaseAll()
{
    SetActive(nullptr, kCubeFaceUnknown, 0);
    for (ListNode<RenderTexture>* node = gRenderTextures.begin(); node != gRenderTextures.end(); node = node->GetNext())
    {
        RenderTexture* texture = node->GetData();
        texture->ClearIfActive();
        texture->DestroySurfaces();
    }
}

void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled)
    {
        SetActive(nullptr, kCubeFaceUnknown, 0);
        ReleaseAll();
    }
    gIsRenderTexEnabled = enabled;
}

bool RenderTexture::RenderTextureSupportsStencil(const RenderTexture* texture)
{
    if (!gGraphicsCaps.hasRenderTargetStencil)
        return false;
    if (texture != nullptr)
        return texture->m_DepthFormat == kDepthFormat24;
    GfxDevice* device = RTDeviceIfAny();
    return device != nullptr && device->GetFramebufferDepthFormat() == kDepthFormat24;
}

void RenderTexture::FindAndSetSRGBWrite(const RenderTexture* texture)
{
    if (GfxDevice* device = RTDeviceIfAny())
        device->SetSRGBWrite(IsRTLinearColorSpace() && (texture == nullptr || texture->m_SRGB));
}

NERIN_IMPLEMENT_CLASS(RenderTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
INSTANTIATE_TEMPLATE_TRANSFER(RenderTexture)
