#include "Tools/SerializedFileWriter/Animation/AnimationDescription.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <map>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
bool IsLegacyWrapMode(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 4 || mode == 8; }

const char* const kAnimationClipBlock = "animationclip";

// The clip the line fills: the shared clip of the block, or the game object's own.
SceneAnimationDescription& TargetClip(SceneParseContext& context)
{
    if (context.Block() == kAnimationClipBlock)
        return context.assets.Part<SceneAnimationClipsDescription>().clips.back();
    return context.CurrentObject().Part<SceneAnimationDescription>();
}

// A word, or a run in double quotes.
bool ReadEventWord(std::istringstream& words, std::string& out)
{
    words >> std::ws;
    if (words.peek() != '"')
        return static_cast<bool>(words >> out);
    words.get();
    std::getline(words, out, '"');
    return !words.fail();
}

bool ParseAnimationClipBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName(kAnimationClipBlock, line.rest, reason))
        return false;
    SceneAnimationDescription clip;
    clip.clip = line.rest;
    clip.shared = true;
    clip.line = line.number;
    context.assets.Part<SceneAnimationClipsDescription>().clips.push_back(clip);
    context.OpenBlock(kAnimationClipBlock);
    return true;
}

bool ParseClipWrap(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& clip = TargetClip(context);
    std::string extra;
    if (!(line.words >> clip.wrapMode) || !IsLegacyWrapMode(clip.wrapMode) || (line.words >> extra))
        return reason = "a clip's wrap mode is 0, 1, 2, 4 or 8", false;
    return true;
}

bool ParseMoreClips(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = context.CurrentObject().Part<SceneAnimationDescription>();
    if (animation.clip.empty())
        return reason = "animationclips follows the animation line whose clips it adds", false;
    std::string name;
    while (ReadEventWord(line.words, name))
    {
        context.RequireName(kAnimationClipBlock, name, "\"" + name + "\" is not an animationclip of the description");
        animation.moreClips.push_back(name);
    }
    return !animation.moreClips.empty() || (reason = "animationclips needs the names of animationclips of the description", false);
}

bool ParseAnimation(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = context.CurrentObject().Part<SceneAnimationDescription>();
    animation.line = line.number;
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
        if (!IsLegacyWrapMode(mode))
            return reason = "an animation's wrap mode is 0, 1, 2, 4 or 8", false;
    }
    return true;
}

bool ParseAnimationKey(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = TargetClip(context);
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
        SceneAnimationEvent event;
        event.time = time;
        if (!(line.words >> event.function))
            return reason = "animationevent needs a time and a function name", false;
        for (std::string word; line.words >> word;)
        {
            std::string value;
            const bool read = ReadEventWord(line.words, value);
            bool fine = read;
            if (word == "string")
                event.data = value;
            else if (word == "object")
                fine = read && !value.empty(), event.object = value;
            else if (word == "float")
                fine = read && ParseDescriptionNumber(value, event.floatParameter);
            else if (word == "int")
            {
                char* end = nullptr;
                const long whole = std::strtol(value.c_str(), &end, 10);
                fine = read && !value.empty() && *end == 0 && whole >= INT32_MIN && whole <= INT32_MAX;
                event.intParameter = int(whole);
            }
            else
                fine = false;
            if (!fine)
                return reason = "animationevent takes string <text>, float <number>, int <whole number> and object <name> after its function", false;
        }
        animation.events.push_back(event);
    }
    return true;
}

