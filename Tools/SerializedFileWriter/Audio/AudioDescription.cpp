#include "Tools/SerializedFileWriter/Audio/AudioDescription.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
    // The clip type its file name's extension stands for.
    int AudioSoundTypeOfFile(const std::string& path)
    {
        const size_t dot = path.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (extension == "ogg")
            return kAudioKitTypeOggVorbis;
        if (extension == "aif" || extension == "aiff")
            return kAudioKitTypeAiff;
        return kAudioKitTypeWav;
    }
} // namespace

AudioPropertyResult ParseAudioProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                       SceneAudioDescription& out, std::string& reason)
{
    if (keyword == "audiolistener")
    {
        if (out.hasListener)
        {
            reason = "\"" + objectName + "\" has an audio listener already";
            return AudioPropertyResult::Refused;
        }
        out.hasListener = true;
        return AudioPropertyResult::Parsed;
    }
    if (keyword != "audiosource")
        return AudioPropertyResult::NotAnAudioProperty;
    if (out.hasSource)
    {
        reason = "\"" + objectName + "\" has an audio source already";
        return AudioPropertyResult::Refused;
    }
    out.hasSource = true;
    if (!(words >> out.clipFile))
    {
        reason = "audiosource needs the name of a sound file";
        return AudioPropertyResult::Refused;
    }
    for (std::string setting; words >> setting;)
    {
        struct Range
        {
            const char* name;
            float* value;
            float low, high;
        };
        const Range ranges[] = {{"volume", &out.volume, 0.0F, 1.0F},          {"mindistance", &out.minDistance, 0.0F, 1e30F},
                                {"maxdistance", &out.maxDistance, 0.0F, 1e30F}, {"panlevel", &out.panLevel, 0.0F, 1.0F},
                                {"pitch", &out.pitch, -3.0F, 3.0F},             {"doppler", &out.dopplerLevel, 0.0F, 5.0F},
                                {"spread", &out.spread, 0.0F, 360.0F}};
        const Range* range = nullptr;
        for (const Range& candidate : ranges)
            range = setting == candidate.name ? &candidate : range;
        bool* flag = setting == "bypasseffects"           ? &out.bypassEffects
                     : setting == "bypasslistenereffects" ? &out.bypassListenerEffects
                     : setting == "bypassreverbzones"     ? &out.bypassReverbZones
                     : setting == "loop"                  ? &out.loop
                                                          : nullptr;
        std::string word;
        if (range != nullptr)
        {
            if (!ReadDescriptionNumber(words, *range->value) || *range->value < range->low || *range->value > range->high)
            {
                reason = "audiosource " + setting +
                         (range->high > 1e29F ? std::string(" needs a number of at least 0")
                                              : Format(" needs a number from %g to %g", range->low, range->high));
                return AudioPropertyResult::Refused;
            }
        }
        else if (flag != nullptr)
            *flag = true;
        else if (setting == "2d")
            out.threeD = false, out.given2D = true;
        else if (setting == "priority")
        {
            float priority = 0.0F;
            if (!ReadDescriptionNumber(words, priority) || priority < 0.0F || priority > 255.0F || priority != std::floor(priority))
            {
                reason = "audiosource priority needs a whole number from 0 (the highest) to 255";
                return AudioPropertyResult::Refused;
            }
            out.priority = int(priority);
        }
        else if (setting == "rolloff")
        {
            words >> word;
            const char* const modes[] = {"logarithmic", "linear", "custom"};
            out.rolloffMode = -1;
            for (int m = 0; m < 3; ++m)
                out.rolloffMode = word == modes[m] ? m : out.rolloffMode;
            if (out.rolloffMode < 0)
            {
                reason = "audiosource rolloff is logarithmic, linear or custom";
                return AudioPropertyResult::Refused;
            }
        }
        else if (setting == "playonawake")
        {
            if (!(words >> word) || (word != "true" && word != "false"))
            {
                reason = "audiosource playonawake needs true or false";
                return AudioPropertyResult::Refused;
            }
            out.playOnAwake = word == "true";
        }
        else
        {
            reason = "unknown audiosource setting \"" + setting + "\"";
            return AudioPropertyResult::Refused;
        }
    }
    return AudioPropertyResult::Parsed;
}

