// Camera rendering: the choice of path, HDR and anti-aliasing, the render target and viewport, the
// built-in shader values, clears, depth textures and the order of one camera's render. The drawing of
// objects and the skybox belongs to the render loops (ICameraRenderLoops).

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEffects.h"

#include <cmath>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraRenderLoops.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IGUILayers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Built-in value indices, looked up once by name.
    struct CameraRenderParamIndices
    {
        int worldSpaceCameraPos, projectionParams, screenParams, zBufferParams, time, sinTime, cosTime, piTime, deltaTime, colorSpaceGrey;
        int worldToCamera, cameraToWorld;
    };

    int CameraRenderVectorIndex(const char* name)
    {
        int index = -1;
        return IsVectorBuiltinParam(name, &index) ? index : -1;
    }

    int CameraRenderMatrixIndex(const char* name)
    {
        int index = -1;
        return IsMatrixBuiltinParam(name, &index) ? index : -1;
    }

    const CameraRenderParamIndices& CameraRenderParams()
    {
        static const CameraRenderParamIndices s_Indices = {
            CameraRenderVectorIndex("_WorldSpaceCameraPos"), CameraRenderVectorIndex("_ProjectionParams"),
            CameraRenderVectorIndex("_ScreenParams"),        CameraRenderVectorIndex("_ZBufferParams"),
            CameraRenderVectorIndex("_Time"),                CameraRenderVectorIndex("_SinTime"),
            CameraRenderVectorIndex("_CosTime"),             CameraRenderVectorIndex("_PiTime"),
            CameraRenderVectorIndex("nerin_DeltaTime"),      CameraRenderVectorIndex("nerin_ColorSpaceGrey"),
            CameraRenderMatrixIndex("_WorldToCamera"),       CameraRenderMatrixIndex("_CameraToWorld"),
        };
        return s_Indices;
    }

    void CameraRenderSetVector(BuiltinShaderParamValues& params, int index, const Vector4f& value)
    {
        if (index >= 0)
            params.SetVectorParam(index, value);
    }

    int SoftParticlesKeyword()
    {
        static const int s_Keyword = keywords::Create("SOFTPARTICLES_ON");
        return s_Keyword;
    }

    const QualitySettings::QualitySetting* CurrentQuality()
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
    }

    int CurrentAntiAliasing()
    {
        const QualitySettings::QualitySetting* quality = CurrentQuality();
        return quality != nullptr ? quality->antiAliasing : 0;
    }

    float ClampedDeltaTime(float dt)
    {
        return std::min(std::max(dt, 0.005F), 0.2F);
    }

    // By name through the shader registry, else the built-in resource of that file name.
    Shader* CameraRenderFindSupportedShader(const char* name, const char* resourceName)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(NerinStr(name)) : nullptr;
        if (shader == nullptr)
            shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), resourceName));
        return shader != nullptr && shader->IsSupported() ? shader : nullptr;
    }
}

Shader* Camera::GetCameraDepthTextureShader()
{
    return CameraRenderFindSupportedShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader");
}

Shader* Camera::GetCameraDepthNormalsTextureShader()
{
    return CameraRenderFindSupportedShader("Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader");
}

RenderLoop* Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        if (ICameraRenderLoops* loops = GetICameraRenderLoops())
            m_RenderLoop = loops->CreateRenderLoop(*this);
    return m_RenderLoop;
}

ImageFilters* Camera::GetImageFilters()
{
    ICameraRenderLoops* loops = GetICameraRenderLoops();
    RenderLoop* loop = loops != nullptr ? GetRenderLoop() : nullptr;
    return loop != nullptr ? &loops->GetImageFilters(*loop) : nullptr;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    if (ImageFilters* filters = GetImageFilters())
        filters->AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    if (ImageFilters* filters = GetImageFilters())
        filters->RemoveImageFilter(filter);
}

// ---------------------------------------------------------------------------------------------------------
// Path, HDR, anti-aliasing and targets

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->m_RenderingPath : 1;
    }
    if (path == 2)
    {
        if (gGraphicsCaps.hasPrePassLighting && !m_Orthographic && RenderTexture::IsEnabled())
            return 2;
        path = 1;
    }
    if (path == 1)
        return gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.hasFragmentPrograms ? 1 : 0;
    return path;
}

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const RenderTextureFormat hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
    if (hdrFormat < 0 || hdrFormat >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[hdrFormat])
        return false;
    return CurrentAntiAliasing() == 0 || CalculateRenderingPath() == 2;
}

