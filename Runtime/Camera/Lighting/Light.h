#pragma once
// Light (class 108): the component that lights the scene. It keeps the user-facing description (type,
// colour, intensity, range, spot angle, cookie, shadow settings, render and lightmapping modes) and the
// derived values the render loops read every frame without recomputing them: the final colour (active
// colour space, times intensity), the texture that shapes the light and how it is addressed, the index
// of the light type's shader keyword, the cached fixed-function record, the cached world-to-light matrix
// and position, and the screen rectangle of the camera being rendered. Precalc recomputes the derived
// values; it runs on changes only. While enabled on an active game object the light is registered with
// the light manager. Main thread only, except that the light manager's visible-light job reads lights and
// writes m_ScreenRect while it runs; nothing may change lights in that window.

#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/ServiceSlot.h"

class GfxDevice;
class Texture;

// The texture that shapes a spot light without a cookie of its own: the render settings' default spot
// cookie. Installed by the render loops' module; while none is installed (or it has none) such a light
// is drawn without a light texture. Main thread.
class IDefaultSpotCookie
{
public:
    virtual ~IDefaultSpotCookie() {}
    virtual Texture* GetDefaultSpotCookie() = 0;
};
NERIN_SERVICE_ACCESSORS(IDefaultSpotCookie);

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    // Baking only: never rendered in real time, always counts as baked.
    kLightArea = 3
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2
};

enum LightmappingMode : int32_t
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2
};

// How m_LightTextureID is addressed.
enum LightTextureMode : int32_t
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureDirectional = 3
};

struct ShadowSettings
{
    DECLARE_SERIALIZE(ShadowSettings)
    // 0 no shadows; any other value casts shadows of that kind.
    int32_t m_Type;
    // -1: the current quality level's shadow resolution.
    int32_t m_Resolution;
    float m_Strength;
    float m_Bias;
    float m_Softness;
    float m_SoftnessFade;

    ShadowSettings() { Reset(); }
    void Reset();
};

// The light's layer mask as stored: a "BitField" of version 2.
struct LightCullingMask
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
    }
};

class Light : public Behaviour
{
    NERIN_DECLARE_OBJECT(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Light)
public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Script-facing setters; each keeps the derived state and the light manager's main light current.
    void SetType(LightType type);
    LightType GetType() const { return LightType(m_Type); }
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetIntensity() const { return m_Intensity; }
    void SetShadows(int type);
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetActuallyLightmapped(bool lightmapped);
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetCookie(Texture* cookie);
    // Resolves the reference (loading on demand); null when none.
    Texture* GetCookie() const;
    bool HasCookie() const { return m_Cookie.GetInstanceID() != 0; }
    void SetFlare(Object* flare);
    Object* GetFlare() const;
    // At least 0.
    void SetRange(float range);
    float GetRange() const { return m_Range; }
    // Clamped to 1..179 degrees.
    void SetSpotAngle(float degrees);
    float GetSpotAngle() const { return m_SpotAngle; }
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    void SetRenderMode(LightRenderMode mode);
    LightRenderMode GetRenderMode() const { return LightRenderMode(m_RenderMode); }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    LightmappingMode GetLightmappingMode() const { return LightmappingMode(m_Lightmapping); }
    void SetLightmappingMode(LightmappingMode mode) { m_Lightmapping = mode; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    // The script setters of strength, bias, softness and softness fade store unchanged values here.
    ShadowSettings& GetWritableShadowSettings() { return m_Shadows; }

    // The shadow resolution setting, -1 resolved through the current quality level.
    int GetFinalShadowResolution() const;
    bool IsValidToRender() const;
    // Area lights are always baked only.
    int GetLightmappingForBake() const;

    // Derived state.
    void Precalc();
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotInvCosine() const { return m_SpotInvCosine; }
    int GetLightTextureID() const { return m_LightTextureID; }
    LightTextureMode GetLightTextureMode() const { return LightTextureMode(m_LightTextureMode); }
    int GetKeywordIndex() const { return m_KeywordIndex; }
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLightMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    const Rectf& GetScreenRect() const { return m_ScreenRect; }
    void SetScreenRect(const Rectf& rect) { m_ScreenRect = rect; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    ListNode<Light>& GetListNode() { return m_ListNode; }
    bool IsInLightList() const { return m_ListNode.IsInList(); }

    // The light-texture matrix: out = M × worldToLight by the texture mode; directional lights without a
    // texture leave `out` untouched.
    void GetMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // Clears the five light-type keywords of the global set and sets this light's.
    void SetLightKeyword() const;
    // "_LightColor0" = final colour × factor; "_LightTexture0" = the light texture when it resolves.
    void SetPropsToTintcraft(float factor) const;
    void ComputeGfxLight(GfxVertexLight& out) const;
    // Loads the cached fixed-function record into a device light slot.
    void SetupVertexLight(int lightIndex);
    // The packed halo colour (red in the lowest byte) for a halo strength.
    uint32_t ComputeHaloColor(float haloStrength) const;
    void SetupHalo();
    void SetupFlare();

    // Falloff 1 / (1 + 25 d²/r²) and its pieces.
    static float CalcQuadFac(float range) { return 25.0F / (range * range); }
    float AttenuateApprox(float squaredDistance) const;
    static float AttenuateNormalized(float normalizedSquaredDistance);

    void TransformChanged();
    static void InitializeClass();

private:
    bool IsActiveAndEnabled() const;
    void CacheTransform();
    void NotifyLightManagerIfAdded();

    ListNode<Light> m_ListNode;
    Matrix4x4f m_WorldToLightMatrix;
    Vector3f m_WorldPosition;
    ColorRGBAf m_FinalColor;
    float m_SpotCotangent;
    float m_SpotInvCosine;
    int m_LightTextureID;
    int32_t m_LightTextureMode;
    int m_KeywordIndex;
    int m_HaloHandle;
    int m_FlareHandle;
    GfxVertexLight m_VertexLight;
    bool m_VertexLightValid;
    Rectf m_ScreenRect;

    int32_t m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Object> m_Flare;
    int32_t m_RenderMode;
    LightCullingMask m_CullingMask;
    int32_t m_Lightmapping;
};

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800));
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_Softness, "m_Softness");
    transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", TransferMetaFlags(0x800));
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", TransferMetaFlags(0x800));
    // Older data has no cookie size: its directional cookies were sized by the spot angle.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = m_SpotAngle * 2.0F;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.TransferWithTypeString(m_Shadows, "m_Shadows", "ShadowSettings");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", TransferMetaFlags(0x800));
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    transfer.Align();
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

// Loads the ambient colour (active colour space converted by the caller's source, halved) and the lights
// in order into the device's fixed-function slots, skipping null entries; disables the slots after them.
// At most the device's light limit is loaded.
void SetupVertexLights(Light* const* lights, int count, const ColorRGBAf& ambientGamma);
// Scissors to the light's normalized rectangle within the viewport (pixels, flipped for bottom-up devices).
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool noOffset, GfxDevice& device);
// Restores the scissor state saved before SetLightScissorRect.
void ClearScissorRect(bool wasEnabled, const int savedRect[4], GfxDevice& device);

void RegisterClass_Light();
