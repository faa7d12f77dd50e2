#pragma once
// The tables the scene-description parser and writer read (SceneDescription.h). Each area of the writer
// (Physics/PhysicsDescription.cpp, Audio/AudioDescription.cpp, ...) owns one SceneArea, registered by a static
// SceneAreaRegistration in its own file: its keywords (where each line goes, its argument form, its
// help and its parser) and its write steps (when its objects are made and added to the file). Nothing
// central lists the areas or their keywords, so a new keyword or a new area touches only its own file
// (and a room of its own, its library's lines in this folder's CMakeLists.txt):
//
//     bool ParseHalo(SceneParseContext& context, SceneLine& line, std::string& reason)
//     {
//         return ParseDescriptionFloats(line.words, {&context.CurrentObject().Part<SceneHaloDescription>().size})
//                || (reason = "halo needs one finite number", false);
//     }
//     bool WriteHalo(SceneWriteContext& context, const SceneObjectDescription& object, Nerin::GameObject& go, std::string& error);
//     const SceneAreaRegistration kHaloArea({"halo",
//         {{kSceneGameObjectBlock, "halo", "<size>", "a halo of that size around the game object", ParseHalo}},
//         {{SceneWritePhase::GameObject, 1250, nullptr, WriteHalo}}});
//
// The areas' rooms are object libraries, linked through nerin_scene_writer (this folder's CMakeLists.txt)
// rather than through archives, so every registration runs.
// Registration happens before main; the tables are only read afterwards.

#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

class Transform;
namespace Nerin { class Component; }

// The block of lines that start one: lines that are not indented.
inline constexpr const char* kSceneTopLevel = "";
// The block of a "gameobject <name>" line.
inline constexpr const char* kSceneGameObjectBlock = "gameobject";

// One line as its keyword's parser sees it.
struct SceneLine
{
    int number = 0;
    std::string keyword;
    // What follows the keyword, without the spaces around it.
    std::string rest;
    // The words after the keyword, none read yet.
    std::istringstream words;
};

class SceneParseContext;
class SceneWriteContext;

// False, with the reason (the parser adds "line N: "), when the line is malformed.
typedef bool (*SceneKeywordParser)(SceneParseContext& context, SceneLine& line, std::string& reason);

struct SceneKeyword
{
    // kSceneTopLevel for a line that is not indented, else the block whose indented lines it may be: the
    // keyword of the top-level line that opened it (kSceneGameObjectBlock, "material", ...).
    const char* block;
    const char* keyword;
    // The arguments after the keyword, for the reference: "<name>", "[<setting> <value>]...".
    const char* arguments;
    // What the line makes or sets, for the reference.
    const char* help;
    SceneKeywordParser parse;
    // For a game object's line that makes one component of a class (a "light" line its Light): the class's
    // name. The set lines right below the line, and an "object" line of the class, refine that component
    // (Objects/ObjectDescription.h); null for lines that make none, or whose component holds no stored
    // layout of its own.
    const char* component = nullptr;
};

enum class SceneWritePhase
{
    // Before any game object: the description's assets.
    Assets,
    // Once per game object, right after it and its transform are added: its components.
    GameObject,
    // Once every game object is made: what refers to them, and the level's own objects.
    Level
};

// One step of writing a description. The steps of a phase run in ascending order, and each adds its
// objects to the file as it makes them, so the order is the order of the objects in the file (their
// local IDs): a new step takes an order of its own, and the orders of the steps already registered stay.
struct SceneWriteStep
{
    SceneWritePhase phase;
    int order;
    // The Assets and Level phases.
    bool (*write)(SceneWriteContext& context, std::string& error);
    // The GameObject phase.
    bool (*writeGameObject)(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error);
};

struct SceneArea
{
    // A name of its own, for messages and the order of the reference.
    const char* name;
    std::vector<SceneKeyword> keywords;
    std::vector<SceneWriteStep> steps;
    // Checks once the whole description is read (what must be there, what may be named before it is
    // described); false with the reason, which names its line itself when it has one. May be null.
    bool (*finish)(SceneParseContext& context, std::string& error) = nullptr;
};

