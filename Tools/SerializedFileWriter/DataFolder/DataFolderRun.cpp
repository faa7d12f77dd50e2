#include "Tools/SerializedFileWriter/DataFolder/DataFolderRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SerializedFileWriter/BuiltinResources/BuiltinResources.h"
#include "Tools/SerializedFileWriter/DataFolder/ShaderRegistry.h"
#include "Tools/SerializedFileWriter/DataFolder/StandardManagers.h"
#include "Tools/SerializedFileWriter/DataFolder/WriterHelp.h"
#include "Tools/SerializedFileWriter/Meshes/MeshDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/Scripts/ScriptFields.h"

namespace
{
bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int(value);
    return true;
}

// "<file>=<description path>": false when there is no file name.
bool SplitFileAndPath(const std::string& value, std::string& fileName, std::string& path)
{
    const size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    fileName = value.substr(0, equals);
    path = value.substr(equals + 1);
    return true;
}

const char* const kStandardManagersWord = "standard";

// The list with each "standard" replaced by the standard managers' entries; false, with the reason
// printed, when this build lacks one of their classes.
bool ExpandStandardManagers(std::string& list)
{
    if (("," + list + ",").find(std::string(",") + kStandardManagersWord + ",") == std::string::npos)
        return true;
    std::string expanded;
    std::stringstream items(list);
    bool first = true;
    for (std::string item; std::getline(items, item, ',');)
    {
        if (item == kStandardManagersWord)
        {
            std::string error;
            item = StandardManagerList(error);
            if (item.empty())
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                return false;
            }
        }
        expanded += (first ? "" : ",") + item;
        first = false;
    }
    // getline drops a last empty item, which the list's own reading passes over as well.
    if (list.back() == ',')
        expanded += ",";
    list = expanded;
    return true;
}

// The scene description of the file at `path`; false, with "<path>: <reason>" printed, when it cannot be
// read or is not a valid description.
bool ReadSceneDescriptionFile(const std::string& path, std::vector<SceneObjectDescription>& scene, SceneAssetsDescription& assets)
{
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    std::string error;
    if (!input || !ParseSceneDescription(text.str(), scene, error, &assets))
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), input ? error.c_str() : "cannot be read");
        return false;
    }
    return true;
}
}

bool DataFolderRun::StartScriptRuntimeIfNamed(int argc, char** argv)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--managed")
        {
            std::string error;
            if (!StartWriterScriptRuntime(argv[i + 1], argc, const_cast<const char**>(argv), error))
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                return false;
            }
            return true;
        }
    return true;
}

void DataFolderRun::SetDataFolder(const std::string& folder)
{
    std::error_code failure;
    const std::string managed = folder + "/Managed";
    if (!WriterScriptRuntimeRunning() && std::filesystem::is_directory(managed, failure))
        m_Scripts.SetAssemblyFolder(managed);
}

