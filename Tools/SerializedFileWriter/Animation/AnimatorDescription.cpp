// The animator area of scene descriptions: the lines of avatars, animator controllers, blend trees,
// animator clips and animators, the avatars themselves, and the write step that makes them all
// (AnimatorDescription.h; the controllers and clips are made in AnimatorControllers.cpp and
// AnimatorClips.cpp).

#include "Tools/SerializedFileWriter/Animation/AnimatorDescription.h"

#include <cmath>
#include <map>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
bool ReadFinite(std::istringstream& words, float& value)
{
    std::string word;
    if (!(words >> word))
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (*end != 0 || !std::isfinite(parsed) || std::fabs(parsed) > 3.0e38)
        return false;
    value = float(parsed);
    return true;
}

bool ReadFlag(std::istringstream& words, bool& value)
{
    std::string word;
    if (!(words >> word) || (word != "0" && word != "1"))
        return false;
    value = word == "1";
    return true;
}

// A word, or words in double quotes ("Run Left"); false for none, an empty name or an unclosed quote.
bool ReadName(std::istringstream& words, std::string& out)
{
    words >> std::ws;
    if (words.peek() != '"')
        return static_cast<bool>(words >> out);
    words.get();
    std::getline(words, out, '"');
    return !words.fail() && !words.eof() && !out.empty();
}

bool AtEnd(std::istringstream& words)
{
    std::string extra;
    return !(words >> extra);
}

const float kAvatarDegreesToRadians = 3.14159265F / 180.0F;

// The human pose mask's parts as the lines name them: bits of the 59-bit mask (the root, the body
// muscles one bit each from bit 1, the four goals from bit 53, the two hands' fingers at 57 and 58).
struct BodyPart
{
    const char* name;
    int firstMuscle;
    int muscleCount;
    int extraBit;
};
const BodyPart kBodyParts[] = {
    {"root", 0, 0, 0},        {"body", 0, 6, -1},       {"head", 6, 12, -1},      {"leftleg", 18, 8, 53},  {"rightleg", 26, 8, 54},
    {"leftarm", 34, 9, 55},   {"rightarm", 43, 9, 56},  {"leftfingers", 0, 0, 57}, {"rightfingers", 0, 0, 58},
};

// The public human bone named by the word, spaces left out ("LeftThumbProximal"); empty when none.
std::string HumanBoneNamed(const std::string& word)
{
    for (const std::string& name : HumanTrait::GetBoneName())
    {
        std::string compact;
        for (char c : name)
            if (c != ' ')
                compact += c;
        if (word == name || word == compact)
            return name;
    }
    return std::string();
}

const char* const kTuningNames[] = {"armtwist", "forearmtwist", "upperlegtwist", "legtwist", "armstretch", "legstretch", "feetspacing"};

// Keys of one kind in time order per game object.
bool ReadClipKey(std::istringstream& words, const std::string& keyword, std::vector<SceneAnimatorClipKey>& keys, std::string& reason)
{
    SceneAnimatorClipKey key;
    const char* what = keyword == "rotation" ? "three Euler angles" : keyword == "position" ? "a position" : "a scale";
    if (!(words >> key.object) || !ReadFinite(words, key.time) || !ReadFinite(words, key.value[0]) || !ReadFinite(words, key.value[1]) ||
        !ReadFinite(words, key.value[2]) || !AtEnd(words) || key.time < 0.0F)
        return reason = keyword + " needs a game object, a time of at least 0 and " + what, false;
    for (const SceneAnimatorClipKey& earlier : keys)
        if (earlier.object == key.object && earlier.time >= key.time)
            return reason = "the " + keyword + " keys of \"" + key.object + "\" must follow each other in time", false;
    keys.push_back(key);
    return true;
}

// The transition options after its ends; the exit time is a condition of its own when given, and the
// only one of a transition without other conditions.
bool ReadTransitionOptions(std::istringstream& words, SceneAnimatorTransition& transition, std::string& reason)
{
    const char* const usage =
        "transition takes exittime <t>, duration <d> and offset <o> (each at least 0), atomic <0|1>, name <name>, if <bool>, ifnot <bool>, "
        "greater <parameter> <v>, less <parameter> <v>, equals <parameter> <n> and notequal <parameter> <n>";
    std::string word;
    bool exitTime = false;
    while (words >> word)
    {
        SceneAnimatorCondition condition;
        if (word == "if" || word == "ifnot")
        {
            condition.mode = word == "if" ? SceneAnimatorCondition::If : SceneAnimatorCondition::IfNot;
            if (!ReadName(words, condition.parameter))
                return reason = word + " needs the name of a bool parameter", false;
            transition.conditions.push_back(condition);
            continue;
        }
        if (word == "greater" || word == "less" || word == "equals" || word == "notequal")
        {
            condition.mode = word == "greater" ? SceneAnimatorCondition::Greater
                             : word == "less"  ? SceneAnimatorCondition::Less
                             : word == "equals" ? SceneAnimatorCondition::Equals
                                                : SceneAnimatorCondition::NotEqual;
            const bool whole = condition.mode == SceneAnimatorCondition::Equals || condition.mode == SceneAnimatorCondition::NotEqual;
            if (!ReadName(words, condition.parameter) || !ReadFinite(words, condition.threshold) ||
                (whole && condition.threshold != std::floor(condition.threshold)))
                return reason = word + " needs the name of a parameter and " + (whole ? "a whole number" : "a finite number"), false;
            transition.conditions.push_back(condition);
            continue;
        }
        if (word == "atomic")
        {
            if (!ReadFlag(words, transition.atomic))
                return reason = usage, false;
            continue;
        }
        if (word == "name")
        {
            if (!ReadName(words, transition.name))
                return reason = usage, false;
            continue;
        }
        float* value = word == "exittime" ? &transition.exitTime : word == "duration" ? &transition.duration : word == "offset" ? &transition.offset : nullptr;
        if (value == nullptr || !ReadFinite(words, *value) || *value < 0.0F)
            return reason = usage, false;
        exitTime = exitTime || word == "exittime";
    }
    transition.hasExitTime = exitTime || transition.conditions.empty();
    return true;
}

