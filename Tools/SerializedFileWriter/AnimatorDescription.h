#pragma once
// The avatars, animator controllers and animator clips of a scene description ("avatar",
// "animatorcontroller" and "animatorclip" blocks) and the Animators of its game objects ("animator"); the
// lines and settings are in the area's keyword table (AnimatorDescription.cpp, `SerializedFileWriter --help-scene`).

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class AnimationClip;
class AnimatorController;
class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;

struct SceneAvatarDescription
{
    std::string name;
    std::vector<std::string> skeleton;
};

struct SceneAnimatorParameter
{
    enum Type { Float, Int, Bool };
    Type type = Float;
    std::string name;
    float value = 0.0F;
};

struct SceneAnimatorState
{
    std::string name;
    float speed = 1.0F;
    bool loop = false;
    std::string clip;
};

struct SceneAnimatorTransition
{
    std::string from;
    std::string to;
    bool hasExitTime = false;
    float exitTime = 1.0F;
    float duration = 0.0F;
    // The bool parameters that must be set (true) or clear (false).
    std::vector<std::pair<std::string, bool>> conditions;
};

struct SceneAnimatorClipKey
{
    std::string object;
    float time = 0.0F;
    float euler[3] = {0.0F, 0.0F, 0.0F};
};

struct SceneAnimatorClipDescription
{
    std::string name;
    float length = 1.0F;
    std::vector<SceneAnimatorClipKey> rotationKeys;
};

// The Animator of a described game object (none while the avatar's name is empty).
struct SceneAnimatorDescription
{
    std::string avatar;
    std::string controller;
    int cullingMode = 1;
};

struct SceneAnimatorControllerDescription
{
    std::string name;
    std::vector<SceneAnimatorParameter> parameters;
    std::vector<SceneAnimatorState> states;
    std::vector<SceneAnimatorTransition> transitions;
};

// The description's animator assets, each kind in the order described.
struct SceneAnimatorAssetsDescription
{
    std::vector<SceneAvatarDescription> avatars;
    std::vector<SceneAnimatorControllerDescription> animatorControllers;
    std::vector<SceneAnimatorClipDescription> animatorClips;
};

// One property line of an "avatar" or "animatorcontroller" block; false, with the reason, when it is
// unknown or malformed.
bool ParseAvatarProperty(const std::string& keyword, std::istringstream& words, SceneAvatarDescription& out, std::string& reason);
bool ParseAnimatorControllerProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorControllerDescription& out,
                                     std::string& reason);
bool ParseAnimatorClipProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorClipDescription& out, std::string& reason);
// The rest of a game object's "animator" line.
bool ParseAnimatorComponent(std::istringstream& words, SceneAnimatorDescription& out, std::string& reason);

// An animator clip, and a controller playing clips among `clips` (by name), made from code and appended
// to `made`; null, with the reason, when a name does not resolve or the object cannot be made.
AnimationClip* MakeAnimatorClip(const SceneAnimatorClipDescription& description, std::vector<Object*>& made, std::string& error);
AnimatorController* MakeAnimatorController(const SceneAnimatorControllerDescription& description, const std::map<std::string, AnimationClip*>& clips,
                                           std::vector<Object*>& made, std::string& error);

// Makes the avatars (over the described game objects of `scene`), the animator clips and the
// controllers, adds them to `file` and appends them to `made`; then gives the game objects among
// `sceneObjects` whose description has an animator their Animator, added to `file` too. False, with the
// reason, when a name does not resolve or an object cannot be made or added.
bool AddAnimatorAssetsToFile(const std::vector<SceneAvatarDescription>& avatars, const std::vector<SceneAnimatorControllerDescription>& controllers,
                             const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                             std::string& error, const std::vector<SceneAnimatorClipDescription>& clips = {},
                             const std::vector<Object*>& sceneObjects = {});
