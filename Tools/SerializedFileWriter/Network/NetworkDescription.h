#pragma once
// The network views of a scene description's game objects (the "networkview" line) and the network
// manager's prefab table ("networkprefab"), NetworkDescription.cpp.

#include <cstdint>
#include <sstream>
#include <string>

#include "Runtime/Utilities/GUID.h"

class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneNetworkViewDescription
{
    bool hasView = false;
    uint32_t sceneID = 0;
    int stateSynchronization = 1;  // 0 off, 1 reliable delta compressed, 2 unreliable
    int observe = 1;               // 0 nothing, 1 the transform, 2 the first script
};

// A game object listed in the network manager's prefab table (the "networkprefab" line), for
// Network.Instantiate.
struct SceneNetworkPrefabDescription
{
    int line = 0;  // 0: not a network prefab
};

// The asset GUID a network prefab is listed under: made from the file it is written to and its name, so
// that every player of the data folder finds the same prefab under it. Never all zero.
NerinGUID SceneNetworkPrefabGUID(const std::string& fileName, const std::string& objectName);

// One "networkview" line (the rest still in `words`); false, with the reason, when malformed.
bool ParseNetworkViewProperty(std::istringstream& words, SceneNetworkViewDescription& out, std::string& reason);
// Gives the game object its network view and adds it to `file`; the scripts must be on the game object
// already. False, with the reason, when it cannot be made or added.
bool AddNetworkViewToFile(Nerin::GameObject& go, const std::string& objectName, const SceneNetworkViewDescription& description,
                          SerializedFileBuilder& file, std::string& error);