SceneAnimatorLayer& CurrentLayer(SceneAnimatorControllerDescription& out)
{
    if (out.layers.empty())
        out.layers.emplace_back();
    return out.layers.back();
}

// Made, then added to the file.
template<class T>
bool AddToFile(T* object, const std::string& what, SerializedFileBuilder& file, std::string& error)
{
    if (object == nullptr)
        return false;
    if (file.AddObject(*object) != 0)
        return true;
    error = "could not add " + what + " to " + file.GetPathName();
    return false;
}

Avatar* MakeGenericAvatar(const SceneAvatarDescription& description, const std::map<std::string, const SceneObjectDescription*>& objects,
                          std::vector<Object*>& made, std::string& error)
{
    using namespace gaitrix;
    memory::ChainedAllocator allocator(4096);
    const int32_t count = int32_t(description.skeleton.size());
    skeleton::Skeleton* nodes = skeleton::CreateSkeleton(count, 0, allocator);
    skeleton::SkeletonPose* pose = nodes != nullptr ? skeleton::CreateSkeletonPose(nodes, allocator) : nullptr;
    animation::AvatarConstant* constant = pose != nullptr ? animation::CreateAvatarConstant(nodes, pose, nullptr, allocator) : nullptr;
    if (constant == nullptr)
        return error = "no memory for the avatar \"" + description.name + "\"", nullptr;
    TOSVector names;
    std::map<std::string, int32_t> nodeOf;
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string& name = description.skeleton[size_t(i)];
        const auto found = objects.find(name);
        if (found == objects.end())
            return error = "the skeleton of the avatar \"" + description.name + "\" names \"" + name + "\", which is not a game object of the description",
                   nullptr;
        const SceneObjectDescription& object = *found->second;
        int32_t parent = -1;
        if (i > 0)
        {
            const auto p = nodeOf.find(object.parent);
            if (p == nodeOf.end())
                return error = "in the skeleton of the avatar \"" + description.name + "\", the parent of \"" + name + "\" is not listed before it", nullptr;
            parent = p->second;
        }
        nodeOf[name] = i;
        nodes->m_Node[i].m_ParentId = parent;
        nodes->m_ID[i] = ProccessString(names, name);
        const Quaternionf q = EulerToQuaternion(object.rotation * kAvatarDegreesToRadians);
        pose->m_X[i] = math::xform(math::float4(object.position.x, object.position.y, object.position.z, 0.0F), math::float4(q.x, q.y, q.z, q.w),
                                   math::float4(object.scale.x, object.scale.y, object.scale.z, 1.0F));
    }
    Avatar* avatar = CreateObjectFromCode<Avatar>(kDefaultAwakeFromLoad);
    made.push_back(avatar);
    avatar->SetName(description.name.c_str());
    avatar->SetAsset(constant, names);
    if (!avatar->IsValid())
        return error = "the avatar \"" + description.name + "\" could not be made", nullptr;
    return avatar;
}

