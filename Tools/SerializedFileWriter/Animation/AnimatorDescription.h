#pragma once
// The avatars, animator controllers, blend trees and animator clips of a scene description ("avatar",
// "animatorcontroller", "blendtree" and "animatorclip" blocks) and the Animators of its game objects
// ("animator"); the lines and settings are in the area's keyword table (AnimatorDescription.cpp,
// `SerializedFileWriter --help-scene`).
//
// A controller is a list of layers, each playing a state machine of its own (motion set 0); a layer's
// states may be grouped into sub-state machines by dotted names ("Locomotion.Walk"), which the stored
// machine does not keep: a transition to a sub-state machine goes to its first state, and one from it
// leaves from each of its states. A state plays one animator clip, or a blend tree of the description
// built for that state. The controller's clip list holds the clips of every layer's leaves in the order
// the animator binds them: layer by layer, state by state, leaf by leaf in node order.
//
// Animator clips are dense clips sampled at 30 Hz from keys of transform rotations, positions and
// scales, linear between the keys. A humanoid clip (one naming a humanoid avatar of the description)
// poses that avatar's skeleton with the keys at every sample and stores the body, the goals and the
// muscles the avatar's human reads from the pose, as the muscle clip curves of a humanoid clip.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class AnimationClip;
class AnimatorController;
class Avatar;
class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;

// A human bone played by a game object, with the limits that replace the default ones when given.
struct SceneAvatarBone
{
    // A name of the public human bone list ("Hips", "Left Thumb Proximal").
    std::string human;
    std::string object;
    bool limited = false;
    Vector3f minimum = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f maximum = Vector3f(0.0F, 0.0F, 0.0F);
};

struct SceneAvatarDescription
{
    std::string name;
    // A generic avatar: the game objects it drives, the root first.
    std::vector<std::string> skeleton;
    // A humanoid avatar: the game object at the top of the character, whose hierarchy the avatar
    // builder collects, and the human bone map.
    std::string humanoid;
    std::vector<SceneAvatarBone> bones;
    // Arm, forearm, upper-leg and leg twist, arm and leg stretch, feet spacing.
    float tuning[7] = {0.5F, 0.5F, 0.5F, 0.5F, 0.05F, 0.05F, 0.0F};
};

struct SceneAnimatorParameter
{
    enum Type { Float, Int, Bool, Vector };
    Type type = Float;
    std::string name;
    // The default; a vector's four components, the others the first.
    float value[4] = {0.0F, 0.0F, 0.0F, 0.0F};
};

struct SceneAnimatorCondition
{
    // The stored condition modes of the parameter tests.
    enum Mode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
    Mode mode = If;
    std::string parameter;
    float threshold = 0.0F;
};

struct SceneAnimatorState
{
    // Dotted for a state of a sub-state machine.
    std::string name;
    float speed = 1.0F;
    float cycleOffset = 0.0F;
    bool mirror = false;
    bool ikOnFeet = true;
    bool loop = false;
    std::string tag;
    // At most one of the two: an animator clip or a blend tree of the description.
    std::string clip;
    std::string tree;
};

struct SceneAnimatorTransition
{
    // Empty for a transition from any state.
    std::string from;
    std::string to;
    bool hasExitTime = false;
    float exitTime = 1.0F;
    float duration = 0.0F;
    float offset = 0.0F;
    bool atomic = true;
    // The name given to the transition (its user ID); none when empty.
    std::string name;
    std::vector<SceneAnimatorCondition> conditions;
};

struct SceneAnimatorLayer
{
    std::string name = "Base Layer";
    float weight = 1.0F;
    bool additive = false;
    bool ikPass = true;
    // The human body parts the layer drives: bit n of the 59-bit human pose mask in word n / 32.
    uint32_t bodyMask[2] = {0xFFFFFFFFu, 0x07FFFFFFu};
    // The skeleton mask: game objects and their weights; none drives every node fully.
    std::vector<std::pair<std::string, float>> mask;
    std::vector<SceneAnimatorState> states;
    std::vector<SceneAnimatorTransition> transitions;
};

struct SceneAnimatorControllerDescription
{
    std::string name;
    std::vector<SceneAnimatorParameter> parameters;
    std::vector<SceneAnimatorLayer> layers;
    // A state's stored name (the hash scripts compare) is its path, "<layer>.<state>", rather than its name.
    bool statePathNames = false;
};

// A child of a blend tree node: a clip (a leaf) or another node of the tree.
struct SceneBlendTreeChild
{
    std::string clip;
    std::string node;
    // The 1D threshold, or the 2D position.
    float threshold = 0.0F;
    Vector2f position = Vector2f(0.0F, 0.0F);
    bool reverse = false;
    bool mirror = false;
    float cycleOffset = 0.0F;
};