// Registers an area (a copy of it) for the life of the program; one static instance per area, in the
// area's own file.
class SceneAreaRegistration
{
public:
    explicit SceneAreaRegistration(SceneArea area);
    SceneAreaRegistration(const SceneAreaRegistration&) = delete;
    SceneAreaRegistration& operator=(const SceneAreaRegistration&) = delete;

private:
    SceneArea m_Area;
};

// Every registered area, by name.
std::vector<const SceneArea*> GetSceneAreas();
// The keyword registered for `keyword` in `block`, or null.
const SceneKeyword* FindSceneKeyword(const std::string& block, const std::string& keyword);

// What a keyword's parser may read and change while a description is read.
class SceneParseContext
{
public:
    SceneParseContext(std::vector<SceneObjectDescription>& objects, SceneAssetsDescription& assets) : objects(objects), assets(assets) {}

    std::vector<SceneObjectDescription>& objects;
    SceneAssetsDescription& assets;

    // The game object whose block is being read; only valid in a game-object block.
    SceneObjectDescription& CurrentObject() { return objects.back(); }
    // The block the next indented lines belong to (a top-level keyword's parser opens its own, and every
    // other top-level line ends the one before).
    const std::string& Block() const { return m_Block; }
    void OpenBlock(const std::string& block) { m_Block = block; }
    int LineNumber() const { return m_LineNumber; }
    // The keyword of the block's line before the current one; null for its first line.
    const SceneKeyword* PreviousKeyword() const { return m_PreviousKeyword; }

    // The names of what a description holds, by kind (a block's keyword: "material", "gameobject"): a
    // name claimed twice is refused ("the material name "X" is used twice"), and so is an empty one.
    bool ClaimName(const std::string& kind, const std::string& name, std::string& reason);
    bool HasName(const std::string& kind, const std::string& name) const;
    // `name`, used by the current line, must be a `kind` of the description once it is all read; else
    // the description is refused with `message`, naming this line.
    void RequireName(const std::string& kind, const std::string& name, const std::string& message);

private:
    friend bool ParseSceneDescription(const std::string&, std::vector<SceneObjectDescription>&, std::string&, SceneAssetsDescription*);
    struct Requirement
    {
        int line;
        std::string kind;
        std::string name;
        std::string message;
    };
    std::string m_Block;
    int m_LineNumber = 0;
    const SceneKeyword* m_PreviousKeyword = nullptr;
    std::map<std::string, std::set<std::string>> m_Names;
    std::vector<Requirement> m_Requirements;
};

// What a write step may read and change while a description is written.
class SceneWriteContext
{
public:
    SceneWriteContext(const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets, SceneWriteTarget& target)
        : scene(scene), assets(assets), target(target), file(target.file), m_FirstAsset(target.assets.size()),
          m_FirstSceneObject(target.sceneObjects.size())
    {
    }

    const std::vector<SceneObjectDescription>& scene;
    const SceneAssetsDescription& assets;
    SceneWriteTarget& target;
    SerializedFileBuilder& file;
    // The steps' own bookkeeping while this description is written (what one step makes for a later one).
    SceneParts state;
    // Made assets by kind ("material", "texture", "physicmaterial") and name, filled by the steps that make them.
    std::map<std::string, SceneMaterialIDs> assetIDs;
    // The transforms of the game objects made so far, by name.
    std::map<std::string, Transform*> transforms;

    // The assets and the scene objects made for this description so far.
    std::vector<Object*> DescriptionAssets() const;
    std::vector<Object*> DescriptionSceneObjects() const;

private:
    size_t m_FirstAsset;
    size_t m_FirstSceneObject;
};

// Gives the game object a component of the class, with "could not give "<name>" a <class>: <why>" when it
// cannot.
Nerin::Component* AddSceneComponent(Nerin::GameObject& go, int classID, std::string& error);
// Adds the object to the file, with "could not add <what> to <file>" when it cannot.
bool AddToSceneFile(SerializedFileBuilder& file, Object& object, const std::string& what, std::string& error);
