#include "Tools/SerializedFileWriter/Network/NetworkDescription.h"

#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Tools/SerializedFileWriter/Objects/ObjectDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Runtime/Utilities/Word.h"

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

NerinGUID SceneNetworkPrefabGUID(const std::string& fileName, const std::string& objectName)
{
    // FNV-1a over "<file>/<name>", once per word with the word's number mixed in first.
    const std::string key = fileName + "/" + objectName;
    NerinGUID guid;
    for (uint32_t word = 0; word < 4; ++word)
    {
        uint32_t hash = 2166136261u ^ (word * 0x9E3779B9u);
        for (unsigned char c : key)
            hash = (hash ^ c) * 16777619u;
        guid.data[word] = hash;
    }
    if (!guid.IsValid())
        guid.data[0] = 1;
    return guid;
}

namespace
{
// The network manager the description's prefabs are listed in, found (or made) before the description
// adds any object.
struct SceneNetworkPrefabTable
{
    NetworkManager* manager = nullptr;
};

bool HasNetworkPrefabs(const SceneWriteContext& context)
{
    for (const SceneObjectDescription& object : context.scene)
        if (object.Part<SceneNetworkPrefabDescription>().line != 0)
            return true;
    return false;
}

bool FindNetworkManager(SceneWriteContext& context, std::string& error)
{
    if (!HasNetworkPrefabs(context))
        return true;
    Object* manager = FindOrMakeGlobalManager(context, ClassID(NetworkManager), error);
    if (manager == nullptr)
        return error = "the network prefabs are listed in the network manager: " + error, false;
    context.state.Get<SceneNetworkPrefabTable>().manager = static_cast<NetworkManager*>(manager);
    return true;
}

// Lists the description's network prefabs in the manager, beside what it lists already.
bool WriteNetworkPrefabs(SceneWriteContext& context, std::string& error)
{
    NetworkManager* manager = context.state.Get<SceneNetworkPrefabTable>().manager;
    if (manager == nullptr)
        return true;
    NetworkManager::AssetToPrefab table = manager->GetAssetToPrefab();
    for (const SceneObjectDescription& object : context.scene)
    {
        const int line = object.Part<SceneNetworkPrefabDescription>().line;
        if (line == 0)
            continue;
        if (IsLevelFileName(context.file.GetPathName()))
            return error = Format("line %d: the network prefab \"%s\" is written into %s, a level, whose objects the player makes anew "
                                  "each time it loads it: describe network prefabs in the shared assets (--scene "
                                  "sharedassets0.assets=<description>)",
                                  line, object.name.c_str(), context.file.GetPathName().c_str()),
                   false;
        Nerin::GameObject* go = FindDescribedGameObject(context.DescriptionSceneObjects(), object.name);
        if (go == nullptr)
            return error = "the network prefab \"" + object.name + "\" has not been made", false;
        const NerinGUID guid = SceneNetworkPrefabGUID(context.file.GetPathName(), object.name);
        if (!table.emplace(guid, PPtr<Nerin::GameObject>(go)).second)
            return error = Format("line %d: the network prefab \"%s\" of %s is listed twice", line, object.name.c_str(),
                                  context.file.GetPathName().c_str()),
                   false;
    }
    manager->SetAssetToPrefab(table);
    return true;
}

bool ParseNetworkPrefabLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneNetworkPrefabDescription& prefab = context.CurrentObject().Part<SceneNetworkPrefabDescription>();
    if (!line.rest.empty())
        return reason = "networkprefab takes nothing after it", false;
    if (prefab.line != 0)
        return reason = "a game object is listed as a network prefab once", false;
    prefab.line = line.number;
    return true;
}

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
         ParseNetworkViewLine, "NetworkView"},
        {kSceneGameObjectBlock, "networkprefab", "",
         "lists the game object (with its components and children) in the network manager's prefab table, so that "
         "Network.Instantiate takes it and every player of the game clones its own copy: under an asset GUID made from "
         "the file and the game object's name, in the network manager of the data folder's mainData (the one at its slot, "
         "as for \"object NetworkManager\"). A network prefab is an asset: it belongs to a description written into the "
         "shared assets (--scene sharedassets0.assets=<description>), which the player reads whole with the first level, "
         "not to a level, whose objects are made anew each time it loads; scripts load it by its path once a resource "
         "line lists it",
         ParseNetworkPrefabLine},
    },
    {
        {SceneWritePhase::Assets, 50, FindNetworkManager, nullptr},
        {SceneWritePhase::GameObject, 1700, nullptr, WriteNetworkView},
        {SceneWritePhase::Level, 620, WriteNetworkPrefabs, nullptr},
    }});
}
