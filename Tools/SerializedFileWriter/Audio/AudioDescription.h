#pragma once
// The audio listeners and audio sources of a scene description's game objects ("audiolistener",
// "audiosource"; the settings are in the area's keyword table, AudioDescription.cpp).

#include <sstream>
#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneAudioDescription
{
    bool hasListener = false;
    bool hasSource = false;
    std::string clipFile;
    float volume = 1.0F;
    float minDistance = 1.0F;
    float maxDistance = 500.0F;
    float panLevel = 1.0F;
    bool loop = false;
    bool threeD = true;
};

enum class AudioPropertyResult
{
    NotAnAudioProperty,
    Parsed,
    Refused
};

// One game-object property line whose first word is `keyword` (the rest still in `words`); Refused, with
// the reason, when it is one of the above but malformed.
AudioPropertyResult ParseAudioProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                       SceneAudioDescription& out, std::string& reason);
// The sound file of a source as it is read: a relative path is taken from the description's folder.
std::string ResolveAudioClipFile(const std::string& path, const std::string& descriptionFolder);
// Gives the game object its listener and source (with the source's clip, appended to `made`) and adds
// them to `file`. False, with the reason, when the sound file cannot be read or an object not added.
bool AddAudioToFile(Nerin::GameObject& go, const std::string& objectName, const SceneAudioDescription& description,
                    SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error);