// The avatar builder over the described character as it is placed (its reference pose), the character's
// own game object at the origin; every transform below it is a node of the avatar.
Avatar* MakeHumanoidAvatar(const SceneAvatarDescription& description, const std::map<std::string, const SceneObjectDescription*>& objects,
                           const std::vector<Object*>& sceneObjects, std::vector<Object*>& made, std::string& error)
{
    const std::string what = "the avatar \"" + description.name + "\"";
    const auto root = objects.find(description.humanoid);
    if (root == objects.end())
        return error = what + " is built over \"" + description.humanoid + "\", which is not a game object of the description", nullptr;
    if (!root->second->parent.empty())
        return error = what + " is built over \"" + description.humanoid + "\", which must be at the top of its hierarchy (it has a parent)", nullptr;
    Nerin::GameObject* go = FindDescribedGameObject(sceneObjects, description.humanoid);
    if (go == nullptr)
        return error = what + " is built over \"" + description.humanoid + "\", which was not made", nullptr;
    HumanDescription human;
    // Whether the game object is the humanoid's or below it in the description.
    auto below = [&](const std::string& name) {
        auto found = objects.find(name);
        for (size_t steps = 0; found != objects.end() && steps <= objects.size(); ++steps, found = objects.find(found->second->parent))
            if (found->first == description.humanoid)
                return true;
        return false;
    };
    for (const SceneAvatarBone& bone : description.bones)
    {
        if (bone.object == description.humanoid || !below(bone.object))
            return error = what + " maps \"" + bone.human + "\" to \"" + bone.object + "\", which is not a game object below \"" + description.humanoid + "\"",
                   nullptr;
        HumanBone mapped;
        mapped.m_BoneName = bone.object;
        mapped.m_HumanName = bone.human;
        mapped.m_Limit.m_Min = bone.minimum;
        mapped.m_Limit.m_Max = bone.maximum;
        mapped.m_Limit.m_Modified = bone.limited;
        human.m_Human.push_back(mapped);
    }
    // Two entries, the first for the root: the builder then takes the root's placement from the list.
    human.m_Skeleton.resize(2);
    human.m_Skeleton[0].m_Name = human.m_Skeleton[1].m_Name = description.humanoid;
    float* tuning[] = {&human.m_ArmTwist, &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                       &human.m_ArmStretch, &human.m_LegStretch, &human.m_FeetSpacing};
    for (int i = 0; i < 7; ++i)
        *tuning[i] = description.tuning[i];
    Avatar* avatar = CreateObjectFromCode<Avatar>(kDefaultAwakeFromLoad);
    made.push_back(avatar);
    avatar->SetName(description.name.c_str());
    AvatarBuilder::Options options;
    options.avatarType = kHumanoid;
    options.includeAllTransforms = true;
    options.readLocalTransforms = true;
    const std::string failure = AvatarBuilder::BuildAvatar(*avatar, *go, human, options);
    if (!failure.empty())
        return error = what + ": " + failure, nullptr;
    return avatar;
}
}  // namespace

bool ParseAvatarProperty(const std::string& keyword, std::istringstream& words, SceneAvatarDescription& out, std::string& reason)
{
    const bool generic = !out.skeleton.empty(), humanoid = !out.humanoid.empty();
    if (keyword == "skeleton")
    {
        if (humanoid)
            return reason = "an avatar is generic (skeleton) or humanoid, not both", false;
        std::string name;
        while (words >> name)
            out.skeleton.push_back(name);
        return !out.skeleton.empty() || (reason = "skeleton names at least one game object", false);
    }
    if (keyword == "humanoid")
    {
        if (generic || humanoid)
            return reason = generic ? "an avatar is generic (skeleton) or humanoid, not both" : "an avatar has one humanoid line", false;
        std::getline(words >> std::ws, out.humanoid);
        return !out.humanoid.empty() || (reason = "humanoid needs the game object at the top of the character", false);
    }
    if (keyword == "bone" || keyword == "limit")
    {
        std::string word;
        words >> word;
        const std::string human = HumanBoneNamed(word);
        if (human.empty())
            return reason = keyword + " needs the name of a human bone (\"Hips\", \"LeftUpperLeg\", \"LeftThumbProximal\", ...)" +
                            (word.empty() ? std::string() : ", not \"" + word + "\""),
                   false;
        if (keyword == "bone")
        {
            SceneAvatarBone bone;
            bone.human = human;
            std::getline(words >> std::ws, bone.object);
            if (bone.object.empty())
                return reason = "bone needs a human bone and the game object that plays it", false;
            for (const SceneAvatarBone& earlier : out.bones)
                if (earlier.human == human)
                    return reason = "the human bone \"" + human + "\" is mapped twice", false;
            out.bones.push_back(bone);
            return true;
        }
        for (SceneAvatarBone& bone : out.bones)
            if (bone.human == human)
            {
                Vector3f& lo = bone.minimum;
                Vector3f& hi = bone.maximum;
                if (!ReadFinite(words, lo.x) || !ReadFinite(words, lo.y) || !ReadFinite(words, lo.z) || !ReadFinite(words, hi.x) ||
                    !ReadFinite(words, hi.y) || !ReadFinite(words, hi.z) || !AtEnd(words))
                    return reason = "limit needs a human bone, three minimum and three maximum angles in degrees", false;
                bone.limited = true;
                return true;
            }
        return reason = "limit names \"" + human + "\", which no earlier bone line maps", false;
    }
    if (keyword == "tuning")
    {
        std::string name;
        float value = 0.0F;
        words >> name;
        for (int i = 0; i < 7; ++i)
            if (name == kTuningNames[i] && ReadFinite(words, value) && AtEnd(words))
                return out.tuning[i] = value, true;
        return reason = "tuning takes armtwist, forearmtwist, upperlegtwist, legtwist, armstretch, legstretch or feetspacing, and a number", false;
    }
    reason = "unknown avatar property \"" + keyword + "\"";
    return false;
}

