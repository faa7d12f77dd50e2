#include "Tools/SerializedFileWriter/Rendering/RenderSettingsDescription.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
std::string NotAMaterial(const std::string& name) { return "the material \"" + name + "\" is not a material of the description"; }

bool ParseRenderSettings(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneRenderSettingsDescription& settings = context.assets.Part<SceneRenderSettingsDescription>();
    if (!line.rest.empty())
        return reason = "rendersettings takes no name", false;
    if (settings.hasRenderSettings)
        return reason = "a level has one rendersettings block", false;
    settings.hasRenderSettings = true;
    context.OpenBlock("rendersettings");
    return true;
}

bool ParseRenderSetting(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneRenderSettingsDescription& settings = context.assets.Part<SceneRenderSettingsDescription>();
    const std::string& keyword = line.keyword;
    ColorRGBAf* color = keyword == "ambient" ? &settings.ambient : keyword == "fogcolor" ? &settings.fogColor : nullptr;
    if (color != nullptr)
    {
        if (!ParseDescriptionFloats(line.words, {&color->r, &color->g, &color->b, &color->a}))
            return reason = keyword + " needs four finite numbers r g b a", false;
    }
    else if (keyword == "fog")
    {
        static const char* const kModes[] = {"off", "linear", "exp", "exp2"};
        int mode = -1;
        for (int m = 0; m < 4; ++m)
            if (line.rest == kModes[m])
                mode = m;
        if (mode < 0)
            return reason = "fog is off, linear, exp or exp2", false;
        settings.fogMode = mode;
    }
    else if (keyword == "fogdensity" || keyword == "halo" || keyword == "flare")
    {
        float& value = keyword == "fogdensity" ? settings.fogDensity : keyword == "halo" ? settings.haloStrength : settings.flareStrength;
        if (!ParseDescriptionFloats(line.words, {&value}))
            return reason = keyword + " needs one finite number", false;
    }
    else if (keyword == "fogrange")
    {
        if (!ParseDescriptionFloats(line.words, {&settings.fogStart, &settings.fogEnd}))
            return reason = "fogrange needs two finite numbers: start and end", false;
    }
    else if (keyword == "skybox")
    {
        if (line.rest.empty())
            return reason = "skybox names a material", false;
        settings.skyboxMaterial = line.rest;
        context.RequireName("material", line.rest, NotAMaterial(line.rest));
    }
    return true;
}

bool ParseSkybox(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneSkyboxDescription& skybox = object.Part<SceneSkyboxDescription>();
    if (!skybox.material.empty())
        return reason = "\"" + object.name + "\" has a skybox already", false;
    if (line.rest.empty())
        return reason = "skybox names a material", false;
    skybox.material = line.rest;
    context.RequireName("material", line.rest, NotAMaterial(line.rest));
    return true;
}

bool WriteSkybox(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const std::string& material = description.Part<SceneSkyboxDescription>().material;
    if (material.empty())
        return true;
    const SceneMaterialIDs& materials = context.assetIDs["material"];
    SceneMaterialIDs::const_iterator found = materials.find(material);
    if (found == materials.end())
        return error = "the skybox material \"" + material + "\" of \"" + description.name + "\" has not been made", false;
    Skybox* skybox = static_cast<Skybox*>(AddSceneComponent(go, ClassID(Skybox), error));
    if (skybox == nullptr)
        return false;
    skybox->SetMaterial(static_cast<Nerin::Material*>(Object::IDToPointerNoThreadCheck(found->second)));
    return AddToSceneFile(context.file, *skybox, "the skybox of \"" + description.name + "\"", error);
}

// The level's RenderSettings manager, with its defaults for what is not listed.
bool WriteRenderSettings(SceneWriteContext& context, std::string& error)
{
    const SceneRenderSettingsDescription& description = context.assets.Part<SceneRenderSettingsDescription>();
    if (!description.hasRenderSettings)
        return true;
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kObjectCreateDefault));
    if (settings == nullptr)
        return error = "render settings cannot be produced in this build", false;
    context.target.sceneObjects.push_back(settings);
    settings->Reset();
    settings->SetAmbientLight(description.ambient);
    settings->SetUseFog(description.fogMode != 0);
    if (description.fogMode != 0)
        settings->SetFogMode(description.fogMode);
    settings->SetFogColor(description.fogColor);
    settings->SetFogDensity(description.fogDensity);
    settings->SetLinearFogStart(description.fogStart);
    settings->SetLinearFogEnd(description.fogEnd);
    settings->SetHaloStrength(description.haloStrength);
    settings->SetFlareStrength(description.flareStrength);
    if (!description.skyboxMaterial.empty())
    {
        const SceneMaterialIDs& materials = context.assetIDs["material"];
        SceneMaterialIDs::const_iterator found = materials.find(description.skyboxMaterial);
        if (found == materials.end())
            return error = "the skybox material \"" + description.skyboxMaterial + "\" of the render settings has not been made", false;
        settings->SetSkyboxMaterial(static_cast<Nerin::Material*>(Object::IDToPointerNoThreadCheck(found->second)));
    }
    return AddToSceneFile(context.file, *settings, "the render settings", error);
}

const SceneAreaRegistration kRenderSettingsArea({"rendersettings",
    {
        {kSceneTopLevel, "rendersettings", "",
         "the level's render settings (its RenderSettings manager, with its defaults for what is not listed); at most one block",
         ParseRenderSettings},
        {"rendersettings", "ambient", "<r> <g> <b> <a>", "the ambient light (default 0.2 0.2 0.2 1)", ParseRenderSetting},
        {"rendersettings", "fog", "<off|linear|exp|exp2>", "the fog mode (default off)", ParseRenderSetting},
        {"rendersettings", "fogcolor", "<r> <g> <b> <a>", "the fog's colour (default 0.5 0.5 0.5 1)", ParseRenderSetting},
        {"rendersettings", "fogdensity", "<density>", "the density of exponential fog (default 0.01)", ParseRenderSetting},
        {"rendersettings", "fogrange", "<start> <end>", "where linear fog starts and ends (default 0 300)", ParseRenderSetting},
        {"rendersettings", "skybox", "<material>", "the level's skybox, a material of the description", ParseRenderSetting},
        {"rendersettings", "halo", "<strength>", "the halos' strength (default 0.5)", ParseRenderSetting},
        {"rendersettings", "flare", "<strength>", "the lens flares' strength (default 1)", ParseRenderSetting},
        {kSceneGameObjectBlock, "skybox", "<material>", "a Skybox component drawing that material of the description", ParseSkybox, "Skybox"},
    },
    {
        {SceneWritePhase::GameObject, 600, nullptr, WriteSkybox},
        {SceneWritePhase::Level, 400, WriteRenderSettings, nullptr},
    }});
}
