// Light binding file. Every instance member resolves `this` (a null or dead wrapper raises); the cookie
// and flare setters resolve their argument first and pass null when it cannot be.

#include <vector>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/NerinEngineLight.bindings.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Player/QualitySettings.h"

typedef ScriptingObjectPtr LightWrapper;

static Light& Self(LightWrapper self)
{
    return ResolveBindingObjectOrRaise<Light>(self);
}

static int Light_Get_Custom_PropType(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? int(object->GetType()) : int();
}

static void Light_Set_Custom_PropType(LightWrapper self, int value)
{
    Self(self).SetType(LightType(value));
}

static void Light_CUSTOM_INTERNAL_get_color(LightWrapper self, ColorRGBAf& value)
{
    value = Self(self).GetColor();
}

static void Light_CUSTOM_INTERNAL_set_color(LightWrapper self, const ColorRGBAf& value)
{
    Self(self).SetColor(value);
}

static float Light_Get_Custom_PropIntensity(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetIntensity()) : float();
}

static void Light_Set_Custom_PropIntensity(LightWrapper self, float value)
{
    Self(self).SetIntensity(value);
}

static int Light_Get_Custom_PropShadows(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? int(object->GetShadows()) : int();
}

static void Light_Set_Custom_PropShadows(LightWrapper self, int value)
{
    Self(self).SetShadows(value);
}

static float Light_Get_Custom_PropShadowStrength(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetShadowSettings().m_Strength) : float();
}

static void Light_Set_Custom_PropShadowStrength(LightWrapper self, float value)
{
    Self(self).GetWritableShadowSettings().m_Strength = value;
}

static float Light_Get_Custom_PropShadowBias(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetShadowSettings().m_Bias) : float();
}

static void Light_Set_Custom_PropShadowBias(LightWrapper self, float value)
{
    Self(self).GetWritableShadowSettings().m_Bias = value;
}

static float Light_Get_Custom_PropShadowSoftness(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetShadowSettings().m_Softness) : float();
}

static void Light_Set_Custom_PropShadowSoftness(LightWrapper self, float value)
{
    Self(self).GetWritableShadowSettings().m_Softness = value;
}

static float Light_Get_Custom_PropShadowSoftnessFade(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetShadowSettings().m_SoftnessFade) : float();
}

static void Light_Set_Custom_PropShadowSoftnessFade(LightWrapper self, float value)
{
    Self(self).GetWritableShadowSettings().m_SoftnessFade = value;
}

static float Light_Get_Custom_PropRange(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetRange()) : float();
}

// A range that is not above 0 (NaN included) stores 0.
static void Light_Set_Custom_PropRange(LightWrapper self, float value)
{
    Self(self).SetRange(value > 0.0F ? value : 0.0F);
}

static float Light_Get_Custom_PropSpotAngle(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? float(object->GetSpotAngle()) : float();
}

static void Light_Set_Custom_PropSpotAngle(LightWrapper self, float value)
{
    Self(self).SetSpotAngle(value);
}

static ScriptingObjectPtr Light_Get_Custom_PropCookie(LightWrapper self)
{
    return ObjectToScriptingObjectImpl(Self(self).GetCookie());
}

static void Light_Set_Custom_PropCookie(LightWrapper self, ScriptingObjectPtr cookie)
{
    Texture* texture = ResolveBindingObject<Texture>(cookie);
    Self(self).SetCookie(texture);
}

static ScriptingObjectPtr Light_Get_Custom_PropFlare(LightWrapper self)
{
    return ObjectToScriptingObjectImpl(Self(self).GetFlare());
}

static void Light_Set_Custom_PropFlare(LightWrapper self, ScriptingObjectPtr flare)
{
    Object* object = ResolveBindingObject<Object>(flare);
    Self(self).SetFlare(object);
}

static int Light_Get_Custom_PropRenderMode(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? int(object->GetRenderMode()) : int();
}

static void Light_Set_Custom_PropRenderMode(LightWrapper self, int value)
{
    Self(self).SetRenderMode(LightRenderMode(value));
}

static bool Light_Get_Custom_PropAlreadyLightmapped(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? bool(object->GetActuallyLightmapped()) : bool();
}

static void Light_Set_Custom_PropAlreadyLightmapped(LightWrapper self, unsigned char value)
{
    Self(self).SetActuallyLightmapped(value != 0);
}

static int Light_Get_Custom_PropCullingMask(LightWrapper self)
{
    const Light* object = ResolveLeafBindingObject<Light>(self);
    return object != nullptr ? int(object->GetCullingMask()) : int();
}

static void Light_Set_Custom_PropCullingMask(LightWrapper self, int value)
{
    Self(self).SetCullingMask(uint32_t(value));
}

// The pixel light count of the current quality level; 0 and dropped without quality settings.
static int Light_Get_Custom_PropPixelLightCount()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent().pixelLightCount : 0;
}

static void Light_Set_Custom_PropPixelLightCount(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetPixelLightCount(value);
}

// The layer is taken modulo 32.
static ScriptingArrayPtr Light_CUSTOM_GetLights(int type, int layer)
{
    std::vector<Light*> lights;
    if (LightManager* manager = GetLightManagerPtr())
        lights = manager->GetLights(type, layer & 31);
    return CreateBindingObjectArray(ClassID(Light), lights);
}

NERIN_BINDING_FILE(NerinEngineLight)
