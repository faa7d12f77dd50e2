// A game object's tag and layer by name (the "tag" and "layer" lines): a built-in one ("MainCamera",
// "Player", ..., "Ignore Raycast", "Water") or one of the game's own, which the tag manager of "mainData"
// (class 78) keeps from the first use on; a layer may also be given by its number.

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
struct SceneTagDescription
{
    std::string name;  // empty: untagged
    std::string layer; // empty: the default layer
};

bool ParseTag(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (line.rest.empty())
        return reason = line.keyword + " needs a name", false;
    SceneTagDescription& tag = context.CurrentObject().Part<SceneTagDescription>();
    (line.keyword == "tag" ? tag.name : tag.layer) = line.rest;
    return true;
}

void EnsureBuiltinTagsAndLayers()
{
    if (TagToString(0).empty())
        RegisterDefaultTagsAndLayerMasks();
}

// The layer's index: a number from 0 to 31, a registered name's, else the first free one of the game's own.
bool LayerNumber(const std::string& name, uint32_t& layer, std::string& error)
{
    EnsureBuiltinTagsAndLayers();
    if (name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 2 && std::stoul(name) < kNumLayers)
        return layer = uint32_t(std::stoul(name)), true;
    layer = StringToLayer(name);
    if (layer != uint32_t(-1))
        return true;
    for (uint32_t candidate = kFirstUserLayer; candidate < kNumLayers; ++candidate)
        if (LayerToString(candidate).empty())
        {
            RegisterLayer(candidate, name);
            layer = candidate;
            return true;
        }
    error = "there is no room for the layer \"" + name + "\"";
    return false;
}

// The tag's number: a registered name's, else the first free number of the game's own tags.
bool TagNumber(const std::string& name, uint32_t& tag, std::string& error)
{
    EnsureBuiltinTagsAndLayers();
    tag = StringToTag(name);
    if (tag != uint32_t(-1))
        return true;
    for (uint32_t candidate = kUserTagFirst; candidate < kUserTagLast; ++candidate)
        if (TagToString(candidate).empty())
        {
            RegisterTag(candidate, name);
            tag = candidate;
            return true;
        }
    error = "there is no room for the tag \"" + name + "\"";
    return false;
}

bool WriteTag(SceneWriteContext&, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneTagDescription& tags = description.Part<SceneTagDescription>();
    uint32_t number = 0;
    if (!tags.name.empty())
    {
        if (!TagNumber(tags.name, number, error))
            return false;
        go.SetTag(number);
    }
    if (!tags.layer.empty())
    {
        if (!LayerNumber(tags.layer, number, error))
            return false;
        go.SetLayer(int(number));
    }
    return true;
}

const SceneAreaRegistration kTagArea({"tag",
    {
        {kSceneGameObjectBlock, "tag", "<name>",
         "the game object's tag (the rest of the line): a built-in one (Untagged, Respawn, Finish, EditorOnly, "
         "MainCamera, Player, GameController) or one of the game's own, kept by the tag manager (class 78) of "
         "\"mainData\"; \"set m_Tag\" takes its number",
         ParseTag},
        {kSceneGameObjectBlock, "layer", "<name or number>",
         "the game object's layer (the rest of the line): a number from 0 to 31, a built-in name (Default, "
         "TransparentFX, Ignore Raycast, Water) or one of the game's own, which takes the first free layer from 8 "
         "on, kept by the tag manager (class 78) of \"mainData\"; \"set m_Layer\" takes its number",
         ParseTag},
    },
    {
        // Before the stored settings, so that a "set m_Tag" line still has the last word.
        {SceneWritePhase::GameObject, 1700, nullptr, WriteTag},
    }});
} // namespace