int DataFolderRun::TakeArgument(int argc, char** argv, int& i)
{
    const std::string arg = argv[i];
    const auto value = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (arg == "--big-endian")
        m_Options.bigEndian = true;
    else if (arg == "--no-type-trees")
        m_Options.typeTrees = false;
    else if (arg == "--long-ids")
        m_Options.longIDs = true;
    else if (arg == "--scene")
        return TakeScene(value());
    else if (arg == "--managed")
        ++i; // started before the descriptions are read
    else if (arg == "--bundle")
        return TakeBundle(value(), false);
    else if (arg == "--level-bundle")
        return TakeBundle(value(), true);
    else if (arg == "--compress-bundles")
        m_CompressBundles = true;
    else if (arg == "--meshes")
        return TakeMeshes(value());
    else if (arg == "--builtin-resources")
    {
        if (i + 1 >= argc)
            return PrintWriterUsage();
        std::string error;
        if (!AddBuiltinResources(m_Folder.AddFile(argv[++i]), m_Made, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    else if (arg == "--player-names")
    {
        if (i + 2 >= argc)
            return PrintWriterUsage();
        m_SetPlayerNames = true;
        m_CompanyName = argv[++i];
        m_ProductName = argv[++i];
    }
    else if (arg == "--physics-gravity")
    {
        char tail = 0;
        if (i + 1 >= argc || std::sscanf(argv[++i], "%f,%f,%f%c", &m_Gravity.x, &m_Gravity.y, &m_Gravity.z, &tail) != 3)
            return PrintWriterUsage();
        m_SetGravity = true;
    }
    else if (arg == "--resolution-dialog")
    {
        if (i + 1 >= argc || !ParseInt(argv[++i], m_ResolutionDialog) || m_ResolutionDialog < 0 || m_ResolutionDialog > 2)
            return PrintWriterUsage();
    }
    else if (arg == "--levels")
    {
        if (i + 1 >= argc)
            return PrintWriterUsage();
        m_SetLevels = true;
        std::stringstream list(argv[++i]);
        for (std::string level; std::getline(list, level, ',');)
            if (!level.empty())
                m_Levels.push_back(level);
    }
    else if (arg == "--version")
    {
        if (i + 1 >= argc || !ParseInt(argv[++i], m_Options.version))
            return PrintWriterUsage();
    }
    else
        return TakeObjectList(arg);
    return 0;
}

int DataFolderRun::TakeScene(const std::string& value)
{
    std::string fileName, descriptionPath;
    if (!SplitFileAndPath(value, fileName, descriptionPath))
        return PrintWriterUsage();
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    if (!ReadSceneDescriptionFile(descriptionPath, scene, assets))
        return 1;
    SerializedFileBuilder* file = m_Folder.FindFile(fileName);
    if (file == nullptr)
        file = &m_Folder.AddFile(fileName);
    SceneWriteTarget target{*file, m_AssetObjects, m_SceneObjects, DeleteLastPathNameComponent(descriptionPath), &m_Folder,
                            [this](Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& into,
                                   std::string& reason) { return m_Scripts.Add(go, script, into, reason); }};
    target.shaders = &m_FolderShaders;
    const size_t sceneBegin = m_SceneObjects.size();
    std::string error;
    m_Scripts.BeginDescription(descriptionPath);
    const bool written = WriteSceneDescription(scene, assets, target, error);
    m_Scripts.EndDescription(descriptionPath, sceneBegin, m_SceneObjects.size());
    if (!written)
    {
        std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int DataFolderRun::TakeBundle(const std::string& value, bool level)
{
    std::string fileName, descriptionPath;
    if (!SplitFileAndPath(value, fileName, descriptionPath))
        return PrintWriterUsage();
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    if (!ReadSceneDescriptionFile(descriptionPath, scene, assets))
        return 1;
    PendingBundle pending;
    std::string error;
    // A bundle's scripts have script assets of its own, in its first file.
    const SceneScriptAdder addScript = [this, &pending](Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& into,
                                                        std::string& reason) { return m_Scripts.Add(go, script, into, reason, pending.files.front()); };
    const std::string folder = DeleteLastPathNameComponent(descriptionPath);
    const size_t sceneBegin = m_SceneObjects.size();
    m_Scripts.BeginDescription(descriptionPath);
    const bool made = level ? MakeLevelBundle(fileName, DeletePathNameExtension(GetLastPathNameComponent(descriptionPath)), scene, assets, folder,
                                              m_Made, m_AssetObjects, m_SceneObjects, pending, error, addScript)
                            : MakeBundle(fileName, scene, assets, folder, m_Made, m_AssetObjects, m_SceneObjects, pending, error, addScript);
    m_Scripts.EndDescription(descriptionPath, sceneBegin, m_SceneObjects.size());
    if (!made)
    {
        std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    m_Bundles.push_back(std::move(pending));
    return 0;
}

int DataFolderRun::TakeMeshes(const std::string& value)
{
    std::string fileName, descriptionPath;
    if (!SplitFileAndPath(value, fileName, descriptionPath))
        return PrintWriterUsage();
    std::ifstream input(descriptionPath, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    std::vector<MeshDescription> meshes;
    std::string error;
    SerializedFileBuilder* file = m_Folder.FindFile(fileName);
    if (file == nullptr)
        file = &m_Folder.AddFile(fileName);
    if (!input || !ParseMeshDescriptions(text.str(), meshes, error) || !AddMeshesToFile(meshes, *file, m_Made, error))
    {
        std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), input ? error.c_str() : "cannot be read");
        return 1;
    }
    return 0;
}

// "<file>=<classID>[@<localID>],...": objects of the classes with their defaults, in the order listed;
// "standard" in the list, the standard managers (StandardManagers.h).
int DataFolderRun::TakeObjectList(const std::string& argument)
{
    const size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0)
        return PrintWriterUsage();
    const std::string fileName = argument.substr(0, equals);
    SerializedFileBuilder& file = m_Folder.AddFile(fileName);
    std::string list = argument.substr(equals + 1);
    if (!ExpandStandardManagers(list))
        return 1;
    size_t start = 0;
    int status = 0;
    while (status == 0 && start < list.size())
    {
        const size_t comma = list.find(',', start);
        const std::string spec = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? list.size() : comma + 1;
        const size_t at = spec.find('@');
        int classID = 0, localID = 0;
        if (!ParseInt(spec.substr(0, at), classID) || (at != std::string::npos && !ParseInt(spec.substr(at + 1), localID)))
            return PrintWriterUsage();
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
        if (object == nullptr)
        {
            std::fprintf(stderr, "class %d cannot be produced in this build\n", classID);
            return 1;
        }
        object->Reset();
        // The content is the player's own, so that the player treats it as of its engine version (focus
        // messages go to scripts only for content newer than an old version); set lines may change it.
        if (object->IsDerivedFrom(ClassID(BuildSettings)))
            static_cast<BuildSettings*>(object)->m_Version = kSerializedFileEngineVersion;
        m_Made.push_back(object);
        if (file.AddObject(*object, localID) == 0)
        {
            std::fprintf(stderr, "local ID %d is used twice in %s\n", localID, file.GetPathName().c_str());
            status = 1;
        }
        if (object->IsDerivedFrom(ClassID(ScriptMapper)))
            m_Registries.push_back(static_cast<ScriptMapper*>(object));
    }
    return status;
}

int DataFolderRun::CompleteManagers()
{
    for (Object* object : m_Made)
    {
        if (object->IsDerivedFrom(ClassID(MonoManager)))
            m_Scripts.AddToManager(*static_cast<MonoManager*>(object));
        if (m_SetPlayerNames && object->IsDerivedFrom(ClassID(PlayerSettings)))
        {
            static_cast<PlayerSettings*>(object)->companyName = m_CompanyName;
            static_cast<PlayerSettings*>(object)->productName = m_ProductName;
        }
        if (m_ResolutionDialog >= 0 && object->IsDerivedFrom(ClassID(PlayerSettings)))
            static_cast<PlayerSettings*>(object)->displayResolutionDialog = m_ResolutionDialog;
        if (m_SetGravity && object->IsDerivedFrom(ClassID(PhysicsManager)))
            static_cast<PhysicsManager*>(object)->SetGravity(m_Gravity);
        if (m_SetLevels && object->IsDerivedFrom(ClassID(BuildSettings)))
            static_cast<BuildSettings*>(object)->levels = m_Levels;
    }
    std::string error;
    if (!m_Scripts.ApplyPendingFields(m_SceneObjects, m_AssetObjects, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int DataFolderRun::FillShaderRegistries()
{
    std::string error;
    if (!::FillShaderRegistries(m_Registries, m_Folder, m_AssetObjects, m_Made, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int DataFolderRun::Write(const std::string& folder)
{
    std::string error;
    if (!m_Folder.Write(folder, m_Options, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (PendingBundle& bundle : m_Bundles)
        if (!WriteBundleFile(bundle, folder, m_Options, m_CompressBundles, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    return 0;
}

DataFolderRun::~DataFolderRun()
{
    for (Object* object : m_Made)
        DestroySingleObject(object);
    // Destroying a parent takes its children along, so each game object is looked up again first.
    std::vector<int> sceneIDs;
    for (Object* object : m_SceneObjects)
        sceneIDs.push_back(object->GetInstanceID());
    for (int id : sceneIDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(object, true);
    m_Scripts.DestroyAssets();
    for (Object* object : m_AssetObjects)
        DestroySingleObject(object);
}