void Camera::DisplayHDRWarnings() const
{
    if (CurrentAntiAliasing() > 0 && CalculateRenderingPath() == 1)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR "
                            "buffers. Disable Antialiasing in the Quality settings if you want to use HDR.",
                            this);
    const RenderTextureFormat hdrFormat = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    if (hdrFormat < 0 || hdrFormat >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[hdrFormat])
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.", this);
}

int Camera::CalculateAntiAliasingForRT() const
{
    RenderTexture* target = dynamic_cast<RenderTexture*>(GetTargetTexture());
    if (target == nullptr || !gGraphicsCaps.hasMultiSample || CalculateRenderingPath() == 2)
        return 1;
    return target->GetAntiAliasing();
}

bool Camera::CalculateNeedsToRenderIntoRT() const
{
    if (CalculateRenderingPath() == 2)
        return true;
    if (gGraphicsCaps.hasMultiSample && CurrentAntiAliasing() > 1)
        return false;
    ImageFilters* filters = const_cast<Camera*>(this)->GetImageFilters();
    return filters != nullptr && filters->HasImageFilter();
}

bool Camera::GetUsesScreenForCompositing(bool mustRenderIntoTexture) const
{
    if (mustRenderIntoTexture || GetTargetTexture() != nullptr || m_TargetColorSurface.IsValid())
        return false;
    if (gGraphicsCaps.hasMultiSample && CurrentAntiAliasing() > 1)
        return true;
    return m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor;
}