AudioPropertyResult ParseAudioCurve(std::istringstream& words, SceneAudioDescription& out, std::string& reason)
{
    if (!out.hasSource)
    {
        reason = "audiocurve follows the audiosource line whose curve it gives";
        return AudioPropertyResult::Refused;
    }
    std::string kind;
    words >> kind;
    const char* const kinds[] = {"rolloff", "panlevel", "spread"};
    int k = -1;
    for (int i = 0; i < 3; ++i)
        k = kind == kinds[i] ? i : k;
    if (k < 0)
    {
        reason = "audiocurve needs a kind: rolloff, panlevel or spread";
        return AudioPropertyResult::Refused;
    }
    SceneAudioCurve curve;
    curve.kind = SceneAudioCurve::Kind(k);
    for (const SceneAudioCurve& earlier : out.curves)
        if (earlier.kind == curve.kind)
        {
            reason = "the audio source has a " + kind + " curve already";
            return AudioPropertyResult::Refused;
        }
    const float high = curve.kind == SceneAudioCurve::Spread ? 360.0F : 1.0F;
    std::vector<std::string> numbers;
    for (std::string word; words >> word;)
        numbers.push_back(word);
    bool fine = !numbers.empty() && numbers.size() % 2 == 0;
    for (size_t i = 0; fine && i < numbers.size(); i += 2)
    {
        float distance = 0.0F, value = 0.0F;
        fine = ParseDescriptionNumber(numbers[i], distance) && ParseDescriptionNumber(numbers[i + 1], value) && distance >= 0.0F &&
               value >= 0.0F && value <= high && (curve.keys.empty() || distance > curve.keys.back().first);
        curve.keys.emplace_back(distance, value);
    }
    if (!fine)
    {
        reason = Format("audiocurve %s needs pairs of a distance (0 or more, each beyond the one before) and a value from 0 to %g",
                        kind.c_str(), high);
        return AudioPropertyResult::Refused;
    }
    if (curve.kind == SceneAudioCurve::Rolloff)
        out.rolloffMode = 2;
    out.curves.push_back(curve);
    return AudioPropertyResult::Parsed;
}

std::string ResolveAudioClipFile(const std::string& path, const std::string& descriptionFolder)
{
    return SceneFilePath(descriptionFolder, path);
}