bool ParseAnimationCurve(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = TargetClip(context);
    if (animation.clip.empty())
        return reason = "animationcurve needs an earlier animation line", false;
    SceneAnimationCurve curve;
    std::string kind;
    line.words >> kind;
    const char* const kinds[] = {"position", "rotation", "scale", "float"};
    int k = -1;
    for (int i = 0; i < 4; ++i)
        k = kind == kinds[i] ? i : k;
    if (k < 0)
        return reason = "animationcurve needs a kind: position, rotation, scale or float", false;
    curve.kind = SceneAnimationCurve::Kind(k);
    if (curve.kind == SceneAnimationCurve::Float && !(line.words >> curve.className >> curve.attribute))
        return reason = "a float animationcurve needs the class of a script or component and the name of its field", false;
    std::string word;
    while (line.words >> word)
    {
        if (word == "of" && animation.shared)
        {
            std::getline(line.words >> std::ws, curve.object);
            if (curve.object.empty() || curve.object.front() == '/' || curve.object.back() == '/')
                return reason = "of needs the path of a game object below the animated one (names joined by '/')", false;
            break;
        }
        if (word == "of")
        {
            std::getline(line.words >> std::ws, curve.object);
            if (curve.object.empty() || curve.object.find('/') != std::string::npos)
                return reason = "of needs the name of a game object (without a '/')", false;
            if (curve.object == context.CurrentObject().name)
                curve.object.clear();
            else
                context.RequireName(kSceneGameObjectBlock, curve.object, "\"" + curve.object + "\" is not a game object of the description");
            break;
        }
        int* wrap = word == "pre" ? &curve.preWrap : word == "post" ? &curve.postWrap : nullptr;
        if (wrap == nullptr || !(line.words >> *wrap) || !IsLegacyWrapMode(*wrap))
            return reason = "animationcurve takes pre <mode> and post <mode> (0, 1, 2, 4 or 8), then of <gameobject>", false;
    }
    for (const SceneAnimationCurve& earlier : animation.curves)
        if (earlier.kind == curve.kind && earlier.object == curve.object && earlier.className == curve.className && earlier.attribute == curve.attribute)
            return reason = "the clip has that curve already", false;
    if (curve.kind == SceneAnimationCurve::Rotation && curve.object.empty() && !animation.rotationKeys.empty())
        return reason = "the game object's rotation is animated by its rotationkey lines already", false;
    animation.curves.push_back(curve);
    return true;
}

bool ParseCurveKey(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimationDescription& animation = TargetClip(context);
    if (animation.curves.empty())
        return reason = "key needs an earlier animationcurve line", false;
    SceneAnimationCurve& curve = animation.curves.back();
    const int count = curve.kind == SceneAnimationCurve::Float ? 1 : 3;
    const std::string values = count == 1 ? "a value" : curve.kind == SceneAnimationCurve::Rotation ? "three Euler angles" : "three values";
    SceneAnimationKey key;
    bool read = ReadDescriptionNumber(line.words, key.time) && key.time >= 0.0F;
    for (int i = 0; i < count && read; ++i)
        read = ReadDescriptionNumber(line.words, key.value[i]);
    if (!read)
        return reason = "key needs a time of 0 or more and " + values, false;
    std::string tangent;
    if (line.words >> tangent)
    {
        const char* const tangents[] = {"smooth", "linear", "constant", "flat", "slopes"};
        int t = -1;
        for (int i = 0; i < 5; ++i)
            t = tangent == tangents[i] ? i : t;
        if (t < 0)
            return reason = "a key's tangent is smooth, linear, constant, flat or slopes <in> <out>", false;
        key.tangent = SceneAnimationKey::Tangent(t);
        if (key.tangent == SceneAnimationKey::Free)
        {
            if (curve.kind == SceneAnimationCurve::Rotation)
                return reason = "slopes are given for position, scale and float curves only", false;
            for (float* slopes : {key.inSlope, key.outSlope})
                for (int i = 0; i < count && read; ++i)
                    read = ReadDescriptionNumber(line.words, slopes[i]);
            if (!read)
                return reason = "slopes needs " + std::string(count == 1 ? "an in and an out slope" : "three in and three out slopes"), false;
        }
        std::string extra;
        if (line.words >> extra)
            return reason = "key takes a time, " + values + " and a tangent", false;
    }
    if (!curve.keys.empty() && !(key.time > curve.keys.back().time))
        return reason = "the keys of a curve go forward in time", false;
    curve.keys.push_back(key);
    return true;
}

