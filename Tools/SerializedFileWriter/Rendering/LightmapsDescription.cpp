#include "Tools/SerializedFileWriter/Rendering/LightmapsDescription.h"

#include <sstream>

#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
std::string NotATexture(const std::string& name) { return "the texture \"" + name + "\" is not a texture of the description"; }

bool ParseLightmapsBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneLightmapsDescription& lightmaps = context.assets.Part<SceneLightmapsDescription>();
    if (lightmaps.hasLightmaps)
        return reason = "a level has one lightmaps block", false;
    static const char* const kModes[] = {"single", "dual", "directional"};
    lightmaps.mode = -1;
    for (int m = 0; m < 3; ++m)
        if (line.rest == kModes[m])
            lightmaps.mode = m;
    if (lightmaps.mode < 0)
        return reason = "lightmaps is single, dual or directional", false;
    lightmaps.hasLightmaps = true;
    context.OpenBlock("lightmaps");
    return true;
}

bool ParseLightmapEntry(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneLightmapsDescription& lightmaps = context.assets.Part<SceneLightmapsDescription>();
    SceneLightmapsDescription::Entry entry;
    std::string extra;
    if (!(line.words >> entry.far) || ((line.words >> entry.near) && (line.words >> extra)))
        return reason = "lightmap names a texture and, in dual lightmaps, the near one after it", false;
    if (lightmaps.lightmaps.size() >= 254)
        return reason = "a level has at most 254 lightmaps", false;
    context.RequireName("texture", entry.far, NotATexture(entry.far));
    if (!entry.near.empty())
        context.RequireName("texture", entry.near, NotATexture(entry.near));
    lightmaps.lightmaps.push_back(entry);
    return true;
}

// The level's LightmapSettings manager: lightmap index i shows the i-th "lightmap" line's textures.
bool WriteLightmaps(SceneWriteContext& context, std::string& error)
{
    const SceneLightmapsDescription& description = context.assets.Part<SceneLightmapsDescription>();
    if (!description.hasLightmaps)
        return true;
    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kObjectCreateDefault));
    if (settings == nullptr)
        return error = "lightmap settings cannot be produced in this build", false;
    context.target.sceneObjects.push_back(settings);
    settings->Reset();
    const SceneMaterialIDs& textures = context.assetIDs["texture"];
    auto texture = [&](const std::string& name, PPtr<Texture2D>& out) {
        if (name.empty())
            return true;
        SceneMaterialIDs::const_iterator found = textures.find(name);
        if (found == textures.end())
            return error = "the lightmap texture \"" + name + "\" has not been made", false;
        out = PPtr<Texture2D>(found->second);
        return true;
    };
    std::vector<LightmapData> lightmaps(description.lightmaps.size());
    for (size_t i = 0; i < lightmaps.size(); ++i)
        if (!texture(description.lightmaps[i].far, lightmaps[i].m_Lightmap) || !texture(description.lightmaps[i].near, lightmaps[i].m_IndirectLightmap))
            return false;
    settings->SetLightmaps(lightmaps);
    settings->SetLightmapsMode(description.mode);
    return AddToSceneFile(context.file, *settings, "the lightmap settings", error);
}

const SceneAreaRegistration kLightmapsArea({"lightmaps",
    {
        {kSceneTopLevel, "lightmaps", "<single|dual|directional>",
         "the level's lightmaps (its LightmapSettings manager) in that mode; at most one block, its lightmap lines in index "
         "order",
         ParseLightmapsBlock},
        {"lightmaps", "lightmap", "<texture> [<near texture>]",
         "the next lightmap index: a texture of the description whose colour, doubled, lights the renderers of that index, "
         "and in dual lightmaps the near one shown within the shadow distance (the first shows beyond it)",
         ParseLightmapEntry},
    },
    {
        {SceneWritePhase::Level, 410, WriteLightmaps, nullptr},
    }});
}
