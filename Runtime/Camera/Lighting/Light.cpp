#include "Runtime/Camera/Lighting/Light.h"

#include <algorithm>
#include <cmath>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    Texture* DefaultSpotCookie()
    {
        IDefaultSpotCookie* source = GetIDefaultSpotCookie();
        return source != nullptr ? source->GetDefaultSpotCookie() : nullptr;
    }

    // Indices of the light-type keywords, which the keyword registry creates first in this order.
    enum
    {
        kKeywordSpot = 0,
        kKeywordDirectional = 1,
        kKeywordDirectionalCookie = 2,
        kKeywordPoint = 3,
        kKeywordPointCookie = 4,
        kLightKeywordCount = 5
    };

    // Values for a 30 degree cone.
    const float kDefaultSpotCotangent = 3.7320507F;
    const float kDefaultSpotInvCosine = 1.0352762F;

    const int kCubemapClassID = 89;

}

NERIN_IMPLEMENT_CLASS(Light, &Light::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Light)
INSTANTIATE_TEMPLATE_TRANSFER(Light)

void ShadowSettings::Reset()
{
    m_Type = 0;
    m_Resolution = -1;
    m_Strength = 1.0F;
    m_Bias = 0.05F;
    m_Softness = 4.0F;
    m_SoftnessFade = 1.0F;
}

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ListNode(this)
    , m_WorldPosition(0.0F, 0.0F, 0.0F)
    , m_FinalColor(0.0F, 0.0F, 0.0F, 0.0F)
    , m_SpotCotangent(kDefaultSpotCotangent)
    , m_SpotInvCosine(kDefaultSpotInvCosine)
    , m_LightTextureID(0)
    , m_LightTextureMode(kLightTexturePoint)
    , m_KeywordIndex(kKeywordDirectional)
    , m_HaloHandle(0)
    , m_FlareHandle(-1)
    , m_VertexLightValid(false)
    , m_ScreenRect(0.0F, 0.0F, 0.0F, 0.0F)
    , m_Type(kLightPoint)
    , m_Color(1.0F, 1.0F, 1.0F, 1.0F)
    , m_Intensity(1.0F)
    , m_Range(10.0F)
    , m_SpotAngle(30.0F)
    , m_CookieSize(10.0F)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_RenderMode(kLightRenderModeAuto)
    , m_Lightmapping(kLightmappingAuto)
{
    m_WorldToLightMatrix.SetIdentity();
    m_VertexLight.position[3] = 1.0F;
    m_VertexLight.spotDirection[0] = 0.0F;
    m_VertexLight.spotDirection[1] = 0.0F;
    m_VertexLight.spotDirection[2] = 1.0F;
    m_VertexLight.spotDirection[3] = 1.0F;
    m_VertexLight.color[3] = 1.0F;
    m_VertexLight.spotAngle = 0.0F;
    m_VertexLight.type = 1;
}

Light::~Light()
{
    // A light destroyed while registered must not stay the main light.
    if (m_ListNode.IsInList())
    {
        if (LightManager* manager = GetLightManagerPtr())
            manager->RemoveLight(this);
        else
            m_ListNode.RemoveFromList();
    }
}

void Light::Reset()
{
    Super::Reset();
    m_Shadows.Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    m_Intensity = 1.0F;
    m_Range = 10.0F;
    m_SpotAngle = 30.0F;
    m_CookieSize = 10.0F;
    m_DrawHalo = false;
    m_RenderMode = kLightRenderModeAuto;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
    m_SpotCotangent = kDefaultSpotCotangent;
    m_SpotInvCosine = kDefaultSpotInvCosine;
}

bool Light::IsActiveAndEnabled() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return GetEnabled() && go != nullptr && go->IsActive();
}

void Light::CacheTransform()
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    transform->GetWorldToLocalMatrixNoScale(m_WorldToLightMatrix);
    m_WorldPosition = transform->GetPosition();
}

void Light::NotifyLightManagerIfAdded()
{
    if (!IsAddedToManager())
        return;
    if (LightManager* manager = GetLightManagerPtr())
        manager->LightColorShadowsHasChanged(*this);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0 && IsActiveAndEnabled())
    {
        CacheTransform();
        if (LightManager* manager = GetLightManagerPtr())
        {
            manager->LightHasMoved(this);
            if (m_ListNode.IsInList())
                manager->LightColorShadowsHasChanged(*this);
        }
        SetupHalo();
        SetupFlare();
    }
    m_VertexLightValid = false;
    Precalc();
}