// The slopes of every key by its tangent mode, component by component over `components` values of
// each key.
template<size_t N>
void FindSlopes(const std::vector<SceneAnimationKey>& keys, const std::vector<std::array<float, N>>& values, size_t components,
                std::vector<std::array<float, N>>& in, std::vector<std::array<float, N>>& out)
{
    const size_t n = keys.size();
    in.assign(n, std::array<float, N>{});
    out.assign(n, std::array<float, N>{});
    auto secant = [&](size_t a, size_t b, size_t c) { return (values[b][c] - values[a][c]) / (keys[b].time - keys[a].time); };
    for (size_t k = 0; k < n && n > 1; ++k)
        for (size_t c = 0; c < components; ++c)
        {
            const float before = secant(k == 0 ? 0 : k - 1, k == 0 ? 1 : k, c);
            const float after = secant(k + 1 == n ? n - 2 : k, k + 1 == n ? n - 1 : k + 1, c);
            switch (keys[k].tangent)
            {
                case SceneAnimationKey::Smooth:
                    in[k][c] = out[k][c] = k == 0 ? after : k + 1 == n ? before : 0.5F * before + 0.5F * after;
                    break;
                case SceneAnimationKey::Linear:
                    in[k][c] = before;
                    out[k][c] = after;
                    break;
                case SceneAnimationKey::Constant:
                    in[k][c] = out[k][c] = std::numeric_limits<float>::infinity();
                    break;
                case SceneAnimationKey::Flat:
                    break;
                case SceneAnimationKey::Free:
                    in[k][c] = keys[k].inSlope[c];
                    out[k][c] = keys[k].outSlope[c];
                    break;
            }
        }
}

template<class Curve>
void SetWrapModes(Curve& curve, const SceneAnimationCurve& description)
{
    curve.SetPreInfinity(description.preWrap);
    curve.SetPostInfinity(description.postWrap);
}

AnimationCurve MakeFloatCurve(const SceneAnimationCurve& description)
{
    std::vector<std::array<float, 1>> values, in, out;
    for (const SceneAnimationKey& key : description.keys)
        values.push_back({key.value[0]});
    FindSlopes(description.keys, values, 1, in, out);
    AnimationCurve curve;
    for (size_t k = 0; k < values.size(); ++k)
    {
        Keyframe key(description.keys[k].time, values[k][0]);
        key.inSlope = in[k][0];
        key.outSlope = out[k][0];
        curve.AddKey(key);
    }
    SetWrapModes(curve, description);
    return curve;
}

AnimationCurveVec3 MakeVectorCurve(const SceneAnimationCurve& description)
{
    std::vector<std::array<float, 3>> values, in, out;
    for (const SceneAnimationKey& key : description.keys)
        values.push_back({key.value[0], key.value[1], key.value[2]});
    FindSlopes(description.keys, values, 3, in, out);
    AnimationCurveVec3 curve;
    for (size_t k = 0; k < values.size(); ++k)
    {
        KeyframeTpl<Vector3f> key(description.keys[k].time, Vector3f(values[k][0], values[k][1], values[k][2]));
        key.inSlope = Vector3f(in[k][0], in[k][1], in[k][2]);
        key.outSlope = Vector3f(out[k][0], out[k][1], out[k][2]);
        curve.AddKey(key);
    }
    SetWrapModes(curve, description);
    return curve;
}

