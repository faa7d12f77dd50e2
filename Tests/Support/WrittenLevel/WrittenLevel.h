#pragma once
// A level written by the scene-description writer into a data folder, and the folder read back as the
// player reads it, for the writer's tests. Main thread, with the object model started; the program
// links the scene writer (nerin_scene_writer) itself.

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

class Object;
class PersistentManager;

// An object stored in the level: its class, its name (a component's: its game object's) and its local
// ID in the level's file.
struct WrittenObject
{
    int classID = 0;
    std::string name;
    int32_t localID = 0;
};

struct WrittenLevelDesc
{
    // The scene description, with its asset blocks.
    std::string text;
    // The data folder the level is written into, with the level's other files.
    std::string dataFolder;
    // The folder the description's relative file names (shaders, sounds, tile sets) are read from.
    std::string descriptionFolder;
    std::string level = "level0";
    // Without one, a description with scripts is refused.
    SceneScriptAdder addScript;
    // When set, gets every object stored in the level's file.
    std::vector<WrittenObject>* written = nullptr;
};

// Parses the description and writes the data folder, then destroys what writing made, so that only the
// files hold it. False with the parser's or the writer's error.
bool WriteLevel(const WrittenLevelDesc& desc, std::string& error);

// Destroys the objects of these instance IDs that still exist: game objects with their components,
// assets alone; components are left to their game objects.
void DestroyMadeObjects(const std::vector<int>& ids);

// A written data folder opened as the player opens it: the current folder with a path-name persistent
// manager over it. The end destroys every object made while it lived (what Load loaded and what
// references loaded on demand), closes the manager and goes back to the current folder before.
class ReadBackLevel
{
public:
    explicit ReadBackLevel(const std::string& dataFolder, std::string level = "level0");
    // Opens the folder and loads every written object, as a level load does, so that references
    // between them resolve; Find looks among them.
    ReadBackLevel(const std::string& dataFolder, const std::vector<WrittenObject>& written, std::string level = "level0");
    ~ReadBackLevel();
    ReadBackLevel(const ReadBackLevel&) = delete;
    ReadBackLevel& operator=(const ReadBackLevel&) = delete;

    PersistentManager& Manager() { return *m_Manager; }
    // The object of the level's file with that local ID, loaded; null when there is none.
    Object* Load(int32_t localID);
    // The written object of the class (and name, when not empty), loaded; null when there is none.
    Object* Find(int classID, const std::string& name = std::string());
    template<class T> T* Find(const std::string& name = std::string())
    {
        return dynamic_cast<T*>(Find(T::GetClassIDStatic(), name));
    }
    // The name of the object a reference leads to (a component's: its game object's), "none" for null.
    static std::string NameOf(int instanceID);

private:
    std::string m_Previous;
    std::string m_Level;
    PersistentManager* m_Manager = nullptr;
    std::vector<WrittenObject> m_Written;
    std::vector<int> m_Loaded;
    // The objects that were there before reading.
    std::vector<int> m_Before;
};