bool ParseAnimatorControllerProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorControllerDescription& out,
                                     std::string& reason)
{
    if (keyword == "parameter")
    {
        std::string type;
        SceneAnimatorParameter parameter;
        words >> type;
        if ((type != "float" && type != "int" && type != "bool" && type != "vector") || !ReadName(words, parameter.name))
            return reason = "parameter needs a type (float, int, bool or vector) and a name", false;
        parameter.type = type == "float" ? SceneAnimatorParameter::Float
                         : type == "int" ? SceneAnimatorParameter::Int
                         : type == "bool" ? SceneAnimatorParameter::Bool
                                          : SceneAnimatorParameter::Vector;
        const int count = parameter.type == SceneAnimatorParameter::Vector ? 4 : 1;
        for (int i = 0; i < count && (words >> std::ws).peek() != EOF; ++i)
            if (!ReadFinite(words, parameter.value[i]))
                return reason = "parameter needs a type, a name and at most " + std::string(count == 4 ? "four finite defaults" : "one finite default"), false;
        if (!AtEnd(words) || (parameter.type == SceneAnimatorParameter::Int && parameter.value[0] != std::floor(parameter.value[0])))
            return reason = "parameter needs a type, a name and at most " + std::string(count == 4 ? "four finite defaults" : "one finite default") +
                            (parameter.type == SceneAnimatorParameter::Int ? " (a whole number)" : ""),
                   false;
        for (const SceneAnimatorParameter& earlier : out.parameters)
            if (earlier.name == parameter.name)
                return reason = "the parameter \"" + parameter.name + "\" is described twice", false;
        out.parameters.push_back(parameter);
        return true;
    }
    if (keyword == "statenames")
    {
        std::string word;
        if (!(words >> word) || (word != "short" && word != "path") || !AtEnd(words))
            return reason = "statenames is short or path", false;
        out.statePathNames = word == "path";
        return true;
    }
    if (keyword == "layer")
    {
        SceneAnimatorLayer layer;
        if (!ReadName(words, layer.name))
            return reason = "layer needs a name", false;
        for (const SceneAnimatorLayer& earlier : out.layers)
            if (earlier.name == layer.name)
                return reason = "the layer \"" + layer.name + "\" is described twice", false;
        layer.weight = out.layers.empty() ? 1.0F : 0.0F;
        std::string word;
        while (words >> word)
            if (!(word == "additive" && (layer.additive = true)) && !(word == "weight" && ReadFinite(words, layer.weight)) &&
                !(word == "ikpass" && ReadFlag(words, layer.ikPass)))
                return reason = "layer takes weight <w>, additive and ikpass <0|1>", false;
        out.layers.push_back(layer);
        return true;
    }
    if (keyword == "bodymask")
    {
        SceneAnimatorLayer& layer = CurrentLayer(out);
        layer.bodyMask[0] = layer.bodyMask[1] = 0;
        std::string word;
        bool any = false;
        while (words >> word)
        {
            const BodyPart* part = nullptr;
            for (const BodyPart& candidate : kBodyParts)
                part = word == candidate.name ? &candidate : part;
            if (part == nullptr)
                return reason = "bodymask takes root, body, head, leftleg, rightleg, leftarm, rightarm, leftfingers and rightfingers, not \"" + word + "\"",
                       false;
            auto set = [&](int bit) { layer.bodyMask[bit / 32] |= 1u << (bit % 32); };
            if (part->extraBit >= 0)
                set(part->extraBit);
            for (int m = 0; m < part->muscleCount; ++m)
                set(1 + part->firstMuscle + m);
            any = true;
        }
        return any || (reason = "bodymask names at least one body part", false);
    }
    if (keyword == "mask")
    {
        std::pair<std::string, float> element;
        if (!ReadFinite(words, element.second) || element.second < 0.0F || !std::getline(words >> std::ws, element.first) || element.first.empty())
            return reason = "mask needs a weight of at least 0 and a game object", false;
        CurrentLayer(out).mask.push_back(element);
        return true;
    }
    if (keyword == "state")
    {
        SceneAnimatorState state;
        if (!ReadName(words, state.name))
            return reason = "state needs a name", false;
        std::string word;
        while (words >> word)
        {
            bool fine = false;
            if (word == "loop" || word == "mirror")
            {
                (word == "loop" ? state.loop : state.mirror) = true;
                fine = true;
            }
            else if (word == "speed" || word == "cycleoffset")
                fine = ReadFinite(words, word == "speed" ? state.speed : state.cycleOffset);
            else if (word == "ikonfeet")
                fine = ReadFlag(words, state.ikOnFeet);
            else if (word == "tag")
                fine = ReadName(words, state.tag);
            else if ((word == "clip" || word == "tree") && state.clip.empty() && state.tree.empty())
                fine = ReadName(words, word == "clip" ? state.clip : state.tree);
            if (!fine)
                return reason = "state takes speed <s>, cycleoffset <c>, mirror, ikonfeet <0|1>, loop, tag <tag>, and clip <clip> or tree <blendtree>", false;
        }
        SceneAnimatorLayer& layer = CurrentLayer(out);
        for (const SceneAnimatorState& earlier : layer.states)
            if (earlier.name == state.name)
                return reason = "the state \"" + state.name + "\" is described twice in the layer \"" + layer.name + "\"", false;
        layer.states.push_back(state);
        return true;
    }
    if (keyword == "transition" || keyword == "anystate")
    {
        SceneAnimatorTransition transition;
        if ((keyword == "transition" && !ReadName(words, transition.from)) || !ReadName(words, transition.to))
            return reason = keyword == "transition" ? "transition needs the names of two states" : "anystate needs the name of a state", false;
        if (!ReadTransitionOptions(words, transition, reason))
            return false;
        CurrentLayer(out).transitions.push_back(transition);
        return true;
    }
    reason = "unknown animator controller property \"" + keyword + "\"";
    return false;
}

