#include "Tools/SerializedFileWriter/NetworkDescription.h"

#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Tools/SerializedFileWriter/SceneKeywords.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

bool ParseNetworkViewProperty(std::istringstream& words, SceneNetworkViewDescription& out, std::string& reason)
{
    if (out.hasView)
    {
        reason = "a game object has one network view";
        return false;
    }
    std::string id;
    char* end = nullptr;
    const unsigned long sceneID = (words >> id) ? std::strtoul(id.c_str(), &end, 10) : 0;
    if (id.empty() || *end != 0 || sceneID == 0 || sceneID > 0xFFFFFFFFul)
    {
        reason = "networkview needs a scene view ID of 1 or more";
        return false;
    }
    out.hasView = true;
    out.sceneID = uint32_t(sceneID);
    for (std::string word, value; words >> word;)
    {
        if (!(words >> value))
        {
            reason = "networkview: \"" + word + "\" needs a value";
            return false;
        }
        if (word == "sync" && (value == "off" || value == "reliable" || value == "unreliable"))
            out.stateSynchronization = value == "off" ? 0 : value == "reliable" ? 1 : 2;
        else if (word == "observe" && (value == "none" || value == "transform" || value == "script"))
            out.observe = value == "none" ? 0 : value == "transform" ? 1 : 2;
        else
        {
            reason = "networkview: \"" + word + " " + value + "\" is neither sync <off|reliable|unreliable> nor observe <none|transform|script>";
            return false;
        }
    }
    return true;
}

bool AddNetworkViewToFile(Nerin::GameObject& go, const std::string& objectName, const SceneNetworkViewDescription& description,
                          SerializedFileBuilder& file, std::string& error)
{
    if (!description.hasView)
        return true;
    Nerin::Component* observed = nullptr;
    if (description.observe == 1)
        observed = go.QueryTransform();
    else if (description.observe == 2)
    {
        observed = go.QueryComponent<RiduRerereviz>();
        if (observed == nullptr)
        {
            error = "the network view of \"" + objectName + "\" observes a script, and it has none";
            return false;
        }
    }
    std::string reason;
    NetworkView* view = static_cast<NetworkView*>(AddComponentUnchecked(go, ClassID(NetworkView), nullptr, &reason));
    if (view == nullptr)
    {
        error = "could not give \"" + objectName + "\" a network view: " + reason;
        return false;
    }
    NetworkViewID id;
    id.SetSceneID(description.sceneID);
    view->SetViewID(id);
    view->SetStateSynchronization(description.stateSynchronization);
    view->SetObserved(PPtr<Nerin::Component>(observed));
    if (file.AddObject(*view) == 0)
    {
        error = "could not add the network view of \"" + objectName + "\" to " + file.GetPathName();
        return false;
    }
    return true;
}

namespace
{
bool ParseNetworkViewLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParseNetworkViewProperty(line.words, context.CurrentObject().Part<SceneNetworkViewDescription>(), reason);
}

bool WriteNetworkView(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    return AddNetworkViewToFile(go, description.name, description.Part<SceneNetworkViewDescription>(), context.file, error);
}

const SceneAreaRegistration kNetworkArea({"network",
    {
        {kSceneGameObjectBlock, "networkview", "<scene id> [sync <off|reliable|unreliable>] [observe <none|transform|script>]",
         "a network view with that scene view ID (1 or more, unique in the level), synchronising its state reliably with "
         "delta compression unless told otherwise, and observing the game object's transform, nothing, or its first script",
         ParseNetworkViewLine},
    },
    {
        {SceneWritePhase::GameObject, 1700, nullptr, WriteNetworkView},
    }});
}