namespace
{
// The clip of a sound file, its bytes stored as they are (the writer has no audio system: the sound is
// made when the player loads them), 3D or not, decompressed on load.
AudioClip* MakeAudioClip(const std::string& path, bool threeD, const std::string& user, std::vector<Object*>& made, std::string& error)
{
    std::ifstream input(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (!input.good() && !input.eof())
        return error = "the sound file \"" + path + "\" of " + user + " cannot be read", nullptr;
    if (bytes.empty())
        return error = "the sound file \"" + path + "\" of " + user + " is missing or empty", nullptr;
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    made.push_back(clip);
    const size_t slash = path.rfind('/');
    clip->SetName((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    clip->SetAudioData(bytes.data(), bytes.size(), threeD, false, AudioClip::kDecompressOnLoad, false, AudioSoundTypeOfFile(path), 0);
    return clip;
}

// Keys over the distance as the source stores them, as fractions of its max distance, straight between
// the keys; false when a key lies beyond the max distance.
bool MakeDistanceCurve(const SceneAudioCurve& description, float maxDistance, AnimationCurve& curve)
{
    const float scale = description.kind == SceneAudioCurve::Spread ? 1.0F / 360.0F : 1.0F;
    const auto& keys = description.keys;
    curve.GetKeys().clear();
    for (size_t k = 0; k < keys.size(); ++k)
    {
        if (keys[k].first > maxDistance)
            return false;
        AnimationCurve::Keyframe key(keys[k].first / maxDistance, keys[k].second * scale);
        auto slope = [&](size_t a, size_t b) { return (keys[b].second - keys[a].second) * scale / ((keys[b].first - keys[a].first) / maxDistance); };
        key.inSlope = k > 0 ? slope(k - 1, k) : 0.0F;
        key.outSlope = k + 1 < keys.size() ? slope(k, k + 1) : 0.0F;
        curve.AddKey(key);
    }
    curve.InvalidateCache();
    return true;
}
} // namespace

bool AddAudioToFile(Nerin::GameObject& go, const std::string& objectName, const SceneAudioDescription& description,
                    SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error, const std::map<std::string, Object*>& sharedClips)
{
    auto add = [&](int classID) -> Nerin::Component* {
        std::string reason;
        Nerin::Component* component = AddComponentUnchecked(go, classID, nullptr, &reason);
        if (component == nullptr)
            error = "could not give \"" + objectName + "\" a " + Object::ClassIDToString(classID) + ": " + reason;
        return component;
    };
    auto store = [&](Object& object, const char* what) {
        if (file.AddObject(object) != 0)
            return true;
        error = std::string("could not add the ") + what + " of \"" + objectName + "\" to " + file.GetPathName();
        return false;
    };
    if (description.hasListener)
    {
        Nerin::Component* listener = add(ClassID(AudioListener));
        if (listener == nullptr || !store(*listener, "audio listener"))
            return false;
    }
    if (description.hasSource)
    {
        AudioClip* clip = nullptr;
        const auto shared = sharedClips.find(description.clipFile);
        if (shared != sharedClips.end())
        {
            if (description.given2D)
                return error = "the audio source of \"" + objectName + "\" plays the audioclip \"" + description.clipFile +
                               "\": 2d is that clip's line", false;
            clip = static_cast<AudioClip*>(shared->second);
        }
        else
        {
            clip = MakeAudioClip(description.clipFile, description.threeD, "\"" + objectName + "\"", made, error);
            if (clip == nullptr || !store(*clip, "sound clip"))
                return false;
        }
        AudioSource* source = static_cast<AudioSource*>(add(ClassID(AudioSource)));
        if (source == nullptr)
            return false;
        source->SetAudioClip(clip);
        source->SetPlayOnAwake(description.playOnAwake);
        source->SetVolume(description.volume);
        source->SetMinDistance(description.minDistance);
        source->SetMaxDistance(description.maxDistance);
        source->SetPanLevel(description.panLevel);
        source->SetLoop(description.loop);
        source->SetPitch(description.pitch);
        source->SetPriority(description.priority);
        source->SetDopplerLevel(description.dopplerLevel);
        source->SetSpread(description.spread);
        source->SetRolloffMode(description.rolloffMode);
        source->SetBypassEffects(description.bypassEffects);
        source->SetBypassListenerEffects(description.bypassListenerEffects);
        source->SetBypassReverbZones(description.bypassReverbZones);
        for (const SceneAudioCurve& curve : description.curves)
        {
            AnimationCurve& target = curve.kind == SceneAudioCurve::Rolloff    ? source->GetCustomRolloffCurve()
                                     : curve.kind == SceneAudioCurve::PanLevel ? source->GetCustomPanLevelCurve()
                                                                               : source->GetCustomSpreadCurve();
            if (!MakeDistanceCurve(curve, description.maxDistance, target))
                return error = Format("an audiocurve key of \"%s\" lies beyond the source's max distance %g", objectName.c_str(), description.maxDistance),
                       false;
        }
        if (!store(*source, "audio source"))
            return false;
    }
    return true;
}

namespace
{
bool ParseAudioLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    if (line.keyword == "audiocurve")
        return ParseAudioCurve(line.words, object.Part<SceneAudioDescription>(), reason) == AudioPropertyResult::Parsed;
    return ParseAudioProperty(line.keyword, line.words, object.name, object.Part<SceneAudioDescription>(), reason) == AudioPropertyResult::Parsed;
}

bool ParseAudioClipBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName("audioclip", line.rest, reason))
        return false;
    SceneAudioClipDescription clip;
    clip.name = line.rest;
    clip.line = line.number;
    context.assets.Part<SceneAudioClipsDescription>().clips.push_back(clip);
    context.OpenBlock("audioclip");
    return true;
}

bool ParseAudioClipLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAudioClipDescription& clip = context.assets.Part<SceneAudioClipsDescription>().clips.back();
    if (line.keyword == "2d")
    {
        clip.threeD = false;
        return line.rest.empty() || (reason = "2d takes no value", false);
    }
    clip.file = line.rest;
    return !clip.file.empty() || (reason = "file needs the name of a sound file", false);
}