void Light::AddToManager()
{
    CacheTransform();
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (m_ListNode.IsInList())
    {
        if (LightManager* manager = GetLightManagerPtr())
            manager->RemoveLight(this);
        else
            m_ListNode.RemoveFromList();
    }
    ICameraEffects* effects = GetICameraEffects();
    if (m_HaloHandle != 0 && effects != nullptr)
        effects->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
    if (m_FlareHandle != -1 && effects != nullptr)
        effects->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::TransformChanged()
{
    if (IsAddedToManager())
    {
        CacheTransform();
        if (LightManager* manager = GetLightManagerPtr())
            manager->LightHasMoved(this);
        Precalc();
    }
    m_VertexLightValid = false;
}

void Light::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Light), kTransformChanged,
        [](void* receiver, int, MessageData&) { static_cast<Light*>(static_cast<Object*>(receiver))->TransformChanged(); },
        kMessageParamInt);
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool isCube = cookie->GetClassID() == kCubemapClassID;
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", this);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = std::max(0.0F, m_Range);
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0F, 179.0F);
    m_CookieSize = std::max(0.0F, m_CookieSize);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0F, 10.0F);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0F, 8.0F);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1F, 5.0F);
}

void Light::Precalc()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightPoint:
        if (cookie != nullptr)
        {
            m_LightTextureID = cookie->GetInstanceID();
            m_KeywordIndex = kKeywordPointCookie;
        }
        else
        {
            Texture2D* attenuation = builtintex::GetAttenuationTexture();
            m_LightTextureID = attenuation != nullptr ? attenuation->GetInstanceID() : 0;
            m_KeywordIndex = kKeywordPoint;
        }
        m_LightTextureMode = kLightTexturePoint;
        break;
    case kLightDirectional:
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_LightTextureMode = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureDirectional;
        m_KeywordIndex = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
        break;
    case kLightSpot:
        if (cookie == nullptr)
            cookie = DefaultSpotCookie();
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_LightTextureMode = kLightTextureSpot;
        m_KeywordIndex = kKeywordSpot;
        break;
    default:
        break;
    }

    const ColorRGBAf color = GammaToActiveColorSpace(m_Color);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity, color.a * m_Intensity);
    const float half = m_SpotAngle * 0.5F / 360.0F * 2.0F * 3.14159265358979F;
    m_SpotCotangent = std::cos(half) / std::sin(half);
    m_SpotInvCosine = 1.0F / std::cos(half);
    SetupHalo();
    SetupFlare();
}

void Light::SetType(LightType type)
{
    m_Type = type;
    m_VertexLightValid = false;
    Precalc();
    NotifyLightManagerIfAdded();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_VertexLightValid = false;
    Precalc();
    NotifyLightManagerIfAdded();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0F, 8.0F);
    m_VertexLightValid = false;
    Precalc();
    NotifyLightManagerIfAdded();
}

void Light::SetShadows(int type)
{
    m_Shadows.m_Type = type;
    NotifyLightManagerIfAdded();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (m_ActuallyLightmapped == lightmapped)
        return;
    m_ActuallyLightmapped = lightmapped;
    m_VertexLightValid = false;
    NotifyLightManagerIfAdded();
}

void Light::SetCookie(Texture* cookie)
{
    const int id = cookie != nullptr ? cookie->GetInstanceID() : 0;
    if (id == m_Cookie.GetInstanceID())
        return;
    m_Cookie = PPtr<Texture>(id);
    CheckConsistency();
    Precalc();
}

Texture* Light::GetCookie() const
{
    return dynamic_pptr_cast<Texture*>(m_Cookie);
}

void Light::SetFlare(Object* flare)
{
    const int id = flare != nullptr ? flare->GetInstanceID() : 0;
    if (id == m_Flare.GetInstanceID())
        return;
    m_Flare = PPtr<Object>(id);
    if (IsActiveAndEnabled())
        SetupFlare();
}

