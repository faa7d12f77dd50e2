#pragma once
// One run of the writer over its command line (main.cpp): the data folder's files and everything made
// for them, filled argument by argument in the order given (the objects of a file are in the order of the
// arguments that add them, which is the order of their local IDs), then the managers' settings and the
// script behaviours' field lines, the shader registries, and the folder and its bundles written. The
// arguments are those of docs/data-folder-writer.md ("Its command line").

#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Tools/SerializedFileWriter/Bundles/BundleDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scripts/SceneScripts.h"

class Object;
class ScriptMapper;
class Shader;

class DataFolderRun
{
public:
    DataFolderRun() = default;
    DataFolderRun(const DataFolderRun&) = delete;
    DataFolderRun& operator=(const DataFolderRun&) = delete;
    // Destroys every object made.
    ~DataFolderRun();

    // Starts the script runtime when the arguments name the game's assemblies (--managed <folder>), before
    // any description is read, so that script behaviours are made with instances of their classes; false,
    // with the reason printed, when it cannot start.
    static bool StartScriptRuntimeIfNamed(int argc, char** argv);

    // The data folder the run writes: script lines are checked against the assemblies of its "Managed"
    // folder when it has one and the game's assemblies are not loaded (--managed).
    void SetDataFolder(const std::string& folder);
    // Takes the argument argv[i] and the values it needs, leaving i at the last of them. The steps below
    // and this one return 0 to go on, else the program's exit status (2 for a malformed command line,
    // with the usage printed; 1 for what cannot be read, made or written, with the reason printed).
    int TakeArgument(int argc, char** argv, int& i);
    // The settings of --player-names, --resolution-dialog, --physics-gravity and --levels in the managers
    // listed, the scripts in the script manager, the behaviours' field lines set.
    int CompleteManagers();
    // The shaders of the shader registries listed (ShaderRegistry.h).
    int FillShaderRegistries();
    // Writes the data folder and the bundles into `folder`.
    int Write(const std::string& folder);

private:
    int TakeScene(const std::string& value);
    int TakeBundle(const std::string& value, bool level);
    int TakeMeshes(const std::string& value);
    int TakeObjectList(const std::string& argument);

    SerializedFileWriteOptions m_Options;
    DataFolderBuilder m_Folder;
    // The objects made for the listed objects, the meshes, the default resources, the bundles and the
    // registries; those of the scene descriptions (assets, and game objects with the level's objects); the
    // script assets and the behaviours' field lines.
    std::vector<Object*> m_Made;
    std::vector<Object*> m_AssetObjects;
    std::vector<Object*> m_SceneObjects;
    SceneScripts m_Scripts;
    // The data folder's shaders by file: one each, for all the levels.
    std::map<std::string, Shader*> m_FolderShaders;
    std::vector<PendingBundle> m_Bundles;
    std::vector<ScriptMapper*> m_Registries;

    bool m_CompressBundles = false;
    bool m_SetPlayerNames = false;
    std::string m_CompanyName, m_ProductName;
    int m_ResolutionDialog = -1;
    bool m_SetGravity = false;
    Vector3f m_Gravity;
    bool m_SetLevels = false;
    std::vector<std::string> m_Levels;
};