bool FinishAudio(SceneParseContext& context, std::string& error)
{
    for (const SceneAudioClipDescription& clip : context.assets.Part<SceneAudioClipsDescription>().clips)
        if (clip.file.empty())
            return error = Format("line %d: the audioclip \"%s\" needs a file line", clip.line, clip.name.c_str()), false;
    return true;
}

// The shared clips made for the description, by name, for the sources that play them.
struct SceneAudioClipObjects
{
    std::map<std::string, Object*> clips;
};

bool WriteAudioClips(SceneWriteContext& context, std::string& error)
{
    for (const SceneAudioClipDescription& description : context.assets.Part<SceneAudioClipsDescription>().clips)
    {
        AudioClip* clip = MakeAudioClip(ResolveAudioClipFile(description.file, context.target.descriptionFolder), description.threeD,
                                        "the audioclip \"" + description.name + "\"", context.target.assets, error);
        if (clip == nullptr)
            return false;
        clip->SetName(description.name.c_str());
        if (!AddToSceneFile(context.file, *clip, "the audioclip \"" + description.name + "\"", error))
            return false;
        context.state.Get<SceneAudioClipObjects>().clips[description.name] = clip;
    }
    return true;
}

bool WriteAudio(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    SceneAudioDescription audio = description.Part<SceneAudioDescription>();
    const std::map<std::string, Object*>& shared = context.state.Get<SceneAudioClipObjects>().clips;
    if (audio.hasSource && shared.count(audio.clipFile) == 0)
        audio.clipFile = ResolveAudioClipFile(audio.clipFile, context.target.descriptionFolder);
    return AddAudioToFile(go, description.name, audio, context.file, context.target.sceneObjects, error, shared);
}

const SceneAreaRegistration kAudioArea({"audio",
    {
        {kSceneTopLevel, "audioclip", "<name>",
         "a sound clip that several audio sources play (an audiosource line names it in place of a sound file)", ParseAudioClipBlock},
        {"audioclip", "file", "<file>", "the clip's sound file (WAV, AIFF or Ogg Vorbis), decompressed on load", ParseAudioClipLine},
        {"audioclip", "2d", "", "the clip plays without 3D placement", ParseAudioClipLine},
        {kSceneGameObjectBlock, "audiolistener", "", "an audio listener: the level's ears", ParseAudioLine, "AudioListener"},
        {kSceneGameObjectBlock, "audiosource", "<file|audioclip> [<setting> [<value>]]...",
         "an audio source playing, when the level starts (unless playonawake false), an audioclip of the description of that "
         "name, or else a clip of its own made from the sound file (WAV, AIFF or Ogg Vorbis), 3D and decompressed on load; "
         "with the settings volume (0 to 1), pitch (-3 to 3), priority (0, the highest, to 255; 128 by default), doppler "
         "(0 to 5; 1), spread (degrees, 0 to 360), mindistance, maxdistance, panlevel (0 to 1), rolloff (logarithmic, the "
         "default, linear or custom: its audiocurve), playonawake (true or false), and the words loop, 2d (its own clip plays "
         "without 3D placement), bypasseffects, bypasslistenereffects and bypassreverbzones",
         ParseAudioLine, "AudioSource"},
        {kSceneGameObjectBlock, "audiocurve", "<rolloff|panlevel|spread> <distance> <value> [<distance> <value>]...",
         "a curve of the audio source above over the distance from the listener (up to its max distance), straight "
         "between its keys: the volume (0 to 1; a rolloff curve makes the rolloff custom), the pan level (0 to 1) or the "
         "spread (degrees, 0 to 360)",
         ParseAudioLine},
    },
    {
        {SceneWritePhase::Assets, 160, WriteAudioClips, nullptr},
        {SceneWritePhase::GameObject, 900, nullptr, WriteAudio},
    },
    FinishAudio});
}