Object* Light::GetFlare() const
{
    return m_Flare.GetInstanceID() != 0 ? static_cast<Object*>(m_Flare) : nullptr;
}

void Light::SetRange(float range)
{
    m_Range = std::max(0.0F, range);
    m_VertexLightValid = false;
    Precalc();
}

void Light::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    CheckConsistency();
    m_VertexLightValid = false;
    Precalc();
}

void Light::SetRenderMode(LightRenderMode mode)
{
    m_RenderMode = mode;
    m_VertexLightValid = false;
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    SetupHalo();
}

int Light::GetFinalShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

bool Light::IsValidToRender() const
{
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8F;
    if (m_Type == kLightSpot)
        return m_Range >= 0.001F && m_SpotAngle >= 0.001F;
    return true;
}

int Light::GetLightmappingForBake() const
{
    return m_Type == kLightArea ? int(kLightmappingBakedOnly) : int(m_Lightmapping);
}

float Light::AttenuateApprox(float squaredDistance) const
{
    return 1.0F / (1.0F + 25.0F * squaredDistance / (m_Range * m_Range));
}

float Light::AttenuateNormalized(float x)
{
    const float a = 1.0F / (1.0F + 25.0F * x);
    const float kFadeStart = 0.640000045F;
    const float kFadeLength = -0.359999955F;
    if (x < kFadeStart)
        return a;
    if (x > 1.0F)
        return 0.0F;
    return a * ((x - kFadeStart) / kFadeLength + 1.0F);
}

void Light::GetMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f m;
    switch (m_LightTextureMode)
    {
    case kLightTextureDirectionalCookie:
    {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(1.0F / m_CookieSize, 1.0F / m_CookieSize, 0.0F));
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5F, 0.5F, 0.0F));
        m = translate * scale;
        break;
    }
    case kLightTexturePoint:
    {
        const float s = 1.0F / m_Range;
        m.SetScale(Vector3f(s, s, s));
        break;
    }
    case kLightTextureSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        projection.Get(3, 2) = 2.0F / m_SpotCotangent;
        projection.Get(3, 3) = 0.0F;
        const float s = 1.0F / m_Range;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(s, s, s));
        m = projection * scale;
        break;
    }
    default:
        return;
    }
    out = m * worldToLight;
}

void Light::SetLightKeyword() const
{
    for (int i = 0; i < kLightKeywordCount; ++i)
        g_ShaderKeywords.Disable(i);
    g_ShaderKeywords.Enable(m_KeywordIndex);
}

void Light::SetPropsToTintcraft(float factor) const
{
    static const int s_LightColorIndex = FindBuiltinVectorParamIndex("_LightColor0");
    if (IsGfxDevice() && s_LightColorIndex >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(s_LightColorIndex,
            Vector4f(m_FinalColor.r * factor, m_FinalColor.g * factor, m_FinalColor.b * factor, m_FinalColor.a * factor));
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    Texture* texture = m_LightTextureID != 0 ? dynamic_instanceID_cast<Texture*>(m_LightTextureID) : nullptr;
    // A spot light made before the render settings (or their default cookie) existed takes it now.
    if (texture == nullptr && m_Type == kLightSpot)
        texture = DefaultSpotCookie();
    if (texture != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_LightTexture0"), texture);
}

void Light::ComputeGfxLight(GfxVertexLight& out) const
{
    for (int i = 0; i < 4; ++i)
        out.color[i] = (&m_FinalColor.r)[i];
    out.range = m_Range;
    out.type = m_Type;
    Transform* transform = QueryTransform();
    const Vector3f forward = transform != nullptr ? transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F)) : Vector3f(0.0F, 0.0F, 1.0F);
    const float spotDirection[4] = {forward.x, forward.y, forward.z, 0.0F};
    const float noDirection[4] = {1.0F, 0.0F, 0.0F, 0.0F};
    switch (m_Type)
    {
    case kLightSpot:
    case kLightPoint:
    {
        out.position[0] = m_WorldPosition.x;
        out.position[1] = m_WorldPosition.y;
        out.position[2] = m_WorldPosition.z;
        out.position[3] = 1.0F;
        std::copy(m_Type == kLightSpot ? spotDirection : noDirection, (m_Type == kLightSpot ? spotDirection : noDirection) + 4, out.spotDirection);
        out.quadAtten = CalcQuadFac(m_Range);
        out.spotAngle = m_Type == kLightSpot ? m_SpotAngle : -1.0F;
        break;
    }
    case kLightDirectional:
        out.position[0] = forward.x;
        out.position[1] = forward.y;
        out.position[2] = forward.z;
        out.position[3] = 0.0F;
        std::copy(noDirection, noDirection + 4, out.spotDirection);
        out.quadAtten = 0.0F;
        out.spotAngle = -1.0F;
        break;
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", this);
        break;
    }
}

