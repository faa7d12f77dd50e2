#pragma once
// The avatars and animator controllers of a scene description (SceneDescription.h), each an asset line
// with indented properties:
//   avatar <name>
//     skeleton <gameobject>...   the game objects the avatar drives, the root first; every later one's
//                                parent (in the description) is listed before it. A generic avatar:
//                                one node per game object, named by it, posed as the description places it
//   animatorcontroller <name>   one layer ("Base Layer") playing one state machine
//     parameter <float|int|bool> <name> [<default>]
//     state <name> [speed <s>] [loop]     the first state is the default one
//     transition <from> <to> [exittime <t>] [duration <d>]
//                                a transition of state <from> that fires when <from>'s normalized time
//                                passes the exit time (default 1), cross-fading for the duration (default 0)

#include <sstream>
#include <string>
#include <vector>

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
};

struct SceneAnimatorTransition
{
    std::string from;
    std::string to;
    float exitTime = 1.0F;
    float duration = 0.0F;
};

struct SceneAnimatorControllerDescription
{
    std::string name;
    std::vector<SceneAnimatorParameter> parameters;
    std::vector<SceneAnimatorState> states;
    std::vector<SceneAnimatorTransition> transitions;
};

// One property line of an "avatar" or "animatorcontroller" block; false, with the reason, when it is
// unknown or malformed.
bool ParseAvatarProperty(const std::string& keyword, std::istringstream& words, SceneAvatarDescription& out, std::string& reason);
bool ParseAnimatorControllerProperty(const std::string& keyword, std::istringstream& words, SceneAnimatorControllerDescription& out,
                                     std::string& reason);

// Makes the avatars (over the described game objects of `scene`) and the controllers, adds them to
// `file` and appends them to `made`; false, with the reason, when a name does not resolve or an object
// cannot be made or added.
bool AddAnimatorAssetsToFile(const std::vector<SceneAvatarDescription>& avatars, const std::vector<SceneAnimatorControllerDescription>& controllers,
                             const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                             std::string& error);
