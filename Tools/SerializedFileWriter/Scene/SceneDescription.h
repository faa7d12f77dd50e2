#pragma once
// A level written as text, for sample games and tests, and the model it is read into.
//
// One line per keyword. A line that is not indented starts a block ("gameobject <name>", an asset such as
// "material <name>", a level setting such as "rendersettings"); the indented lines after it are the
// block's properties (a game object's components and placement, an asset's settings). Blank lines and
// lines starting with '#' are ignored. Every game object gets a Transform. The keywords are not listed
// here: each area of the writer (the *Description.cpp files of its room, Tools/SerializedFileWriter/<area>)
// registers its own, with their argument forms and help, in the tables of SceneKeywords.h, and
// `SerializedFileWriter --help-scene` prints them all.
//
// The model: a game object's name, parent and placement are its own fields; everything an area's lines
// describe of it (a camera, colliders, a particle system) is a part of the area's own type, kept in the
// object's SceneParts and reached with Part<T>(). The assets and level settings are parts of the
// description's SceneAssetsDescription the same way.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "Runtime/Math/Vector3.h"

class DataFolderBuilder;
class Object;
class SerializedFileBuilder;
class Shader;
namespace Nerin { class GameObject; }

// Values of any types, one of each, made with their defaults on first use. Copies copy every value.
class SceneParts
{
public:
    SceneParts() = default;
    SceneParts(const SceneParts& other) { *this = other; }
    SceneParts(SceneParts&&) = default;
    SceneParts& operator=(const SceneParts& other)
    {
        if (this != &other)
        {
            m_Parts.clear();
            for (const auto& [type, part] : other.m_Parts)
                m_Parts[type] = part->Clone();
        }
        return *this;
    }
    SceneParts& operator=(SceneParts&&) = default;

    template<class T>
    T& Get()
    {
        std::unique_ptr<Holder>& slot = m_Parts[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_unique<Typed<T>>();
        return static_cast<Typed<T>&>(*slot).value;
    }
    // The value when one was made, else a default one (shared, never changed).
    template<class T>
    const T& Read() const
    {
        static const T kDefault{};
        const auto found = m_Parts.find(std::type_index(typeid(T)));
        return found == m_Parts.end() ? kDefault : static_cast<const Typed<T>&>(*found->second).value;
    }

private:
    struct Holder
    {
        virtual ~Holder() = default;
        virtual std::unique_ptr<Holder> Clone() const = 0;
    };
    template<class T>
    struct Typed : Holder
    {
        T value{};
        std::unique_ptr<Holder> Clone() const override { return std::make_unique<Typed<T>>(*this); }
    };
    std::map<std::type_index, std::unique_ptr<Holder>> m_Parts;
};

// A line of a game object's block that makes a component (its keyword's `component`, SceneKeywords.h).
struct SceneComponentLine
{
    std::string className;
    std::string keyword;
    int line = 0;
};

struct SceneObjectDescription
{
    std::string name;
    std::string parent;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f rotation = Vector3f(0.0F, 0.0F, 0.0F);  // Euler angles in degrees
    Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F);
    // Its lines that make components, in order.
    std::vector<SceneComponentLine> componentLines;
    SceneParts parts;

    template<class T> T& Part() { return parts.Get<T>(); }
    template<class T> const T& Part() const { return parts.Read<T>(); }
};

// The assets and level settings of a description, one part per area.
struct SceneAssetsDescription
{
    SceneParts parts;

    template<class T> T& Part() { return parts.Get<T>(); }
    template<class T> const T& Part() const { return parts.Read<T>(); }
};

// A value a scene description gives a script's serialized field (the "field" line).
struct SceneScriptField
{
    int line = 0;
    std::string name;
    std::string value; // the rest of the line
};

struct SceneScriptDescription
{
    std::string assembly;
    std::string nameSpace;  // empty for the global namespace
    std::string className;
    std::vector<SceneScriptField> fields;
    // The script line's number (0 for a behaviour a keyword makes, such as a terrain's).
    int line = 0;
    // The behaviour is written disabled ("enabled false"): the player awakens it and does not enable it.
    bool enabled = true;
    // The class's execution order ("executionorder"), kept by its script asset for every behaviour of it.
    bool hasExecutionOrder = false;
    int executionOrder = 0;
    int executionOrderLine = 0;
};

// Gives a game object made from the description its script behaviour, adding what it makes to the file
// and returning the behaviour; null, with the reason, when it cannot. Script assets are shared by the
// descriptions of one data folder, so the caller that writes the folder supplies it.
typedef std::function<Object*(Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& file, std::string& error)>
    SceneScriptAdder;

// The instance IDs of made assets by name.
typedef std::map<std::string, int> SceneMaterialIDs;

// False, with "line N: " and the reason in `error`, when the text is not a valid description. The
// assets go to `assets` when given, and are checked and dropped otherwise.
bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error,
                           SceneAssetsDescription* assets = nullptr);

// Where a description is written. The made objects are appended to `assets` (assets of the description)
// and `sceneObjects` (game objects and level objects); the caller destroys them after writing.
struct SceneWriteTarget
{
    SerializedFileBuilder& file;
    std::vector<Object*>& assets;
    std::vector<Object*>& sceneObjects;
    // The folder the description's relative file names (shaders, sounds, tile sets) are read from.
    std::string descriptionFolder;
    // The data folder `file` belongs to, for what the level keeps in another of its files (its
    // navigation meshes in its shared assets); null keeps everything in `file`.
    DataFolderBuilder* folder = nullptr;
    // Without one, a description with scripts is refused.
    SceneScriptAdder addScript;
    // The shaders made for the folder's descriptions so far, by their files' paths: a file's shader is
    // made once for all of them (null: once for each description).
    std::map<std::string, Shader*>* shaders = nullptr;
};

// The file a description's line names: an absolute path as it stands, a relative one in the
// description's folder (as it stands too when the folder is not known).
std::string SceneFilePath(const std::string& descriptionFolder, const std::string& path);

// The shared-assets file of the level stored in `levelFile`: "sharedassets0.assets" for "mainData" (level
// 0), "sharedassets<n+1>.assets" for "level<n>" (level n + 1), as the player opens them; any other file
// (an assets file itself) keeps its assets.
std::string SharedAssetsFileOfLevel(const std::string& levelFile);

// Makes what the description describes and adds it to the target's file, in a fixed order: the assets,
// then each game object with its transform and components, then what the level holds beside its game
// objects. False, with the reason, when an object cannot be made or added.
bool WriteSceneDescription(const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets, SceneWriteTarget& target,
                           std::string& error);

// The same for a description without assets into `file`, everything made appended to `made`.
bool WriteSceneDescription(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                           std::string& error, const SceneScriptAdder& addScript = SceneScriptAdder());

// The first game object among `objects` (the objects made for a description) with that name; null
// when there is none.
Nerin::GameObject* FindDescribedGameObject(const std::vector<Object*>& objects, const std::string& name);

// The keyword reference: every registered keyword with its argument form and help, by block.
std::string SceneKeywordReference();
