#pragma once
// The audio listeners and audio sources of a scene description's game objects ("audiolistener",
// "audiosource"; the settings are in the area's keyword table, AudioDescription.cpp).

#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Object;
class SerializedFileBuilder;
namespace Nerin { class GameObject; }

// A curve of an audio source over the distance from the listener ("audiocurve"): keys of distance (up
// to the source's max distance) and value.
struct SceneAudioCurve
{
    enum Kind { Rolloff, PanLevel, Spread };
    Kind kind = Rolloff;
    std::vector<std::pair<float, float>> keys;
};

struct SceneAudioDescription
{
    bool hasListener = false;
    bool hasSource = false;
    // A sound file, or the name of an audioclip of the description (a clip several sources share).
    std::string clipFile;
    float volume = 1.0F;
    float minDistance = 1.0F;
    float maxDistance = 500.0F;
    float panLevel = 1.0F;
    bool loop = false;
    bool threeD = true;
    bool given2D = false;
    float pitch = 1.0F;
    int priority = 128;
    float dopplerLevel = 1.0F;
    float spread = 0.0F;
    // 0 logarithmic, 1 linear, 2 custom (the rolloff curve).
    int rolloffMode = 0;
    bool playOnAwake = true;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    std::vector<SceneAudioCurve> curves;
};

// The sound clips of a description that sources share ("audioclip <name>" blocks).
struct SceneAudioClipDescription
{
    std::string name;
    std::string file;
    bool threeD = true;
    int line = 0;
};
struct SceneAudioClipsDescription
{
    std::vector<SceneAudioClipDescription> clips;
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
// Gives the game object its listener and source (with the source's clip: one of `sharedClips` by name,
// else one of its own made from its sound file and appended to `made`) and adds them to `file`. False,
// with the reason, when the sound file cannot be read or an object not added.
bool AddAudioToFile(Nerin::GameObject& go, const std::string& objectName, const SceneAudioDescription& description,
                    SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error,
                    const std::map<std::string, Object*>& sharedClips = {});
