// A game object's tag by name (the "tag" line): a built-in tag ("MainCamera", "Player", ...) or a tag of
// the game's own, which the tag manager of "mainData" (class 78) keeps from the first use on.

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Tools/SerializedFileWriter/SceneKeywords.h"

namespace
{
struct SceneTagDescription
{
    std::string name; // empty: untagged
};

bool ParseTag(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (line.rest.empty())
        return reason = "tag needs a name", false;
    context.CurrentObject().Part<SceneTagDescription>().name = line.rest;
    return true;
}

// The tag's number: a registered name's, else the first free number of the game's own tags.
bool TagNumber(const std::string& name, uint32_t& tag, std::string& error)
{
    if (TagToString(0).empty())
        RegisterDefaultTagsAndLayerMasks();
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
    const std::string& name = description.Part<SceneTagDescription>().name;
    if (name.empty())
        return true;
    uint32_t tag = 0;
    if (!TagNumber(name, tag, error))
        return false;
    go.SetTag(tag);
    return true;
}

const SceneAreaRegistration kTagArea({"tag",
    {
        {kSceneGameObjectBlock, "tag", "<name>",
         "the game object's tag (the rest of the line): a built-in one (Untagged, Respawn, Finish, EditorOnly, "
         "MainCamera, Player, GameController) or one of the game's own, kept by the tag manager (class 78) of "
         "\"mainData\"; \"set m_Tag\" takes its number",
         ParseTag},
    },
    {
        // Before the stored settings, so that a "set m_Tag" line still has the last word.
        {SceneWritePhase::GameObject, 1700, nullptr, WriteTag},
    }});
} // namespace
