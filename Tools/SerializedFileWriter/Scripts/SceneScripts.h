#pragma once
// The script behaviours of a data folder's scene descriptions: one script asset per class, shared by every
// description of the folder (with the class's execution order), the assemblies the assets name, and the
// behaviours' field lines, set once every description is written (a level's field may name a game object
// of the shared assets' description, written after it). None of the game's code runs: a behaviour is never
// awakened or enabled here, and its instance (made once everything is written) runs only its class's
// constructor, so that what it stores is its class's values and its field lines.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

class MonoManager;
class MonoScript;
class Object;
class RiduRerereviz;
class SerializedFileBuilder;

class SceneScripts
{
public:
    SceneScripts() = default;
    SceneScripts(const SceneScripts&) = delete;
    SceneScripts& operator=(const SceneScripts&) = delete;

    // Without the game's assemblies (--managed), a script line's assembly must be a file of this folder
    // when it is given (the data folder's "Managed" when it exists).
    void SetAssemblyFolder(const std::string& folder);
    // Gives the game object the behaviour the description names (the target's script adder,
    // SceneDescription.h), its script asset made in `file` on the class's first use; null, with the reason
    // (its line first), when it cannot: an assembly that is not there, a class the assembly lacks or that
    // is no behaviour, an execution order other than the one the class was given.
    // With `ownAssetFile` (a bundle's), the script assets are those of that file, made there, which the
    // script manager does not list.
    Object* Add(Nerin::GameObject& go, const SceneScriptDescription& description, SerializedFileBuilder& file, std::string& error,
                SerializedFileBuilder* ownAssetFile = nullptr);
    // The description whose lines follow (for messages naming another description's line).
    void BeginDescription(const std::string& descriptionPath);
    // The behaviours added since the last call belong to the description just written, whose scene objects
    // are [sceneBegin, sceneEnd) of the folder's: their field lines look names up there first.
    void EndDescription(const std::string& descriptionPath, size_t sceneBegin, size_t sceneEnd);
    // Makes the instance of every behaviour added and sets its fields; false, with "<description>:
    // <reason>", for a line that cannot be set.
    bool ApplyPendingFields(const std::vector<Object*>& sceneObjects, const std::vector<Object*>& assetObjects, std::string& error);
    // The script manager loads the engine assembly, skips the reserved entry and then loads the game's;
    // it knows every script asset made.
    void AddToManager(MonoManager& manager) const;
    // Destroys the script assets made.
    void DestroyAssets();

private:
    struct PendingBehaviour
    {
        RiduRerereviz* behaviour;
        std::vector<SceneScriptField> fields;
        std::string descriptionPath;
        size_t sceneBegin = 0, sceneEnd = 0;
    };

    bool CheckAssembly(const SceneScriptDescription& description, std::string& error) const;

    std::vector<MonoScript*> m_Assets;
    // The files of the assets that belong to one file (a bundle's), by asset.
    std::map<MonoScript*, SerializedFileBuilder*> m_OwnFileAssets;
    std::vector<std::string> m_Assemblies;
    std::vector<PendingBehaviour> m_Behaviours;
    size_t m_PendingOfDescription = 0;
    std::string m_AssemblyFolder;
    std::string m_DescriptionPath;
    // The line that gave a class its execution order, by its asset.
    std::map<MonoScript*, std::string> m_OrderLines;
};
