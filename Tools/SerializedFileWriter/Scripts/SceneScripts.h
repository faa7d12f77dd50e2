#pragma once
// The script behaviours of a data folder's scene descriptions: one script asset per class, shared by every
// description of the folder, the assemblies the assets name, and the behaviours' field lines, set once
// every description is written (a level's field may name a game object of the shared assets'
// description, written after it).

#include <cstddef>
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

    // Gives the game object the behaviour the description names (the target's script adder,
    // SceneDescription.h), its script asset made in `file` on the class's first use; null, with the reason,
    // when it cannot.
    Object* Add(Nerin::GameObject& go, const SceneScriptDescription& description, SerializedFileBuilder& file, std::string& error);
    // The behaviours added since the last call belong to the description just written, whose scene objects
    // are [sceneBegin, sceneEnd) of the folder's: their field lines look names up there first.
    void EndDescription(const std::string& descriptionPath, size_t sceneBegin, size_t sceneEnd);
    // Sets the fields of every behaviour added; false, with "<description>: <reason>", for a line that
    // cannot be set.
    bool ApplyPendingFields(const std::vector<Object*>& sceneObjects, const std::vector<Object*>& assetObjects, std::string& error);
    // The script manager loads the engine assembly, skips the reserved entry and then loads the game's;
    // it knows every script asset made.
    void AddToManager(MonoManager& manager) const;
    // Destroys the script assets made.
    void DestroyAssets();

private:
    struct PendingFields
    {
        RiduRerereviz* behaviour;
        std::vector<SceneScriptField> fields;
        std::string descriptionPath;
        size_t sceneBegin = 0, sceneEnd = 0;
    };

    std::vector<MonoScript*> m_Assets;
    std::vector<std::string> m_Assemblies;
    std::vector<PendingFields> m_PendingFields;
    size_t m_PendingOfDescription = 0;
};