struct SceneBlendTreeNode
{
    std::string name;
    // The stored blend types: 0 1D, 1 2D simple directional, 2 2D freeform directional, 3 2D freeform
    // cartesian.
    int type = 0;
    std::string parameter;
    std::string parameterY;
    std::vector<SceneBlendTreeChild> children;
};

struct SceneBlendTreeDescription
{
    std::string name;
    // The first node is the root.
    std::vector<SceneBlendTreeNode> nodes;
};

struct SceneAnimatorClipKey
{
    std::string object;
    float time = 0.0F;
    // Euler angles in degrees for a rotation, else the position or the scale.
    float value[3] = {0.0F, 0.0F, 0.0F};
    // A rotation given as a quaternion (x, y, z, w) in place of the Euler angles, as imported models give them.
    bool hasQuaternion = false;
    float quaternion[4] = {0.0F, 0.0F, 0.0F, 1.0F};
};

struct SceneAnimatorClipDescription
{
    std::string name;
    float length = 1.0F;
    std::vector<SceneAnimatorClipKey> rotationKeys;
    std::vector<SceneAnimatorClipKey> positionKeys;
    std::vector<SceneAnimatorClipKey> scaleKeys;
    // The muscle clip's loop flags: the clip loops, and what of the root's motion stays in the pose.
    bool loop = false;
    bool loopOrientation = false;
    bool loopPositionY = false;
    bool loopPositionXZ = false;
    bool mirror = false;
    float cycleOffset = 0.0F;
    // The humanoid avatar of the description whose muscles the clip stores; generic when empty.
    std::string humanoid;
    // Samples a second of the dense clip; 0 for the default, 30 (an imported take samples at its keys' rate).
    float sampleRate = 0.0F;
};

// The Animator of a described game object (none while the avatar's name is empty).
struct SceneAnimatorDescription
{
    std::string avatar;
    std::string controller;
    int cullingMode = 1;
    // The animator moves its game object by the clips' root motion; it animates in the physics steps.
    bool applyRootMotion = true;
    bool animatePhysics = false;
};

// The description's animator assets, each kind in the order described.
struct SceneAnimatorAssetsDescription
{
    std::vector<SceneAvatarDescription> avatars;
    std::vector<SceneAnimatorControllerDescription> animatorControllers;
    std::vector<SceneBlendTreeDescription> blendTrees;
    std::vector<SceneAnimatorClipDescription> animatorClips;
};

// One property line of an "avatar", "animatorcontroller", "blendtree" or "animatorclip" block; false,
// with the reason, when it is unknown or malformed.
bool ParseAvatarProperty(const std::string& keyword, std::istringstream& words, SceneAvatarDescription& out, std::string& reason);
bool ParseAnimatorControllerProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorControllerDescription& out,
                                     std::string& reason);
bool ParseBlendTreeProperty(const std::string& keyword, std::istringstream& words, SceneBlendTreeDescription& out, std::string& reason);
bool ParseAnimatorClipProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorClipDescription& out, std::string& reason);
// The rest of a game object's "animator" line.
bool ParseAnimatorComponent(std::istringstream& words, SceneAnimatorDescription& out, std::string& reason);

// An animator clip made from code and appended to `made`; a humanoid clip is posed through `avatars`
// (by name). Null, with the reason, when a name does not resolve or the object cannot be made.
AnimationClip* MakeAnimatorClip(const SceneAnimatorClipDescription& description, std::vector<Object*>& made, std::string& error,
                                const std::map<std::string, Avatar*>& avatars = {});
// A controller playing clips among `clips` and blend trees among `trees` (by name), made from code and
// appended to `made`; null, with the reason, when a name does not resolve or the object cannot be made.
AnimatorController* MakeAnimatorController(const SceneAnimatorControllerDescription& description, const std::map<std::string, AnimationClip*>& clips,
                                           std::vector<Object*>& made, std::string& error,
                                           const std::vector<SceneBlendTreeDescription>& trees = {});

// Makes the avatars (over the described game objects of `scene`, found among `sceneObjects` for the
// humanoid ones), the animator clips and the controllers, adds them to `file` and appends them to
// `made`; then gives the game objects among `sceneObjects` whose description has an animator their
// Animator, added to `file` too. False, with the reason, when a name does not resolve or an object
// cannot be made or added.
bool AddAnimatorAssetsToFile(const SceneAnimatorAssetsDescription& assets, const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file,
                             std::vector<Object*>& made, std::string& error, const std::vector<Object*>& sceneObjects = {});