void Camera::Setup(int renderFlags)
{
    m_HDRInUse = CalculateUsingHDR();
    const bool needsIntoTexture = CalculateNeedsToRenderIntoRT();
    ImageFilters* filters = GetImageFilters();
    if ((renderFlags & kCameraRenderPrepareFilters) != 0 && filters != nullptr)
        filters->Prepare(needsIntoTexture, m_HDRInUse, CalculateAntiAliasingForRT());

    m_PassTargetTexture = nullptr;
    if (!GetUsesScreenForCompositing(needsIntoTexture))
    {
        if (filters != nullptr)
            m_PassTargetTexture = (renderFlags & kCameraRenderFinalTarget) != 0 ? filters->GetTargetFinal() : filters->GetTargetBeforeOpaque();
        if (m_PassTargetTexture == nullptr)
            m_PassTargetTexture = GetTargetTexture();
    }

    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->SetCurrentViewport(RectfToViewport(GetCameraRect(false)));
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    if ((renderFlags & kCameraRenderBindTarget) != 0)
    {
        RenderTexture* pass = RenderTexture::EnsureRenderTextureIsCreated(dynamic_cast<RenderTexture*>(m_PassTargetTexture));
        m_PassTargetTexture = pass;
        const CubemapFace face = pass != nullptr && pass->GetDimension() == kTexDimCUBE ? CubemapFace(m_TargetCubeFace) : kCubeFaceUnknown;
        RenderSurfaceHandle color = pass != nullptr ? pass->GetColorSurfaceHandle() : m_TargetColorSurface;
        RenderSurfaceHandle depth = pass != nullptr ? pass->GetDepthSurfaceHandle() : m_TargetDepthSurface;
        if (pass == nullptr && m_TargetBuffersTexture != nullptr)
            m_PassTargetTexture = m_TargetBuffersTexture;
        RenderTexture* active = dynamic_cast<RenderTexture*>(m_PassTargetTexture);
        if (color.IsValid() || depth.IsValid())
        {
            int width = 0, height = 0;
            device.GetRenderSurfaceExt(color.IsValid() ? color : depth, &width, &height);
            RenderTexture::SetActive(1, &color, depth, active, width, height, face, 1);
        }
        else
            RenderTexture::SetActive(nullptr, kCubeFaceUnknown, 1);

        Viewport viewport = m_PassTargetTexture != nullptr ? RectfToViewport(GetRenderRectangle())
                                                           : (manager != nullptr ? manager->GetCurrentViewport() : Viewport());
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    const CameraRenderParamIndices& index = CameraRenderParams();

    const Vector3f position = GetPosition();
    CameraRenderSetVector(params, index.worldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0F));

    Transform* transform = GetTransformPtr();
    Matrix4x4f worldToCamera, cameraToWorld;
    if (transform != nullptr)
    {
        transform->GetWorldToLocalMatrixNoScale(worldToCamera);
        transform->GetLocalToWorldMatrixNoScale(cameraToWorld);
    }
    if (index.worldToCamera >= 0)
        params.SetMatrixParam(index.worldToCamera, worldToCamera);
    if (index.cameraToWorld >= 0)
        params.SetMatrixParam(index.cameraToWorld, cameraToWorld);
    if (Tintcraft::g_GlobalProperties != nullptr)
    {
        Matrix4x4f reflection = cameraToWorld;
        reflection.m_Data[12] = reflection.m_Data[13] = reflection.m_Data[14] = 0.0F;
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1.0F, -1.0F, 1.0F));
        reflection *= flipY;
        static const Tintcraft::FastPropertyName s_Reflection("_Reflection");
        Tintcraft::g_GlobalProperties->SetValueProp(s_Reflection, 16, reflection.GetPtr());
    }
    SetClippingPlaneShaderProps();

    float t = 0.0F, dt = 0.005F, sdt = 0.005F;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        t = float(time->GetTimeSinceLevelLoad());
        dt = ClampedDeltaTime(time->GetDeltaTime());
        sdt = ClampedDeltaTime(time->GetSmoothDeltaTime());
    }
    const float pi = 3.14159265358979F;
    CameraRenderSetVector(params, index.time, Vector4f(t / 20.0F, t, 2.0F * t, 3.0F * t));
    CameraRenderSetVector(params, index.sinTime, Vector4f(std::sin(t / 8.0F), std::sin(t / 4.0F), std::sin(t / 2.0F), std::sin(t)));
    CameraRenderSetVector(params, index.cosTime, Vector4f(std::cos(t / 8.0F), std::cos(t / 4.0F), std::cos(t / 2.0F), std::cos(t)));
    CameraRenderSetVector(params, index.piTime,
                          Vector4f(std::fmod(t, pi), std::fmod(2.0F * t, pi), std::fmod(3.0F * t, pi), std::fmod(4.0F * t, pi)));
    CameraRenderSetVector(params, index.deltaTime, Vector4f(dt, 1.0F / dt, sdt, 1.0F / sdt));

    const float n = GetProjectionNear(), f = GetProjectionFar();
    CameraRenderSetVector(params, index.projectionParams, Vector4f(device.GetInvertProjectionMatrix() ? -1.0F : 1.0F, n, f, 1.0F / f));
    const Rectf rect = GetCameraRect(true);
    const float w = rect.width, h = rect.height;
    CameraRenderSetVector(params, index.screenParams, Vector4f(w, h, 1.0F + 1.0F / w, 1.0F + 1.0F / h));
    const float r = f / n;
    CameraRenderSetVector(params, index.zBufferParams, Vector4f(1.0F - r, r, (1.0F - r) / f, r / f));
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? 0.21404114F : 0.5F;
    CameraRenderSetVector(params, index.colorSpaceGrey, Vector4f(grey, grey, grey, 0.5F));
}

// ---------------------------------------------------------------------------------------------------------
// Clearing and the skybox

void Camera::ClearFramebuffer(uint32_t clearFlags, const Rectf& rect, const ColorRGBAf& color)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Viewport pixels = RectfToViewport(rect);
    FlipScreenRectIfNeeded(device, pixels);
    device.SetScissorRect(pixels.x, pixels.y, pixels.width, pixels.height);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    device.Clear(clearFlags, rgba, 1.0F, 0);
    device.DisableScissor();
}

void Camera::ClearNoSkybox(bool colorOnly)
{
    uint32_t flags = kCameraClearAll;
    if (m_ClearFlags == kDepthOnly)
        flags = kCameraClearDepth | kCameraClearStencil;
    else if (m_ClearFlags == kDontClear)
        flags = 0;
    if (colorOnly)
        flags &= kCameraClearColor;
    if (flags == 0)
        return;
    ClearFramebuffer(flags, GetRenderRectangle(), GammaToActiveColorSpace(m_BackGroundColor));
}

