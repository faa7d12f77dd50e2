#pragma once
// The audio components of a scene description (SceneDescription.h). As indented properties of a game
// object:
//   audiolistener        an audio listener: the level's ears
//   audiosource <file> [<setting> <value>]...
//                        an audio source playing, when the level starts, a clip of its own made from the
//                        sound file (WAV, AIFF or Ogg Vorbis; a path relative to the description's
//                        folder), 3D and decompressed on load; with the settings volume (0 to 1),
//                        mindistance, maxdistance, panlevel (0 to 1), and the words loop and 2d (the clip
//                        plays without 3D placement); no value after a word

#include <sstream>
#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;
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
// Prefixes the relative sound-file paths of the objects' sources with the description's folder.
void ResolveAudioClipFiles(std::vector<SceneObjectDescription>& scene, const std::string& descriptionFolder);
// Gives the game object its listener and source (with the source's clip, appended to `made`) and adds
// them to `file`. False, with the reason, when the sound file cannot be read or an object not added.
bool AddAudioToFile(Nerin::GameObject& go, const std::string& objectName, const SceneAudioDescription& description,
                    SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error);