bool ParseBlendTreeProperty(const std::string& keyword, std::istringstream& words, SceneBlendTreeDescription& out, std::string& reason)
{
    if (keyword == "node")
    {
        SceneBlendTreeNode node;
        std::string type;
        const char* const types[] = {"1d", "simpledirectional", "freeformdirectional", "freeformcartesian"};
        words >> node.name >> type;
        node.type = -1;
        for (int t = 0; t < 4; ++t)
            node.type = type == types[t] ? t : node.type;
        const bool read = node.type >= 0 && ReadName(words, node.parameter) && (node.type == 0 || ReadName(words, node.parameterY)) && AtEnd(words);
        if (!read)
            return reason = "node needs a name, a blend type (1d, simpledirectional, freeformdirectional or freeformcartesian) and its float "
                            "parameter (two for the 2D types)",
                   false;
        for (const SceneBlendTreeNode& earlier : out.nodes)
            if (earlier.name == node.name)
                return reason = "the node \"" + node.name + "\" is described twice", false;
        out.nodes.push_back(node);
        return true;
    }
    if (keyword == "motion" || keyword == "child")
    {
        std::string parent;
        SceneBlendTreeChild child;
        words >> parent;
        SceneBlendTreeNode* node = nullptr;
        for (SceneBlendTreeNode& candidate : out.nodes)
            node = candidate.name == parent ? &candidate : node;
        if (node == nullptr)
            return reason = keyword + " needs the name of a node described before it" + (parent.empty() ? std::string() : ", not \"" + parent + "\""), false;
        const bool twoD = node->type != animation::kSimple1D;
        std::string& target = keyword == "motion" ? child.clip : child.node;
        if (!ReadName(words, target) ||
            !(twoD ? ReadFinite(words, child.position.x) && ReadFinite(words, child.position.y) : ReadFinite(words, child.threshold)))
            return reason = keyword + " needs a node, " + (keyword == "motion" ? "an animator clip" : "a node") + " and " +
                            (twoD ? "its position (two numbers)" : "its threshold"),
                   false;
        std::string word;
        while (words >> word)
        {
            const bool fine = keyword == "motion" && ((word == "reverse" && (child.reverse = true)) || (word == "mirror" && (child.mirror = true)) ||
                                                      (word == "cycleoffset" && ReadFinite(words, child.cycleOffset)));
            if (!fine)
                return reason = keyword == "motion" ? "motion takes reverse, mirror and cycleoffset <c>" : "child takes no options", false;
        }
        node->children.push_back(child);
        return true;
    }
    reason = "unknown blend tree property \"" + keyword + "\"";
    return false;
}

bool ParseAnimatorClipProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorClipDescription& out, std::string& reason)
{
    if (keyword == "length")
    {
        // The clip's frames at 30 Hz are counted in 24 bits; a longer clip would be made with one frame.
        if (!ReadFinite(words, out.length) || out.length <= 0.0F || out.length > 559240.0F || !AtEnd(words))
            return reason = "length needs one positive number of seconds, at most 559240", false;
        return true;
    }
    if (keyword == "rotation" || keyword == "position" || keyword == "scale")
        return ReadClipKey(words, keyword, keyword == "rotation" ? out.rotationKeys : keyword == "position" ? out.positionKeys : out.scaleKeys, reason);
    if (keyword == "loop")
    {
        out.loop = true;
        std::string word;
        while (words >> word)
            if (!(word == "orientation" && (out.loopOrientation = true)) && !(word == "positiony" && (out.loopPositionY = true)) &&
                !(word == "positionxz" && (out.loopPositionXZ = true)))
                return reason = "loop takes orientation, positiony and positionxz", false;
        return true;
    }
    if (keyword == "mirror")
        return AtEnd(words) ? (out.mirror = true) : (reason = "mirror takes nothing", false);
    if (keyword == "cycleoffset")
        return (ReadFinite(words, out.cycleOffset) && AtEnd(words)) || (reason = "cycleoffset needs one finite number", false);
    if (keyword == "humanoid")
        return (ReadName(words, out.humanoid) && AtEnd(words)) || (reason = "humanoid needs the name of a humanoid avatar", false);
    reason = "unknown animator clip property \"" + keyword + "\"";
    return false;
}

bool ParseAnimatorComponent(std::istringstream& words, SceneAnimatorDescription& out, std::string& reason)
{
    if (!(words >> out.avatar >> out.controller))
    {
        reason = "animator needs the names of an avatar and of an animator controller";
        return false;
    }
    std::string word, value;
    while (words >> word)
    {
        bool fine = static_cast<bool>(words >> value);
        if (word == "culling")
            fine = fine && (value == "0" || value == "1"), out.cullingMode = value == "1" ? 1 : 0;
        else if (word == "rootmotion")
            fine = fine && (value == "true" || value == "false"), out.applyRootMotion = value == "true";
        else if (word == "update")
            fine = fine && (value == "normal" || value == "physics"), out.animatePhysics = value == "physics";
        else
            fine = false;
        if (!fine)
        {
            reason = "animator takes culling <0|1>, rootmotion <true|false> and update <normal|physics>";
            return false;
        }
    }
    return true;
}