void Camera::Clear()
{
    const Rectf rect = GetRenderRectangle();
    switch (m_ClearFlags)
    {
    case kSkybox:
        ClearFramebuffer(GetSkyboxMaterial() != nullptr ? (kCameraClearDepth | kCameraClearStencil) : kCameraClearAll, rect, m_BackGroundColor);
        RenderSkybox();
        break;
    case kDepthOnly:
        ClearFramebuffer(kCameraClearDepth | kCameraClearStencil, rect, m_BackGroundColor);
        break;
    case kDontClear:
        break;
    default:
        ClearFramebuffer(kCameraClearAll, rect, m_BackGroundColor);
        break;
    }
}

Nerin::Material* Camera::GetSkyboxMaterial() const
{
    ICameraRenderLoops* loops = GetICameraRenderLoops();
    return loops != nullptr ? loops->GetSkyboxMaterial(const_cast<Camera&>(*this)) : nullptr;
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kSkybox)
        return;
    ICameraRenderLoops* loops = GetICameraRenderLoops();
    if (loops == nullptr)
        return;
    if (Nerin::Material* material = loops->GetSkyboxMaterial(*this))
        loops->RenderSkybox(material, *this);
}

void Camera::ClearWithSkybox(bool clearDepth)
{
    ICameraRenderLoops* loops = GetICameraRenderLoops();
    Nerin::Material* material = GetSkyboxMaterial();
    if (loops == nullptr || material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetClippingPlaneShaderProps();
    if (clearDepth)
    {
        const float black[4] = {0.0F, 0.0F, 0.0F, 0.0F};
        device.Clear(kCameraClearDepth | kCameraClearStencil, black, 1.0F, 0);
    }
    loops->RenderSkybox(material, *this);
}

// ---------------------------------------------------------------------------------------------------------
// Depth textures

void Camera::UpdateDepthTextures()
{
    g_ShaderKeywords.Disable(SoftParticlesKeyword());
    const QualitySettings::QualitySetting* quality = CurrentQuality();
    const bool soft = quality != nullptr && quality->softParticles;
    uint32_t mode = m_DepthTextureMode;
    const int path = CalculateRenderingPath();
    if (path == 2)
    {
        if (soft)
            g_ShaderKeywords.Enable(SoftParticlesKeyword());
        // The deferred loop makes the depth texture itself where the depth surface can be sampled.
        if (gGraphicsCaps.hasNativeDepthTexture)
            mode &= ~1u;
        else
            mode |= 1u;
        mode &= ~2u;
    }
    if (mode == 0 || !RenderTexture::IsEnabled() || gGraphicsCaps.shaderLevel < 20 || !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    if (soft && (mode & 1u) != 0)
        g_ShaderKeywords.Enable(SoftParticlesKeyword());
    if (!IsValidToRender())
        return;
    if ((mode & 1u) != 0)
        RenderDepthTexture(m_CameraDepthRT, kRTFormatDepth, GetCameraDepthTextureShader(), ColorRGBAf(1, 1, 1, 1), "_CameraDepthTexture");
    if (path != 2 && (mode & 2u) != 0)
        RenderDepthTexture(m_CameraDepthNormalsRT, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(), ColorRGBAf(0.5F, 0.5F, 1, 1),
                           "_CameraDepthNormalsTexture");
}

void Camera::RenderDepthTexture(RenderTexture*& slot, int colorFormat, Shader* shader, const ColorRGBAf& clearColor, const char* propertyName)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr || !IsGfxDevice())
        return;
    if (slot != nullptr)
    {
        pool->ReleaseTempBuffer(slot);
        slot = nullptr;
    }
    slot = pool->GetTempBuffer(-1, -1, kDepthFormat16, RenderTextureFormat(colorFormat), 0, kRTReadWriteLinear, 1);
    if (slot == nullptr)
        return;
    RenderTexture::SetActive(slot, kCubeFaceUnknown, 0);
    const float rgba[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
    GetGfxDevice().Clear(kCameraClearAll, rgba, 1.0F, 0);
    Setup(0);
    Nerin::Culler::SetLocked(true);
    if (ICameraRenderLoops* loops = GetICameraRenderLoops())
        loops->RenderSceneShaderReplacement(m_CulledNodes, shader, "RenderType");
    Nerin::Culler::SetLocked(false);
    GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
    slot->SetGlobalProperty(Tintcraft::FastPropertyName(propertyName));
}

void Camera::ReleaseDepthTextures()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (RenderTexture** slot : {&m_CameraDepthRT, &m_CameraDepthNormalsRT})
    {
        if (*slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(*slot);
        *slot = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The render

void Camera::Render(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    if (!IsValidToRender())
        return;
    if (m_InsideRender)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camear.CopyFrom) if you "
                            "wish to do this.",
                            this);
        return;
    }
    m_InsideRender = true;

    const bool explicitReplacement = replacementShader != nullptr;
    Shader* shader = replacementShader;
    std::string tag = replacementTag;
    if (shader == nullptr)
    {
        shader = m_ReplacementShader;
        tag = m_ReplacementTag;
    }

    Nerin::Culler::SetLocked(true);
    const Vector3f position = GetPosition();
    TimeManager* time = GetTimeManagerPtr();
    m_Velocity = (position - m_PreviousPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0F);
    m_PreviousPosition = position;

    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    UpdateDepthTextures();
    Setup(renderFlags | kCameraRenderPrepareFilters);
    DoRender(explicitReplacement, shader, tag);

    const bool finalSteps = (renderFlags & kCameraRenderExplicit) != 0 || GetEnabled();
    if (finalSteps)
    {
        // Flares come with an enabled lens-flare layer; they and the OnRenderObject callbacks run when no
        // replacement is in effect.
        if (shader == nullptr)
        {
            if (ICameraEffects* effects = GetICameraEffects())
                if (Nerin::GameObject* go = GetGameObjectPtr())
                    if (Behaviour* flareLayer = static_cast<Behaviour*>(go->QueryComponentImplementation(ClassID(FlareLayer))))
                        if (flareLayer->GetEnabled())
                            effects->RenderFlares();
            if (RenderManager* manager = GetRenderManagerPtr())
                manager->InvokeOnRenderObjectCallbacks();
        }
        if (ICameraRenderLoops* loops = GetICameraRenderLoops())
            if (RenderLoop* loop = GetRenderLoop())
                loops->RenderImageFilters(*loop, GetTargetTexture(), false);
    }
    m_PassTargetTexture = GetTargetTexture();
    m_InsideRender = false;

    if (finalSteps && !explicitReplacement)
        if (IGUILayers* layers = GetIGUILayers())
            if (Nerin::GameObject* go = GetGameObjectPtr())
                if (Behaviour* layer = static_cast<Behaviour*>(go->QueryComponentImplementation(ClassID(GUILayer))))
                    if (layer->GetEnabled())
                        layers->RenderGUILayer(*layer);

    Nerin::Culler::SetLocked(false);
    ClearIntermediateRenderers(0);
    if (ICameraRenderLoops* loops = GetICameraRenderLoops())
        if (m_RenderLoop != nullptr)
            loops->CleanupAfterRenderLoop(*m_RenderLoop);
    ReleaseDepthTextures();
}

void Camera::DoRender(bool explicitReplacement, Shader* replacementShader, const std::string& replacementTag)
{
    if (!IsValidToRender())
        return;
    const int instanceID = GetInstanceID();
    MessageData data;
    if (!explicitReplacement)
        if (Nerin::GameObject* go = GetGameObjectPtr())
            go->SendMessageAny(kPreRender, data);
    if (Object::IDToPointerNoThreadCheck(instanceID) != this)
        return;

    ICameraRenderLoops* loops = GetICameraRenderLoops();
    RenderLoop* loop = GetRenderLoop();
    if (loops != nullptr && loop != nullptr)
        loops->DoRenderLoop(*loop, CalculateRenderingPath(), m_CulledNodes, false, replacementShader,
                            replacementShader != nullptr ? replacementTag : std::string());
    else
        ClearNoSkybox(false);

    if (!explicitReplacement)
        if (Nerin::GameObject* go = GetGameObjectPtr())
            go->SendMessageAny(kPostRender, data);
    if (IsGfxDevice())
        GetGfxDevice().SetNormalizationBackface(kNormalizationDisabled, false);
}
