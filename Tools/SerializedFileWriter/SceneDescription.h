#pragma once
// A level written as text, for sample games and tests. One game object per "gameobject <name>" line
// (the name is the rest of the line), followed by its indented properties:
//   parent <name>        an earlier game object of the description
//   position <x> <y> <z> local position (default 0 0 0)
//   rotation <x> <y> <z> local rotation as Euler angles in degrees (default 0 0 0)
//   scale <x> <y> <z>    local scale (default 1 1 1)
//   camera [<setting> <value>]...
//                        a camera with its defaults, changed by the settings given: fov, near, far,
//                        depth, orthographic (the orthographic size), clear (the clear flags)
//   lodgroup <size> <height>...
//                        a LOD group of that local size, with one level per screen-relative height
//                        (finest first, at most 8)
//   script <assembly> <[namespace.]class>
//                        a script behaviour running that class of the assembly (a file name of the
//                        data folder's "Managed" folder); a game object may have several
// Blank lines and lines starting with '#' are ignored. Every game object gets a Transform.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Object;
class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneScriptDescription
{
    std::string assembly;
    std::string nameSpace;  // empty for the global namespace
    std::string className;
};

struct SceneCameraDescription
{
    float fieldOfView = 60.0F;
    float nearPlane = 0.3F;
    float farPlane = 1000.0F;
    float depth = 0.0F;
    bool orthographic = false;
    float orthographicSize = 100.0F;
    int clearFlags = 1;
};

struct SceneLODGroupDescription
{
    float size = 1.0F;
    std::vector<float> levelHeights;
};

struct SceneObjectDescription
{
    std::string name;
    std::string parent;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f rotation = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F);
    bool hasCamera = false;
    SceneCameraDescription camera;
    bool hasLODGroup = false;
    SceneLODGroupDescription lodGroup;
    std::vector<SceneScriptDescription> scripts;
};

// Gives a game object made from the description its script behaviour, adding what it makes to the file;
// false, with the reason, when it cannot. The script runtime's classes are not part of this library, so
// the caller that has them supplies it.
typedef std::function<bool(Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& file,
                           std::string& error)>
    SceneScriptAdder;

// False, with the line number and the reason in `error`, when the text is not a valid description.
bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error);

// Makes the game objects with their transforms, cameras and LOD groups, parents them and adds each
// game object and its components to `file` (the Camera and LODGroup classes must be registered). The game objects are appended to `made`; the caller destroys them (with their components)
// after writing. Scripts are handed to `addScript` after the game object and its transform are in the
// file; a description with scripts and no adder is refused. False, with the reason, when an object
// cannot be made or added.
bool AddSceneToFile(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                    std::string& error, const SceneScriptAdder& addScript = SceneScriptAdder());