bool AddAnimatorAssetsToFile(const SceneAnimatorAssetsDescription& assets, const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file,
                             std::vector<Object*>& made, std::string& error, const std::vector<Object*>& sceneObjects)
{
    std::map<std::string, const SceneObjectDescription*> objects;
    for (const SceneObjectDescription& object : scene)
        objects[object.name] = &object;
    std::map<std::string, Avatar*> avatars;
    for (const SceneAvatarDescription& description : assets.avatars)
    {
        if (description.skeleton.empty() && description.humanoid.empty())
            return error = "the avatar \"" + description.name + "\" has no skeleton", false;
        Avatar* avatar = description.humanoid.empty() ? MakeGenericAvatar(description, objects, made, error)
                                                      : MakeHumanoidAvatar(description, objects, sceneObjects, made, error);
        if (!AddToFile(avatar, "the avatar \"" + description.name + "\"", file, error))
            return false;
        avatars[description.name] = avatar;
    }
    std::map<std::string, AnimationClip*> clips;
    for (const SceneAnimatorClipDescription& clip : assets.animatorClips)
    {
        AnimationClip* object = MakeAnimatorClip(clip, made, error, avatars);
        if (!AddToFile(object, "the animator clip \"" + clip.name + "\"", file, error))
            return false;
        clips[clip.name] = object;
    }
    std::map<std::string, AnimatorController*> controllers;
    for (const SceneAnimatorControllerDescription& controller : assets.animatorControllers)
    {
        AnimatorController* object = MakeAnimatorController(controller, clips, made, error, assets.blendTrees);
        if (!AddToFile(object, "the animator controller \"" + controller.name + "\"", file, error))
            return false;
        controllers[controller.name] = object;
    }
    for (const SceneObjectDescription& object : scene)
    {
        const SceneAnimatorDescription& description = object.Part<SceneAnimatorDescription>();
        if (description.avatar.empty())
            continue;
        const auto avatar = avatars.find(description.avatar);
        const auto controller = controllers.find(description.controller);
        Nerin::GameObject* go = FindDescribedGameObject(sceneObjects, object.name);
        if (avatar == avatars.end() || controller == controllers.end() || go == nullptr)
            return error = "the animator of \"" + object.name + "\" names an avatar or controller the description does not have", false;
        std::string reason;
        Animator* animator = static_cast<Animator*>(AddComponentUnchecked(*go, ClassID(Animator), nullptr, &reason));
        if (animator == nullptr)
            return error = "could not give \"" + object.name + "\" an Animator: " + reason, false;
        animator->SetCullingMode(Animator::CullingMode(description.cullingMode));
        animator->SetApplyRootMotion(description.applyRootMotion);
        animator->SetAnimatePhysics(description.animatePhysics);
        animator->SetAvatar(avatar->second);
        animator->SetAnimatorController(controller->second);
        if (file.AddObject(*animator) == 0)
            return error = "could not add the animator of \"" + object.name + "\" to " + file.GetPathName(), false;
    }
    return true;
}

namespace
{
SceneAnimatorAssetsDescription& Assets(SceneParseContext& context) { return context.assets.Part<SceneAnimatorAssetsDescription>(); }

bool ParseAnimatorAssetBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName(line.keyword, line.rest, reason))
        return false;
    SceneAnimatorAssetsDescription& assets = Assets(context);
    if (line.keyword == "avatar")
        assets.avatars.emplace_back().name = line.rest;
    else if (line.keyword == "animatorcontroller")
        assets.animatorControllers.emplace_back().name = line.rest;
    else if (line.keyword == "blendtree")
        assets.blendTrees.emplace_back().name = line.rest;
    else
        assets.animatorClips.emplace_back().name = line.rest;
    context.OpenBlock(line.keyword);
    return true;
}

void RequireGameObject(SceneParseContext& context, const std::string& name)
{
    context.RequireName(kSceneGameObjectBlock, name, "\"" + name + "\" is not a game object of the description");
}

bool ParseAvatarLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAvatarDescription& avatar = Assets(context).avatars.back();
    const size_t bones = avatar.bones.size();
    if (!ParseAvatarProperty(line.keyword, line.words, avatar, reason))
        return false;
    if (line.keyword == "humanoid")
        RequireGameObject(context, avatar.humanoid);
    if (avatar.bones.size() > bones)
        RequireGameObject(context, avatar.bones.back().object);
    return true;
}

bool ParseAnimatorControllerLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimatorControllerDescription& controller = Assets(context).animatorControllers.back();
    if (!ParseAnimatorControllerProperty(line.keyword, line.words, controller, reason))
        return false;
    if (line.keyword == "state")
    {
        const SceneAnimatorState& state = controller.layers.back().states.back();
        if (!state.clip.empty())
            context.RequireName("animatorclip", state.clip, "the state \"" + state.name + "\" plays \"" + state.clip + "\", which is not an animator clip of the description");
        if (!state.tree.empty())
            context.RequireName("blendtree", state.tree, "the state \"" + state.name + "\" plays \"" + state.tree + "\", which is not a blend tree of the description");
    }
    return true;
}

