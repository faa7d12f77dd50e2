#pragma once
// Objects of any registered class in a scene description, with any stored field set by its path in the
// class's stored layout (StoredFields.h): a top-level "object <class> [<name>]" block makes an asset (or a
// level manager) with its defaults, an indented "object <class>" line gives the game object a component
// (the game object's own Transform for "object Transform", the component another line of the game object
// makes for a class it makes), and "set <path> <value>" lines set fields of the object above them: in a
// game-object block the component of the line above (an "object" line's, or a keyword line's that makes
// one: a "light" line's Light), else the game object itself.
// A path whose field names hold spaces is written in double quotes. The fields are set once the whole
// description is made, so references may name what comes later.
//
// A global manager (a class of one of the 17 slots the player loads from "mainData": TimeManager,
// PhysicsManager, NetworkManager, ...) is the one at its slot's local ID in the data folder's mainData,
// whichever description names it: the manager mainData's class list made there, or one made there with
// its defaults before the description's other objects. That is the object its set lines change.

#include <cstddef>
#include <string>
#include <vector>

class Object;
class SceneWriteContext;
struct SceneLine;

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

// The set lines below a line that makes a component (a keyword's `component`, SceneKeywords.h): the
// `ordinal`th component of that class the game object's lines make.
struct SceneKeywordComponentSettings
{
    std::string className;
    std::string keyword;
    int line = 0;
    int ordinal = 0;
    std::vector<SceneFieldSetting> settings;
};

// A game object's own settings, its components of any class, in order, and the settings of the
// components its other lines make. A set line refines what the line above it made (the component of an
// object line or of a keyword line that makes one, what the set line before it refined), else the game
// object itself; an object line of a class one of the game object's keyword lines makes names that
// component rather than adding a second one.
struct SceneStoredComponentsDescription
{
    std::vector<SceneFieldSetting> gameObjectSettings;
    std::vector<SceneStoredObjectDescription> components;
    std::vector<SceneKeywordComponentSettings> keywordComponents;
    // Where the last set line went, for one right after it: the game object, components[lastIndex] or
    // keywordComponents[lastIndex].
    enum class Target { GameObject, Component, KeywordComponent };
    Target lastTarget = Target::GameObject;
    size_t lastIndex = 0;
};

// A "set <path> <value>" line's path and value (a quoted path may hold spaces); false, with the reason,
// when either is missing. For blocks of other areas that take set lines.
bool ParseSceneFieldSetting(SceneLine& line, SceneFieldSetting& setting, std::string& reason);
// Sets the fields of an object a keyword made once the whole description is made, as an object line's
// are, so that references may name what comes later; `settings` must outlive the writing.
void SetStoredFieldsOnceMade(SceneWriteContext& context, Object& object, const std::vector<SceneFieldSetting>& settings);
// The global manager of the class at its slot in the data folder's mainData (the target's folder, or the
// target's own file when it is mainData), made there when mainData holds none yet; null, with the reason,
// when the class has no slot, the folder has no mainData, or the slot's local ID holds another object.
Object* FindOrMakeGlobalManager(SceneWriteContext& context, int classID, std::string& error);
// Whether a file of the data folder holds a level ("mainData", "level<n>"), whose objects the player makes
// anew each time it loads it, so that no other file's references reach them.
bool IsLevelFileName(const std::string& fileName);
