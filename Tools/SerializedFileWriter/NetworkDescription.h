#pragma once
// The network views of a scene description's game objects (the "networkview" line, NetworkDescription.cpp).

#include <cstdint>
#include <sstream>
#include <string>

class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneNetworkViewDescription
{
    bool hasView = false;
    uint32_t sceneID = 0;
    int stateSynchronization = 1;  // 0 off, 1 reliable delta compressed, 2 unreliable
    int observe = 1;               // 0 nothing, 1 the transform, 2 the first script
};

// One "networkview" line (the rest still in `words`); false, with the reason, when malformed.
bool ParseNetworkViewProperty(std::istringstream& words, SceneNetworkViewDescription& out, std::string& reason);
// Gives the game object its network view and adds it to `file`; the scripts must be on the game object
// already. False, with the reason, when it cannot be made or added.
bool AddNetworkViewToFile(Nerin::GameObject& go, const std::string& objectName, const SceneNetworkViewDescription& description,
                          SerializedFileBuilder& file, std::string& error);