bool ParseBlendTreeLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneBlendTreeDescription& tree = Assets(context).blendTrees.back();
    std::vector<size_t> children;
    for (const SceneBlendTreeNode& node : tree.nodes)
        children.push_back(node.children.size());
    if (!ParseBlendTreeProperty(line.keyword, line.words, tree, reason))
        return false;
    for (size_t n = 0; n < children.size(); ++n)
        if (tree.nodes[n].children.size() > children[n] && !tree.nodes[n].children.back().clip.empty())
        {
            const std::string& clip = tree.nodes[n].children.back().clip;
            context.RequireName("animatorclip", clip,
                                "the blend tree \"" + tree.name + "\" plays \"" + clip + "\", which is not an animator clip of the description");
        }
    return true;
}

bool ParseAnimatorClipLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimatorClipDescription& clip = Assets(context).animatorClips.back();
    if (!ParseAnimatorClipProperty(line.keyword, line.words, clip, reason))
        return false;
    if (line.keyword == "humanoid")
        context.RequireName("avatar", clip.humanoid, "the animator clip \"" + clip.name + "\" names \"" + clip.humanoid + "\", which is not an avatar of the description");
    return true;
}

bool ParseAnimatorLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneAnimatorDescription& animator = context.CurrentObject().Part<SceneAnimatorDescription>();
    if (!animator.avatar.empty() || !ParseAnimatorComponent(line.words, animator, reason))
        return reason = reason.empty() ? "a game object has one animator" : reason, false;
    context.RequireName("avatar", animator.avatar, "the animator names \"" + animator.avatar + "\", which is not an avatar of the description");
    context.RequireName("animatorcontroller", animator.controller,
                        "the animator names \"" + animator.controller + "\", which is not an animator controller of the description");
    return true;
}

// Once the game objects exist: the avatars are made over them.
bool WriteAnimatorAssets(SceneWriteContext& context, std::string& error)
{
    return AddAnimatorAssetsToFile(context.assets.Part<SceneAnimatorAssetsDescription>(), context.scene, context.file, context.target.assets, error,
                                   context.DescriptionSceneObjects());
}

