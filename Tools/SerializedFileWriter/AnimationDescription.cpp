#include "Tools/SerializedFileWriter/AnimationDescription.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/SerializedFileWriter/DescriptionWords.h"
#include "Tools/SerializedFileWriter/SceneKeywords.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
bool ParseAnimation(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = context.CurrentObject().Part<SceneAnimationDescription>();
    std::string word;
    if (!animation.clip.empty() || !(line.words >> animation.clip))
        return reason = "animation needs a clip name, once per game object", false;
    while (line.words >> word)
    {
        if (word == "manual")
        {
            animation.playsAutomatically = false;
            continue;
        }
        const int mode = word == "wrap" && (line.words >> animation.wrapMode) ? animation.wrapMode : -1;
        if (mode != 0 && mode != 1 && mode != 2 && mode != 4 && mode != 8)
            return reason = "an animation's wrap mode is 0, 1, 2, 4 or 8", false;
    }
    return true;
}

bool ParseAnimationKey(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = context.CurrentObject().Part<SceneAnimationDescription>();
    const std::string& keyword = line.keyword;
    if (animation.clip.empty())
        return reason = keyword + " needs an earlier animation line", false;
    float time = 0.0F;
    std::string timeWord;
    if (!(line.words >> timeWord) || !ParseDescriptionNumber(timeWord, time) || time < 0.0F)
        return reason = keyword + " needs a time of 0 or more", false;
    if (keyword == "rotationkey")
    {
        Vector3f euler;
        if (!ParseDescriptionVector(line.words, euler))
            return reason = "rotationkey needs a time and three finite angles", false;
        if (!animation.rotationKeys.empty() && !(time > animation.rotationKeys.back().first))
            return reason = "rotation keys go forward in time", false;
        animation.rotationKeys.emplace_back(time, euler);
    }
    else
    {
        std::string function, extra;
        if (!(line.words >> function) || (line.words >> extra))
            return reason = "animationevent needs a time and a function name", false;
        animation.events.emplace_back(time, function);
    }
    return true;
}

bool WriteAnimation(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneAnimationDescription& settings = description.Part<SceneAnimationDescription>();
    if (settings.clip.empty())
        return true;
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kDefaultAwakeFromLoad);
    context.target.sceneObjects.push_back(clip);
    clip->SetName(settings.clip.c_str());
    clip->SetWrapMode(settings.wrapMode);
    const auto& keys = settings.rotationKeys;
    if (!keys.empty())
    {
        // Straight segments between the keys' quaternions.
        AnimationCurveQuat curve;
        std::vector<Quaternionf> rotations;
        for (const auto& key : keys)
            rotations.push_back(EulerToQuaternion(key.second * (kPI / 180.0F)));
        for (size_t i = 0; i < keys.size(); ++i)
        {
            KeyframeTpl<Quaternionf> key(keys[i].first, rotations[i]);
            auto slope = [&](size_t a, size_t b) { return (rotations[b] - rotations[a]) * (1.0F / (keys[b].first - keys[a].first)); };
            const Quaternionf none(0, 0, 0, 0);
            key.inSlope = i > 0 ? slope(i - 1, i) : (keys.size() > 1 ? slope(0, 1) : none);
            key.outSlope = i + 1 < keys.size() ? slope(i, i + 1) : key.inSlope;
            curve.AddKey(key);
        }
        clip->AddRotationCurve(curve, "");
    }
    for (const auto& entry : settings.events)
    {
        AnimationEvent event;
        event.time = entry.first;
        event.functionName = entry.second;
        clip->AddRuntimeEvent(event);
    }
    clip->ClipWasModified();
    Animation* animation = static_cast<Animation*>(AddSceneComponent(go, ClassID(Animation), error));
    if (animation == nullptr)
        return false;
    animation->SetClip(PPtr<AnimationClip>(clip));
    animation->SetClips(Animation::Animations{PPtr<AnimationClip>(clip)});
    animation->SetPlayAutomatically(settings.playsAutomatically);
    if (context.file.AddObject(*clip) == 0 || context.file.AddObject(*animation) == 0)
        return error = "could not add the animation of \"" + description.name + "\" to " + context.file.GetPathName(), false;
    return true;
}

const SceneAreaRegistration kAnimationArea({"animation",
    {
        {kSceneGameObjectBlock, "animation", "<clip> [wrap <mode>] [manual]",
         "a legacy Animation component that plays a clip of that name of its own when the level starts (unless "
         "\"manual\": then only when a script plays it), with the legacy wrap mode given (0 default, 1 once, 2 loop, 4 "
         "ping-pong, 8 clamp forever)",
         ParseAnimation},
        {kSceneGameObjectBlock, "rotationkey", "<time> <x> <y> <z>",
         "a key of that clip for this game object's rotation (Euler angles in degrees), after the keys before it in time",
         ParseAnimationKey},
        {kSceneGameObjectBlock, "animationevent", "<time> <function>",
         "an event of that clip, calling the function on the game object's scripts", ParseAnimationKey},
    },
    {
        {SceneWritePhase::GameObject, 1200, nullptr, WriteAnimation},
    }});
}