// The Euler keys as quaternions, each on the side of the one before it (the short way), with the slopes
// of the quaternions' components.
AnimationCurveQuat MakeRotationCurve(const SceneAnimationCurve& description)
{
    std::vector<std::array<float, 4>> values, in, out;
    for (const SceneAnimationKey& key : description.keys)
    {
        Quaternionf q = EulerToQuaternion(Vector3f(key.value[0], key.value[1], key.value[2]) * (kPI / 180.0F));
        if (!values.empty() && q.x * values.back()[0] + q.y * values.back()[1] + q.z * values.back()[2] + q.w * values.back()[3] < 0.0F)
            q = -q;
        values.push_back({q.x, q.y, q.z, q.w});
    }
    FindSlopes(description.keys, values, 4, in, out);
    AnimationCurveQuat curve;
    for (size_t k = 0; k < values.size(); ++k)
    {
        KeyframeTpl<Quaternionf> key(description.keys[k].time, Quaternionf(values[k][0], values[k][1], values[k][2], values[k][3]));
        key.inSlope = Quaternionf(in[k][0], in[k][1], in[k][2], in[k][3]);
        key.outSlope = Quaternionf(out[k][0], out[k][1], out[k][2], out[k][3]);
        curve.AddKey(key);
    }
    SetWrapModes(curve, description);
    return curve;
}

// The clips the steps made, for the level step that fills them: each game object's own, and the shared
// ones by name.
struct SceneAnimationClips
{
    std::vector<std::pair<const SceneObjectDescription*, AnimationClip*>> clips;
    std::map<std::string, AnimationClip*> shared;
};

// Before the game objects: the clips several Animation components share.
bool WriteSharedAnimationClips(SceneWriteContext& context, std::string& error)
{
    for (const SceneAnimationDescription& description : context.assets.Part<SceneAnimationClipsDescription>().clips)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kDefaultAwakeFromLoad);
        context.target.assets.push_back(clip);
        clip->SetName(description.clip.c_str());
        clip->SetWrapMode(description.wrapMode);
        if (!AddToSceneFile(context.file, *clip, "the animationclip \"" + description.clip + "\"", error))
            return false;
        context.state.Get<SceneAnimationClips>().shared[description.clip] = clip;
    }
    return true;
}

bool WriteAnimation(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneAnimationDescription& settings = description.Part<SceneAnimationDescription>();
    if (settings.clip.empty())
        return true;
    SceneAnimationClips& made = context.state.Get<SceneAnimationClips>();
    const auto shared = made.shared.find(settings.clip);
    AnimationClip* clip = nullptr;
    if (shared != made.shared.end())
    {
        if (!settings.rotationKeys.empty() || !settings.curves.empty() || !settings.events.empty())
            return error = Format("line %d: the clip \"%s\" is an animationclip of the description: its keys, curves and events are lines of "
                                  "its block",
                                  settings.line, settings.clip.c_str()),
                   false;
        clip = shared->second;
    }
    else
    {
        clip = CreateObjectFromCode<AnimationClip>(kDefaultAwakeFromLoad);
        context.target.sceneObjects.push_back(clip);
        clip->SetName(settings.clip.c_str());
        clip->SetWrapMode(settings.wrapMode);
    }
    Animation* animation = static_cast<Animation*>(AddSceneComponent(go, ClassID(Animation), error));
    if (animation == nullptr)
        return false;
    Animation::Animations clips{PPtr<AnimationClip>(clip)};
    for (const std::string& name : settings.moreClips)
    {
        AnimationClip* more = made.shared.count(name) != 0 ? made.shared[name] : nullptr;
        if (more == nullptr)
            return error = "\"" + name + "\" of the animation of \"" + description.name + "\" is not an animationclip of the description", false;
        if (std::find(clips.begin(), clips.end(), PPtr<AnimationClip>(more)) == clips.end())
            clips.push_back(PPtr<AnimationClip>(more));
    }
    animation->SetClip(PPtr<AnimationClip>(clip));
    animation->SetClips(clips);
    animation->SetPlayAutomatically(settings.playsAutomatically);
    if ((shared == made.shared.end() && context.file.AddObject(*clip) == 0) || context.file.AddObject(*animation) == 0)
        return error = "could not add the animation of \"" + description.name + "\" to " + context.file.GetPathName(), false;
    if (shared == made.shared.end())
        made.clips.emplace_back(&description, clip);
    return true;
}

