#pragma once
// Objects of any registered class in a scene description, with any stored field set by its path in the
// class's stored layout (StoredFields.h): a top-level "object <class> [<name>]" block makes an asset (or a
// level manager) with its defaults, an indented "object <class>" line gives the game object a component
// (the game object's own Transform for "object Transform"), and "set <path> <value>" lines set fields of
// the object above them (in a game-object block before any "object" line, of the game object itself).
// A path whose field names hold spaces is written in double quotes. The fields are set once the whole
// description is made, so references may name what comes later.

#include <string>
#include <vector>

struct SceneFieldSetting
{
    int line = 0;
    std::string path;
    std::string value;
};

struct SceneStoredObjectDescription
{
    int line = 0;
    std::string className;
    std::string name;  // empty: unnamed
    std::vector<SceneFieldSetting> settings;
};

// The description's top-level objects, in order.
struct SceneStoredObjectsDescription
{
    std::vector<SceneStoredObjectDescription> objects;
};

// A game object's own settings and its components of any class, in order.
struct SceneStoredComponentsDescription
{
    std::vector<SceneFieldSetting> gameObjectSettings;
    std::vector<SceneStoredObjectDescription> components;
};
