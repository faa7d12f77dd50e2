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
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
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
        float* value = setting == "volume"        ? &out.volume
                       : setting == "mindistance" ? &out.minDistance
                       : setting == "maxdistance" ? &out.maxDistance
                       : setting == "panlevel"    ? &out.panLevel
                                                  : nullptr;
        if (value != nullptr)
        {
            const bool unit = value == &out.volume || value == &out.panLevel;
            if (!ReadDescriptionNumber(words, *value) || *value < 0.0F || (unit && *value > 1.0F))
            {
                reason = "audiosource " + setting + (unit ? " needs a number from 0 to 1" : " needs a number of at least 0");
                return AudioPropertyResult::Refused;
            }
        }
        else if (setting == "loop")
            out.loop = true;
        else if (setting == "2d")
            out.threeD = false;
        else
        {
            reason = "unknown audiosource setting \"" + setting + "\"";
            return AudioPropertyResult::Refused;
        }
    }
    return AudioPropertyResult::Parsed;
}

std::string ResolveAudioClipFile(const std::string& path, const std::string& descriptionFolder)
{
    return !path.empty() && path[0] != '/' && !descriptionFolder.empty() ? descriptionFolder + "/" + path : path;
}

bool AddAudioToFile(Nerin::GameObject& go, const std::string& objectName, const SceneAudioDescription& description,
                    SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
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
        std::ifstream input(description.clipFile, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        if (!input.good() && !input.eof())
        {
            error = "the sound file \"" + description.clipFile + "\" of \"" + objectName + "\" cannot be read";
            return false;
        }
        if (bytes.empty())
        {
            error = "the sound file \"" + description.clipFile + "\" of \"" + objectName + "\" is missing or empty";
            return false;
        }
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        made.push_back(clip);
        const size_t slash = description.clipFile.rfind('/');
        clip->SetName((slash == std::string::npos ? description.clipFile : description.clipFile.substr(slash + 1)).c_str());
        // The writer has no audio system: the bytes are stored, their sound is made when the player loads them.
        clip->SetAudioData(bytes.data(), bytes.size(), description.threeD, false, AudioClip::kDecompressOnLoad, false,
                           AudioSoundTypeOfFile(description.clipFile), 0);
        if (!store(*clip, "sound clip"))
            return false;
        AudioSource* source = static_cast<AudioSource*>(add(ClassID(AudioSource)));
        if (source == nullptr)
            return false;
        source->SetAudioClip(clip);
        source->SetPlayOnAwake(true);
        source->SetVolume(description.volume);
        source->SetMinDistance(description.minDistance);
        source->SetMaxDistance(description.maxDistance);
        source->SetPanLevel(description.panLevel);
        source->SetLoop(description.loop);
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
    return ParseAudioProperty(line.keyword, line.words, object.name, object.Part<SceneAudioDescription>(), reason) == AudioPropertyResult::Parsed;
}

bool WriteAudio(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    SceneAudioDescription audio = description.Part<SceneAudioDescription>();
    if (audio.hasSource)
        audio.clipFile = ResolveAudioClipFile(audio.clipFile, context.target.descriptionFolder);
    return AddAudioToFile(go, description.name, audio, context.file, context.target.sceneObjects, error);
}

const SceneAreaRegistration kAudioArea({"audio",
    {
        {kSceneGameObjectBlock, "audiolistener", "", "an audio listener: the level's ears", ParseAudioLine},
        {kSceneGameObjectBlock, "audiosource", "<file> [<setting> <value>]...",
         "an audio source playing, when the level starts, a clip of its own made from the sound file (WAV, AIFF or Ogg "
         "Vorbis; a path relative to the description's folder), 3D and decompressed on load; with the settings volume (0 "
         "to 1), mindistance, maxdistance, panlevel (0 to 1), and the words loop and 2d (the clip plays without 3D "
         "placement); no value after a word",
         ParseAudioLine},
    },
    {
        {SceneWritePhase::GameObject, 900, nullptr, WriteAudio},
    }});
}
