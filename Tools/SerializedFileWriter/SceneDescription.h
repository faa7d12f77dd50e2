#pragma once
// A level written as text, for sample games and tests. One game object per "gameobject <name>" line
// (the name is the rest of the line), followed by its indented properties:
//   parent <name>        an earlier game object of the description
//   position <x> <y> <z> local position (default 0 0 0)
//   scale <x> <y> <z>    local scale (default 1 1 1)
// Blank lines and lines starting with '#' are ignored. Every game object gets a Transform.

#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Object;
class SerializedFileBuilder;

struct SceneObjectDescription
{
    std::string name;
    std::string parent;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F);
};

// False, with the line number and the reason in `error`, when the text is not a valid description.
bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error);

// Makes the game objects with their transforms, parents them and adds each game object and transform
// to `file`. The game objects are appended to `made`; the caller destroys them (with their components)
// after writing. False, with the reason, when an object cannot be made or added.
bool AddSceneToFile(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                    std::string& error);