// The path of `object` below the animated game object (names joined by '/'); false when it is not below it.
bool PathBelow(const SceneWriteContext& context, const std::string& animated, const std::string& object, std::string& path)
{
    std::map<std::string, const SceneObjectDescription*> objects;
    for (const SceneObjectDescription& candidate : context.scene)
        objects.emplace(candidate.name, &candidate);
    path.clear();
    std::string name = object;
    for (size_t steps = 0; steps <= objects.size(); ++steps)
    {
        const auto found = objects.find(name);
        if (found == objects.end())
            return false;
        path = path.empty() ? name : name + "/" + path;
        if (found->second->parent == animated)
            return true;
        name = found->second->parent;
    }
    return false;
}

// The script asset of the class among the game object's behaviours; null when it has none.
MonoScript* FindScriptOfClass(Nerin::GameObject& go, const std::string& className)
{
    for (int c = 0; c < go.GetComponentCount(); ++c)
        if (go.GetComponentClassIDAtIndex(c) == ClassID(RiduRerereviz))
        {
            MonoScript* asset = static_cast<RiduRerereviz&>(go.GetComponentAtIndex(c)).GetScript();
            if (asset != nullptr && asset->GetScriptFullClassName() == className)
                return asset;
        }
    return nullptr;
}

// The float curve's owner on the animated game object: a script behaviour of the class, or else a
// component of an engine class of that name.
bool FindFloatCurveOwner(Nerin::GameObject& go, const SceneAnimationCurve& curve, int& classID, PPtr<MonoScript>& script)
{
    if (MonoScript* asset = FindScriptOfClass(go, curve.className))
    {
        classID = ClassID(RiduRerereviz);
        script = PPtr<MonoScript>(asset);
        return true;
    }
    const int engineClass = Object::StringToClassID(curve.className);
    for (int c = 0; engineClass > 0 && c < go.GetComponentCount(); ++c)
        if (Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(c), engineClass) && engineClass != ClassID(RiduRerereviz))
        {
            classID = engineClass;
            return true;
        }
    return false;
}

// A shared clip's float curve's owner: a script class one of the description's behaviours runs, or else
// a component class.
bool FindSharedFloatCurveOwner(const SceneWriteContext& context, const SceneAnimationCurve& curve, int& classID, PPtr<MonoScript>& script)
{
    for (Object* object : context.DescriptionSceneObjects())
        if (object->IsDerivedFrom(ClassID(GameObject)))
            if (MonoScript* asset = FindScriptOfClass(*static_cast<Nerin::GameObject*>(object), curve.className))
            {
                classID = ClassID(RiduRerereviz);
                script = PPtr<MonoScript>(asset);
                return true;
            }
    classID = Object::StringToClassID(curve.className);
    return classID > 0 && Object::IsDerivedFromClassID(classID, ClassID(Component)) && classID != ClassID(RiduRerereviz);
}

// The object an event's object parameter names: an asset of the description, else a game object of it.
Object* FindEventObject(const SceneWriteContext& context, const std::string& name)
{
    for (const std::vector<Object*>& objects : {context.DescriptionAssets(), context.DescriptionSceneObjects()})
        for (Object* object : objects)
            if (name == object->GetName() && (object->IsDerivedFrom(ClassID(GameObject)) || !object->IsDerivedFrom(ClassID(Component))))
                return object;
    return nullptr;
}

