#include "Tools/SerializedFileWriter/Rendering/LightDescription.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
bool ParseLight(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneLightDescription& light = object.Part<SceneLightDescription>();
    if (light.hasLight)
        return reason = "\"" + object.name + "\" has a light already", false;
    light.hasLight = true;
    std::istringstream& words = line.words;
    std::string type;
    words >> type;
    if (type == "spot")
        light.type = 0;
    else if (type == "directional")
        light.type = 1;
    else if (type == "point")
        light.type = 2;
    else
        return reason = "light needs a type: spot, directional or point", false;
    for (std::string setting; words >> setting;)
    {
        if (setting == "color")
        {
            std::string r, g, b, a;
            if (!(words >> r >> g >> b >> a) || !ParseDescriptionNumber(r, light.color.r) || !ParseDescriptionNumber(g, light.color.g) ||
                !ParseDescriptionNumber(b, light.color.b) || !ParseDescriptionNumber(a, light.color.a))
                return reason = "the light's color needs four finite numbers r g b a", false;
            continue;
        }
        std::string value;
        float number = 0.0F;
        if (!(words >> value) || !ParseDescriptionNumber(value, number))
            return reason = "light setting \"" + setting + "\" needs a finite number", false;
        if (setting == "intensity")
            light.intensity = number;
        else if (setting == "range")
            light.range = number;
        else if (setting == "angle")
            light.spotAngle = number;
        else if (setting == "shadows" && number == std::floor(number) && number >= 0 && number <= 2)
            light.shadows = int(number);
        else if (setting == "strength")
            light.shadowStrength = number;
        else
            return reason = "unknown light setting \"" + setting + " " + value + "\"", false;
    }
    return true;
}

bool WriteLight(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneLightDescription& settings = description.Part<SceneLightDescription>();
    if (!settings.hasLight)
        return true;
    Light* light = static_cast<Light*>(AddSceneComponent(go, ClassID(Light), error));
    if (light == nullptr)
        return false;
    light->SetType(LightType(settings.type));
    light->SetColor(settings.color);
    light->SetIntensity(settings.intensity);
    light->SetRange(settings.range);
    light->SetSpotAngle(settings.spotAngle);
    light->SetShadows(settings.shadows);
    light->GetWritableShadowSettings().m_Strength = settings.shadowStrength;
    return AddToSceneFile(context.file, *light, "the light of \"" + description.name + "\"", error);
}

const SceneAreaRegistration kLightArea({"light",
    {
        {kSceneGameObjectBlock, "light", "<spot|directional|point> [<setting> <value>]...",
         "a light of that type with its defaults, changed by the settings given: color <r> <g> <b> <a>, intensity, range, "
         "angle (the spot angle), shadows (0 none, 1 hard, 2 soft), strength (the shadow strength)",
         ParseLight, "Light"},
    },
    {
        {SceneWritePhase::GameObject, 500, nullptr, WriteLight},
    }});
}