void Light::SetupVertexLight(int lightIndex)
{
    if (!m_VertexLightValid)
    {
        ComputeGfxLight(m_VertexLight);
        m_VertexLightValid = true;
    }
    if (IsGfxDevice())
        GetGfxDevice().SetLight(lightIndex, m_VertexLight);
}

uint32_t Light::ComputeHaloColor(float haloStrength) const
{
    const float f = m_Intensity * haloStrength * m_Color.a;
    const float channels[4] = {m_Color.r * f, m_Color.g * f, m_Color.b * f, m_Color.a * f};
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed |= uint32_t(std::clamp(channels[i], 0.0F, 1.0F) * 255.0F + 0.5F) << (8 * i);
    return packed;
}

// The halo and flare entries live with the camera effects; without them a light holds no handle.
void Light::SetupHalo()
{
    ICameraEffects* effects = GetICameraEffects();
    if (m_DrawHalo && IsActiveAndEnabled() && effects != nullptr)
    {
        const float strength = effects->GetHaloStrength();
        if (m_HaloHandle == 0)
            m_HaloHandle = effects->AddHalo();
        if (m_HaloHandle == 0)
            return;
        effects->UpdateHalo(m_HaloHandle, m_WorldPosition, ComputeHaloColor(strength), strength * m_Range, 1u << GetGameObject().GetLayer());
        return;
    }
    if (m_HaloHandle != 0 && effects != nullptr)
        effects->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::SetupFlare()
{
    ICameraEffects* effects = GetICameraEffects();
    Object* flare = m_Flare.GetInstanceID() != 0 ? static_cast<Object*>(m_Flare) : nullptr;
    if (flare != nullptr && flare->IsDerivedFrom(ClassID(Flare)) && IsActiveAndEnabled() && effects != nullptr)
    {
        const bool directional = m_Type == kLightDirectional;
        const Transform* transform = QueryTransform();
        const Vector3f position =
            directional ? (transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1)) : m_WorldPosition;
        if (m_FlareHandle == -1)
            m_FlareHandle = effects->AddFlare();
        if (m_FlareHandle == -1)
            return;
        effects->UpdateFlare(m_FlareHandle, flare, position, directional, effects->GetFlareStrength(), m_FinalColor,
                             1u << GetGameObject().GetLayer(), 6u);
        return;
    }
    if (m_FlareHandle != -1 && effects != nullptr)
        effects->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void SetupVertexLights(Light* const* lights, int count, const ColorRGBAf& ambientGamma)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf ambient = GammaToActiveColorSpace(ambientGamma);
    const float halved[4] = {ambient.r * 0.5F, ambient.g * 0.5F, ambient.b * 0.5F, ambient.a};
    device.SetAmbient(halved);
    int slot = 0;
    for (int i = 0; i < count && slot < gGraphicsCaps.maxLights; ++i)
    {
        if (lights[i] == nullptr)
            continue;
        lights[i]->SetupVertexLight(slot);
        ++slot;
    }
    device.DisableLights(slot);
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool noOffset, GfxDevice& device)
{
    Rectf rect(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
        lightRect.height * viewport.height);
    if (!noOffset)
    {
        rect.x += viewport.x;
        rect.y += viewport.y;
    }
    Viewport pixels = RectfToViewport(rect);
    FlipScreenRectIfNeeded(device, pixels);
    device.SetScissorRect(pixels.x, pixels.y, pixels.width, pixels.height);
}

void ClearScissorRect(bool wasEnabled, const int savedRect[4], GfxDevice& device)
{
    if (wasEnabled)
        device.SetScissorRect(savedRect[0], savedRect[1], savedRect[2], savedRect[3]);
    else
        device.DisableScissor();
}