// A clip's rotation keys, curves and events: those of a game object's own clip (`animated` the game
// object's name) or of a shared clip (`animated` empty: curve paths as they stand).
bool FillAnimationClip(SceneWriteContext& context, const SceneAnimationDescription& settings, const std::string& animated, AnimationClip& clip,
                       std::string& error)
{
    const std::string owner = animated.empty() ? "the animationclip \"" + settings.clip + "\"" : "the animation curve of \"" + animated + "\"";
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
        clip.AddRotationCurve(curve, "");
    }
    for (const SceneAnimationCurve& curve : settings.curves)
    {
        if (curve.keys.empty())
            return error = owner + (curve.object.empty() ? std::string() : " of \"" + curve.object + "\"") + " has no key", false;
        std::string path = animated.empty() ? curve.object : std::string();
        if (!animated.empty() && !curve.object.empty() && !PathBelow(context, animated, curve.object, path))
            return error = owner + " animates \"" + curve.object + "\", which is not below it", false;
        if (curve.kind == SceneAnimationCurve::Rotation)
            clip.AddRotationCurve(MakeRotationCurve(curve), path);
        else if (curve.kind == SceneAnimationCurve::Position)
            clip.AddPositionCurve(MakeVectorCurve(curve), path);
        else if (curve.kind == SceneAnimationCurve::Scale)
            clip.AddScaleCurve(MakeVectorCurve(curve), path);
        else
        {
            int classID = 0;
            PPtr<MonoScript> script;
            if (animated.empty())
            {
                if (!FindSharedFloatCurveOwner(context, curve, classID, script))
                    return error = owner + " animates " + curve.className + "." + curve.attribute +
                                   ", and no behaviour of the description runs that class, nor is it a component's",
                           false;
            }
            else
            {
                Nerin::GameObject* target = FindDescribedGameObject(context.DescriptionSceneObjects(), curve.object.empty() ? animated : curve.object);
                if (target == nullptr || !FindFloatCurveOwner(*target, curve, classID, script))
                    return error = owner + " animates " + curve.className + "." + curve.attribute + ", and \"" +
                                   (curve.object.empty() ? animated : curve.object) + "\" has no script or component of that class",
                           false;
            }
            clip.AddFloatCurve(MakeFloatCurve(curve), path, classID, curve.attribute);
            clip.GetFloatCurves().back().script = script;
        }
    }
    for (const SceneAnimationEvent& entry : settings.events)
    {
        AnimationEvent event;
        event.time = entry.time;
        event.functionName = entry.function;
        event.data = entry.data;
        event.floatParameter = entry.floatParameter;
        event.intParameter = entry.intParameter;
        if (!entry.object.empty())
        {
            Object* object = FindEventObject(context, entry.object);
            if (object == nullptr)
                return error = "the event " + entry.function + " of " + (animated.empty() ? owner : "the clip of \"" + animated + "\"") +
                               " names \"" + entry.object + "\", which is not an asset or game object of the description",
                       false;
            event.objectReferenceParameter = PPtr<Object>(object);
        }
        clip.AddRuntimeEvent(event);
    }
    clip.ClipWasModified();
    return true;
}

// Once every game object exists: the clips' curves and events (a curve may animate a game object
// described after the animated one, and its scripts).
bool WriteAnimationCurves(SceneWriteContext& context, std::string& error)
{
    SceneAnimationClips& made = context.state.Get<SceneAnimationClips>();
    for (const SceneAnimationDescription& description : context.assets.Part<SceneAnimationClipsDescription>().clips)
        if (!FillAnimationClip(context, description, std::string(), *made.shared[description.clip], error))
            return false;
    for (const auto& [description, clip] : made.clips)
        if (!FillAnimationClip(context, description->Part<SceneAnimationDescription>(), description->name, *clip, error))
            return false;
    return true;
}