const SceneAreaRegistration kAnimatorArea({"animator",
    {
        {kSceneTopLevel, "avatar", "<name>", "an avatar: generic (a skeleton line) or humanoid (a humanoid line and its bones)", ParseAnimatorAssetBlock},
        {"avatar", "skeleton", "<gameobject>...",
         "a generic avatar driving these game objects, the root first; every later one's parent (in the description) is listed "
         "before it. One node per game object, named by it, posed as the description places it",
         ParseAvatarLine},
        {"avatar", "humanoid", "<gameobject>",
         "a humanoid avatar built over this game object, which has no parent, and every game object below it, by the "
         "avatar builder of the player's scripts: its reference pose is the character's placement in the description "
         "(the game object itself taken at the origin), its human the bone lines' map",
         ParseAvatarLine},
        {"avatar", "bone", "<humanbone> <gameobject>",
         "the game object below the humanoid's that plays a human bone, named as the player's human bone list names it "
         "(\"Hips\", \"LeftUpperLeg\", \"Left Thumb Proximal\" written without spaces, ...); the required bones must all be mapped",
         ParseAvatarLine},
        {"avatar", "limit", "<humanbone> <minx> <miny> <minz> <maxx> <maxy> <maxz>",
         "the limits (degrees) of a mapped bone's muscles, instead of the default ones", ParseAvatarLine},
        {"avatar", "tuning", "<armtwist|forearmtwist|upperlegtwist|legtwist|armstretch|legstretch|feetspacing> <value>",
         "a humanoid tuning value (defaults 0.5 for the twists, 0.05 for the stretches, 0 for the feet spacing)", ParseAvatarLine},
        {kSceneTopLevel, "animatorcontroller", "<name>",
         "an animator controller: layers (\"Base Layer\" unless a layer line comes first), each playing a state machine of its own",
         ParseAnimatorAssetBlock},
        {"animatorcontroller", "statenames", "<short|path>",
         "how a state's name is stored, the name whose hash GetCurrentAnimatorStateInfo's nameHash holds and IsName "
         "compares: the state's name (\"Idle\", the default) or its path, the layer's name and the state's joined by "
         "\".\" (\"Base Layer.Idle\"), as scripts compare them with Animator.StringToHash(\"Base Layer.Idle\")",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "parameter", "<float|int|bool|vector> <name> [<default>...]",
         "a parameter of the controller with its default (a vector's up to four components; 0 by default)", ParseAnimatorControllerLine},
        {"animatorcontroller", "layer", "<name> [weight <w>] [additive] [ikpass <0|1>]",
         "starts a layer: the state, transition, anystate, mask and bodymask lines after it are its own. Its weight (1 for "
         "the first layer, which always plays fully, 0 for the others), additive blending instead of override, and whether "
         "it takes part in the IK pass (1)",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "mask", "<weight> <gameobject>",
         "a node of the layer's skeleton mask: the layer drives that game object (of the animator's hierarchy) with the "
         "weight; with mask lines, the nodes not named are not driven by the layer",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "bodymask", "<root|body|head|leftleg|rightleg|leftarm|rightarm|leftfingers|rightfingers>...",
         "the parts of a humanoid the layer drives (a leg or an arm with its IK goal); the whole body by default",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "state",
         "<name> [speed <s>] [cycleoffset <c>] [mirror] [ikonfeet <0|1>] [loop] [tag <tag>] [clip <clip> | tree <blendtree>]",
         "a state of the layer; the layer's first state is its default one. It plays an animator clip or a blend tree of the "
         "description (a negative speed plays it backwards). A dotted name (\"Locomotion.Walk\") puts it in a sub-state "
         "machine: a transition to \"Locomotion\" goes to its first state, one from it leaves from each of its states. "
         "\"loop\" is the flag the state's info reports (a clip loops by its own loop line). A name in double quotes may "
         "hold spaces",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "transition",
         "<from> <to> [exittime <t>] [duration <d>] [offset <o>] [atomic <0|1>] [name <name>] [if <bool>] [ifnot <bool>] "
         "[greater <parameter> <v>] [less <parameter> <v>] [equals <int> <n>] [notequal <int> <n>]",
         "a transition of state <from> that fires when all its conditions hold: the bool parameters set (if) or clear "
         "(ifnot), the float or int parameters above (greater) or below (less) the value, the int parameters equal to the "
         "number or not, and <from>'s normalized time past the exit time (default 1; without an exit time a transition with "
         "other conditions has no time condition). It cross-fades for the duration (in <from>'s lengths, default 0) into "
         "<to> started at the offset (its normalized time, default 0); an atomic transition (the default) cannot be "
         "interrupted. The transitions of a state are tried in the order described",
         ParseAnimatorControllerLine},
        {"animatorcontroller", "anystate", "<to> [the transition's options]",
         "a transition from any state of the layer, tried before the current state's own", ParseAnimatorControllerLine},
        {kSceneTopLevel, "blendtree", "<name>",
         "a blend tree for the states of animator controllers: nodes blending their children (clips or other nodes) by "
         "float parameters of the controller; the first node is the root",
         ParseAnimatorAssetBlock},
        {"blendtree", "node", "<name> <1d|simpledirectional|freeformdirectional|freeformcartesian> <parameter> [<parameterY>]",
         "a node blending its children by one float parameter (1d: by thresholds) or two (the 2D types: by positions)",
         ParseBlendTreeLine},
        {"blendtree", "motion", "<node> <clip> <threshold>|<x> <y> [reverse] [mirror] [cycleoffset <c>]",
         "a child of the node playing an animator clip at that threshold (the thresholds of a node's children go up) or "
         "position, backwards, mirrored or offset in its cycle when asked",
         ParseBlendTreeLine},
        {"blendtree", "child", "<node> <childnode> <threshold>|<x> <y>", "another node of the tree as a child of the node", ParseBlendTreeLine},
        {kSceneTopLevel, "animatorclip", "<name>",
         "a clip for animators: transform rotations, positions and scales of the game objects below the animator, "
         "linear between keys, sampled at 30 Hz",
         ParseAnimatorAssetBlock},
        {"animatorclip", "length", "<seconds>", "default 1", ParseAnimatorClipLine},
        {"animatorclip", "rotation", "<gameobject> <time> <x> <y> <z>",
         "a key of the rotation (Euler angles in degrees) of the game object of that name below the animator", ParseAnimatorClipLine},
        {"animatorclip", "position", "<gameobject> <time> <x> <y> <z>", "a key of the game object's local position", ParseAnimatorClipLine},
        {"animatorclip", "scale", "<gameobject> <time> <x> <y> <z>", "a key of the game object's local scale", ParseAnimatorClipLine},
        {"animatorclip", "loop", "[orientation] [positiony] [positionxz]",
         "the clip loops: its time wraps, and its pose is blended over each cycle so that its end meets its start (a clip "
         "that ends as it starts loops unchanged); a humanoid clip's root keeps its orientation, height or horizontal "
         "position in the pose instead of moving the character",
         ParseAnimatorClipLine},
        {"animatorclip", "mirror", "", "a humanoid clip plays mirrored", ParseAnimatorClipLine},
        {"animatorclip", "cycleoffset", "<c>", "added to a looping clip's normalized time", ParseAnimatorClipLine},
        {"animatorclip", "humanoid", "<avatar>",
         "a humanoid clip: at each sample the keys pose that humanoid avatar of the description (the keys name game objects "
         "of its hierarchy) and the clip keeps the body, IK goals and muscles of the pose, so that it plays on any humanoid",
         ParseAnimatorClipLine},
        {kSceneGameObjectBlock, "animator", "<avatar> <controller> [culling <0|1>] [rootmotion <true|false>] [update <normal|physics>]",
         "an Animator playing the controller through the avatar, both of the description, with its culling mode (0 always "
         "animate, 1 by renderers, the default), whether the clips' root motion moves the game object (true by default), "
         "and whether it animates in the frames (normal, the default) or in the physics steps (physics)",
         ParseAnimatorLine, "Animator"},
    },
    {
        {SceneWritePhase::Level, 200, WriteAnimatorAssets, nullptr},
    }});
}