const SceneAreaRegistration kAnimationArea({"animation",
    {
        {kSceneTopLevel, "animationclip", "<name>",
         "a legacy animation clip that several Animation components play (an animation or animationclips line names it); "
         "its wrap, rotationkey, animationevent, animationcurve and key lines are those of a game object's own clip, a "
         "curve's of naming the path below the animated game object (names joined by '/')",
         ParseAnimationClipBlock},
        {kAnimationClipBlock, "wrap", "<mode>", "the clip's legacy wrap mode (0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever)",
         ParseClipWrap},
        {kSceneGameObjectBlock, "animation", "<clip> [wrap <mode>] [manual]",
         "a legacy Animation component that plays its clip when the level starts (unless \"manual\": then only when a "
         "script plays it): the animationclip of the description of that name, or else a clip of that name of its own, "
         "made from the lines below, with the legacy wrap mode given (0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp "
         "forever)",
         ParseAnimation, "Animation"},
        {kSceneGameObjectBlock, "animationclips", "<clip>...",
         "more clips of the Animation above, animationclips of the description, for scripts to play and cross-fade by name",
         ParseMoreClips},
        {kSceneGameObjectBlock, "rotationkey", "<time> <x> <y> <z>",
         "a key of that clip for this game object's rotation (Euler angles in degrees), after the keys before it in time, "
         "straight between the keys",
         ParseAnimationKey},
        {kSceneGameObjectBlock, "animationevent", "<time> <function> [string <text>] [float <f>] [int <i>] [object <name>]",
         "an event of that clip, calling the function on the game object's scripts with the parameter its one argument "
         "takes: the text (in double quotes when it holds spaces), the float, the int (for an int or an enumeration), or the "
         "asset or game object of the description named",
         ParseAnimationKey},
        {kSceneGameObjectBlock, "animationcurve", "<position|rotation|scale|float <class> <field>> [pre <mode>] [post <mode>] [of <gameobject>]",
         "a curve of that clip, filled by the key lines after it: the local position, rotation (Euler angles in degrees, "
         "the short way between keys) or scale of this game object or of the game object named, which is below it; or a "
         "float field of a script of that [namespace.]class, or of a component of that class (\"Light m_Intensity\"), on "
         "it. The curve stores how it goes on before its first key and after its last: it loops (wrap 2), plays back "
         "and forth (4) or holds the end's value (the other modes, the default); the animation's playback holds the "
         "ends' values whatever the modes, and wraps the clip's time by the animation's wrap mode",
         ParseAnimationCurve},
        {kSceneGameObjectBlock, "key", "<time> <value>... [smooth|linear|constant|flat|slopes <in>... <out>...]",
         "a key of the curve above, after the keys before it in time: one value for a float curve, three for the others, "
         "and its tangents: smooth (the default: the mean of the slopes to its neighbours), linear (each side straight to "
         "its neighbour), constant (the curve steps to the key's value at its time and holds it up to the next key), flat, "
         "or the slopes given (one or three of each; not for rotations)",
         ParseCurveKey},
        {kAnimationClipBlock, "rotationkey", "<time> <x> <y> <z>", "a key of the clip for the animated game object's rotation, as above",
         ParseAnimationKey},
        {kAnimationClipBlock, "animationevent", "<time> <function> [string <text>] [float <f>] [int <i>] [object <name>]",
         "an event of the clip, as above", ParseAnimationKey},
        {kAnimationClipBlock, "animationcurve", "<position|rotation|scale|float <class> <field>> [pre <mode>] [post <mode>] [of <path>]",
         "a curve of the clip, as above, of the animated game object or of the one at the path below it; a float curve's class "
         "is a component's or a script's one of the description's behaviours runs",
         ParseAnimationCurve},
        {kAnimationClipBlock, "key", "<time> <value>... [smooth|linear|constant|flat|slopes <in>... <out>...]", "a key of the curve above, as above",
         ParseCurveKey},
    },
    {
        {SceneWritePhase::Assets, 170, WriteSharedAnimationClips, nullptr},
        {SceneWritePhase::GameObject, 1200, nullptr, WriteAnimation},
        {SceneWritePhase::Level, 150, WriteAnimationCurves, nullptr},
    }});
}
