// Writes a data folder of serialized files holding freshly made objects of registered classes:
//   SerializedFileWriter --help-scene   prints the keywords of scene descriptions
//   SerializedFileWriter <folder> [--version N] [--big-endian] [--no-type-trees] [--long-ids]
//                        [--player-names <company> <product>] [--levels <scene path>[,...]]
//                        [--scene <file>=<scene description>] [--meshes <file>=<mesh description>]
//                        [--builtin-resources <file>] [--resolution-dialog <0|1|2>] [--physics-gravity <x,y,z>]
//                        [--bundle <file>=<scene description>] [--managed <folder>] <file>=[<classID>[@<localID>][,...]] ...
// for example: SerializedFileWriter Data mainData=78@1 level0= sharedassets0.assets=
// Each object is produced by class ID and reset, so it holds the class's default state. A scene
// description (SceneDescription.h) adds its assets, game objects and level objects to the named file,
// after the objects listed before it. Its scripts become script behaviours referring to script assets (one per
// class) in the same file; a script manager (class 116) listed in any file gets the scripts and their
// assemblies, after the engine assembly and the reserved entry. The player settings (class 129) listed
// get the company and product names of --player-names, which name the game's per-user folders, and the
// configuration dialog's mode of --resolution-dialog (0 never, 1 shown, 2 shown while Alt is held); the build
// settings (class 141) get the scene list of --levels (scene 0 is "mainData", scene k is "level<k-1>").
// The physics manager (class 55) listed keeps the physics settings, with the gravity of --physics-gravity.
// A shader registry (class 94) listed gets the terrain's shaders (TerrainShaders.h) by name, and the
// standard shaders (StandardShaders.h) whose names the levels' shaders leave free, both made in the
// extra resources file "Resources/nerin_builtin_extra" of the folder.
// A mesh description (MeshDescription.h) adds its meshes to the named file, whole or packed.
// --builtin-resources writes the named file as the player's default resources: the built-in assets this
// build can make, under the local file IDs of the built-in resource table (BuiltinResources.h).
// --bundle writes an uncompressed asset bundle file of that name (a path inside the folder) into the
// folder: one serialized file "CAB-<the file's last path component>" holding the bundle object (local ID 1), then the description's assets and game objects
// (scripts are refused). Every root game object is listed under "assets/<its name in lower case>" with
// all the bundle's objects as its preload run, and the first root is the main asset.
// --managed names a folder with "NerinEngine.dll" and the game's assemblies (the data folder's "Managed"
// as the player will have it): the script runtime starts, and script behaviours are written with their
// serialized fields (ScriptFields.h), the values their classes give them and those of "field" lines.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SerializedFileWriter/BuiltinResources.h"
#include "Tools/SerializedFileWriter/MeshDescription.h"
#include "Tools/SerializedFileWriter/SceneAssets.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/StoredFields.h"
#include "Tools/SerializedFileWriter/ScriptFields.h"
#include "Tools/SerializedFileWriter/StandardShaders.h"
#include "Tools/SerializedFileWriter/TerrainShaders.h"

namespace
{
    int Usage()
    {
        std::fprintf(stderr, "usage: SerializedFileWriter <folder> [--version N] [--big-endian] [--no-type-trees] [--long-ids] "
                             "[--player-names <company> <product>] [--levels <scene path>[,...]] [--scene <file>=<scene description>] "
                             "[--meshes <file>=<mesh description>] "
                             "[--builtin-resources <file>] [--resolution-dialog <0|1|2>] [--physics-gravity <x,y,z>] "
                             "[--bundle <file>=<scene description>] [--managed <folder>] <file>=[<classID>[@<localID>][,...]] ...\n"
                             "       SerializedFileWriter --help-scene [<class>]\n");
        return 2;
    }

    // The fields "set" lines may name for an object of the class, with their types and defaults.
    int PrintStoredFields(const std::string& className)
    {
        const int classID = Object::StringToClassID(className);
        const Object::RTTI* rtti = classID < 0 ? nullptr : Object::ClassIDToRTTI(classID);
        if (rtti == nullptr || rtti->isAbstract || rtti->factory == nullptr)
        {
            std::fprintf(stderr, "%s is not a class whose objects a scene description can make\n", className.c_str());
            return 1;
        }
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
        object->Reset();
        std::vector<StoredFieldListing> fields;
        std::string reason;
        const bool listed = ListStoredFields(*object, fields, reason);
        DestroySingleObject(object);
        if (!listed)
        {
            std::fprintf(stderr, "%s\n", reason.c_str());
            return 1;
        }
        const bool component = Object::IsDerivedFromClassID(classID, ClassID(Component));
        std::printf("%s (%s), its fields with their defaults:\n", className.c_str(),
                    component ? "a component: \"object <class>\" in a game object's block" : "\"object <class> [<name>]\" at the top level");
        if (fields.empty())
            std::printf("  (none: the class stores no fields)\n");
        for (const StoredFieldListing& field : fields)
            std::printf("  %s  %s  %s\n", field.path.find(' ') == std::string::npos ? field.path.c_str() : ("\"" + field.path + "\"").c_str(),
                        field.type.c_str(), field.value.c_str());
        return 0;
    }

    // An asset bundle file waiting to be written once the folder is: its serialized file and bundle object.
    struct PendingBundle
    {
        std::string fileName;
        std::unique_ptr<SerializedFileBuilder> file;
        AssetBundle* bundle = nullptr;
    };

    // The bundle's table of contents over the objects made for it: each root game object under
    // "assets/<lower-case name>", all objects as every entry's preload run, the first root as main asset.
    void FillBundle(AssetBundle& bundle, const std::vector<Object*>& objects)
    {
        for (Object* object : objects)
        {
            bundle.m_PreloadTable.push_back(PPtr<Object>(object->GetInstanceID()));
            if (object->IsDerivedFrom(ClassID(GameObject)))
            {
                Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
                for (int c = 0; c < go.GetComponentCount(); ++c)
                    bundle.m_PreloadTable.push_back(PPtr<Object>(go.GetComponentAtIndex(c).GetInstanceID()));
            }
        }
        bool mainSet = false;
        for (Object* object : objects)
        {
            if (!object->IsDerivedFrom(ClassID(GameObject)))
                continue;
            Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
            Transform* transform = go.QueryComponent<Transform>();
            if (transform != nullptr && transform->GetParent() != nullptr)
                continue;
            AssetBundle::AssetInfo info;
            info.preloadIndex = 0;
            info.preloadSize = int32_t(bundle.m_PreloadTable.size());
            info.asset = PPtr<Object>(go.GetInstanceID());
            std::string key = std::string("assets/") + go.GetName();
            for (char& c : key)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            bundle.m_Container.insert(AssetBundle::Container::value_type(NerinStr(key.c_str()), info));
            if (!mainSet)
                bundle.m_MainAsset = info;
            mainSet = true;
        }
    }

    // The registry's shaders follow the file's other objects, under local IDs above theirs.
    const char* const kExtraResourcesFile = "Resources/nerin_builtin_extra";

    // A shader of `text` named `name`, made in `file` and registered under the name.
    bool AddRegistryShader(ScriptMapper& mapper, SerializedFileBuilder& file, std::vector<Object*>& made, const std::string& name,
                           const std::string& text, std::string& error)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        if (shader == nullptr)
        {
            error = "shaders cannot be produced in this build";
            return false;
        }
        shader->Reset();
        shader->SetScriptDontDirty(text.c_str());
        shader->SetName(name.c_str());
        made.push_back(shader);
        if (file.AddObject(*shader) == 0)
        {
            error = "the shader \"" + name + "\" cannot be added to " + file.GetPathName();
            return false;
        }
        mapper.AddBuiltinShader(NerinStr(name.c_str()), PPtr<Shader>(shader));
        return true;
    }

    bool AddTerrainShadersToRegistry(ScriptMapper& mapper, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
    {
        for (const TerrainShaderText& entry : kTerrainShaders)
            if (!AddRegistryShader(mapper, file, made, entry.name, entry.text(), error))
                return false;
        return true;
    }

    // The shaders of the levels' materials are found by the names they declare as well (Shader.Find, the
    // default material of primitives made by scripts, other shaders' fallbacks), in whichever file of the
    // folder they lie; a bundle's shaders stay the bundle's own.
    void AddSceneShadersToRegistry(ScriptMapper& mapper, const std::vector<Object*>& assets, const DataFolderBuilder& folder)
    {
        for (Object* object : assets)
        {
            std::string path;
            LocalIdentifierInFileType localID = 0;
            if (!object->IsDerivedFrom(ClassID(Shader)) || !folder.FindObject(object->GetInstanceID(), path, localID))
                continue;
            Shader& shader = static_cast<Shader&>(*object);
            const std::string name = DeclaredShaderName(std::string(shader.GetScript().c_str(), shader.GetScript().size()));
            if (!name.empty())
                mapper.AddBuiltinShader(NerinStr(name.c_str()), PPtr<Shader>(&shader));
        }
    }

    // The standard shaders, by the names they declare, for a game whose levels use none of that name:
    // Shader.Find finds them and a primitive made by a script gets the diffuse look, as in any game.
    bool AddStandardShadersToRegistry(ScriptMapper& mapper, SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error)
    {
        for (int i = 0; i < kStandardShaderCount; ++i)
        {
            const std::string text = kStandardShaderTexts[i];
            const std::string name = DeclaredShaderName(text);
            if (!name.empty() && mapper.FindShader(NerinStr(name.c_str())) == nullptr && !AddRegistryShader(mapper, file, made, name, text, error))
                return false;
        }
        return true;
    }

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

    // The script assets made for scene descriptions, one per class, and the assemblies they name.
    struct SceneScripts
    {
        std::vector<MonoScript*> assets;
        std::vector<std::string> assemblies;
        // Behaviours whose field lines wait for every description to be written (a level's field may name
        // a game object of the shared assets' description, written after it), with the range of the
        // scene objects of their own description, whose names come first.
        struct PendingFields
        {
            RiduRerereviz* behaviour;
            std::vector<SceneScriptField> fields;
            std::string descriptionPath;
            size_t sceneBegin = 0, sceneEnd = 0;
        };
        std::vector<PendingFields> pendingFields;
        size_t pendingOfDescription = 0;

        // The behaviours added since the last call belong to the description just written.
        void EndDescription(const std::string& descriptionPath, size_t sceneBegin, size_t sceneEnd)
        {
            for (size_t i = pendingOfDescription; i < pendingFields.size(); ++i)
            {
                pendingFields[i].descriptionPath = descriptionPath;
                pendingFields[i].sceneBegin = sceneBegin;
                pendingFields[i].sceneEnd = sceneEnd;
            }
            pendingOfDescription = pendingFields.size();
        }

        bool ApplyPendingFields(const std::vector<Object*>& sceneObjects, const std::vector<Object*>& assetObjects)
        {
            for (const PendingFields& entry : pendingFields)
            {
                std::string error;
                if (!ApplyScriptFields(*entry.behaviour, entry.fields, sceneObjects, entry.sceneBegin, entry.sceneEnd, assetObjects, error))
                {
                    std::fprintf(stderr, "%s: %s\n", entry.descriptionPath.c_str(), error.c_str());
                    return false;
                }
            }
            pendingFields.clear();
            pendingOfDescription = 0;
            return true;
        }

        Object* Add(Nerin::GameObject& go, const SceneScriptDescription& description, SerializedFileBuilder& file, std::string& error)
        {
            MonoScript* asset = nullptr;
            for (MonoScript* candidate : assets)
                if (candidate->GetAssemblyName() == description.assembly.c_str() && candidate->GetNameSpace() == description.nameSpace.c_str() &&
                    candidate->GetScriptClassName() == description.className.c_str())
                    asset = candidate;
            if (asset == nullptr)
            {
                asset = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kObjectCreateDefault));
                if (asset == nullptr)
                {
                    error = "script assets cannot be produced in this build";
                    return nullptr;
                }
                asset->Reset();
                asset->Init(MonoScript::ScriptString(), description.className, description.nameSpace, description.assembly, false);
                // With the game's assemblies loaded, the asset finds its class and behaviours get instances.
                PrepareScriptAsset(*asset);
                asset->SetName(description.className.c_str());
                assets.push_back(asset);
                if (file.AddObject(*asset) == 0)
                {
                    error = "could not add the script asset of " + description.className + " to " + file.GetPathName();
                    return nullptr;
                }
                bool known = false;
                for (const std::string& assembly : assemblies)
                    known = known || assembly == description.assembly;
                if (!known)
                    assemblies.push_back(description.assembly);
            }
            // Without the game's assemblies (--managed) the class behind the asset cannot be checked (the
            // player does that when it loads the behaviour).
            std::string reason;
            Nerin::Component* component = AddComponentUnchecked(go, ClassID(RiduRerereviz), asset, &reason);
            if (component == nullptr)
            {
                error = "could not give \"" + std::string(go.GetName()) + "\" a script behaviour: " + reason;
                return nullptr;
            }
            static_cast<RiduRerereviz*>(component)->SetScript(PPtr<MonoScript>(asset));
            if (!description.fields.empty())
                pendingFields.push_back({static_cast<RiduRerereviz*>(component), description.fields});
            if (file.AddObject(*component) == 0)
            {
                error = "could not add the script behaviour of \"" + std::string(go.GetName()) + "\" to " + file.GetPathName();
                return nullptr;
            }
            return component;
        }

        // The script manager loads the engine assembly, skips the reserved entry and then loads the game's.
        void AddToManager(MonoManager& manager) const
        {
            MonoManager::AssemblyNames& names = manager.GetAssemblyNames();
            if (names.empty())
                names.push_back("NerinEngine.dll");
            if (names.size() < size_t(MonoManager::kScriptAssemblies))
                names.push_back("");
            for (const std::string& assembly : assemblies)
            {
                bool listed = false;
                for (const NerinStr& name : names)
                    listed = listed || name == assembly.c_str();
                if (!listed)
                    names.push_back(assembly.c_str());
            }
            for (MonoScript* asset : assets)
                manager.GetMonoScriptManager().RegisterRuntimeScript(asset);
        }
    };
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--help-scene")
    {
        std::fputs(SceneKeywordReference().c_str(), stdout);
        return 0;
    }
    if (argc < 3)
        return Usage();
    // The classes the writer can make come from the modules of the libraries it links.
    SetEngineModules(GetProgramEngineModules());
    StartObjectModel(kObjectModelWithMessageHandlers);
    InitializeStdConverters();
    if (argc == 3 && std::string(argv[1]) == "--help-scene")
        return PrintStoredFields(argv[2]);

    SerializedFileWriteOptions options;
    DataFolderBuilder folder;
    std::vector<Object*> made;
    std::vector<Object*> sceneObjects;
    std::vector<Object*> assetObjects;
    SceneScripts scripts;
    // The data folder's shaders by file: one each, for all the levels.
    std::map<std::string, Shader*> folderShaders;
    bool setPlayerNames = false;
    std::string companyName, productName;
    int resolutionDialog = -1;
    bool setGravity = false;
    Vector3f gravity;
    bool setLevels = false;
    std::vector<std::string> levels;
    std::vector<PendingBundle> bundles;
    std::vector<std::pair<ScriptMapper*, SerializedFileBuilder*>> registries;
    const std::string output = argv[1];
    int status = 0;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--managed")
        {
            std::string error;
            if (!StartWriterScriptRuntime(argv[i + 1], argc, const_cast<const char**>(argv), error))
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            break;
        }
    for (int i = 2; i < argc && status == 0; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--big-endian")
            options.bigEndian = true;
        else if (arg == "--no-type-trees")
            options.typeTrees = false;
        else if (arg == "--long-ids")
            options.longIDs = true;
        else if (arg == "--scene")
        {
            std::string value = i + 1 < argc ? argv[++i] : std::string();
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                status = Usage();
                break;
            }
            const std::string descriptionPath = value.substr(equals + 1);
            std::ifstream input(descriptionPath, std::ios::binary);
            std::stringstream text;
            text << input.rdbuf();
            std::vector<SceneObjectDescription> scene;
            SceneAssetsDescription assets;
            std::string error;
            if (!input || !ParseSceneDescription(text.str(), scene, error, &assets))
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), input ? error.c_str() : "cannot be read");
                status = 1;
                break;
            }
            const std::string fileName = value.substr(0, equals);
            SerializedFileBuilder* file = folder.FindFile(fileName);
            if (file == nullptr)
                file = &folder.AddFile(fileName);
            SceneWriteTarget target{*file, assetObjects, sceneObjects, DeleteLastPathNameComponent(descriptionPath), &folder,
                                    [&scripts](Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& into,
                                               std::string& reason) { return scripts.Add(go, script, into, reason); }};
            target.shaders = &folderShaders;
            const size_t sceneBegin = sceneObjects.size();
            const bool written = WriteSceneDescription(scene, assets, target, error);
            scripts.EndDescription(descriptionPath, sceneBegin, sceneObjects.size());
            if (!written)
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
                status = 1;
            }
        }
        else if (arg == "--managed")
            ++i; // started before the descriptions are read
        else if (arg == "--bundle")
        {
            std::string value = i + 1 < argc ? argv[++i] : std::string();
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                status = Usage();
                break;
            }
            const std::string descriptionPath = value.substr(equals + 1);
            std::ifstream input(descriptionPath, std::ios::binary);
            std::stringstream text;
            text << input.rdbuf();
            std::vector<SceneObjectDescription> scene;
            SceneAssetsDescription assets;
            std::string error;
            if (!input || !ParseSceneDescription(text.str(), scene, error, &assets))
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), input ? error.c_str() : "cannot be read");
                status = 1;
                break;
            }
            PendingBundle pending;
            pending.fileName = value.substr(0, equals);
            pending.file.reset(new SerializedFileBuilder("CAB-" + GetLastPathNameComponent(pending.fileName)));
            pending.bundle = CreateObjectFromCode<AssetBundle>();
            made.push_back(pending.bundle);
            pending.file->AddObject(*pending.bundle, 1);
            const size_t firstAsset = assetObjects.size();
            const size_t firstObject = sceneObjects.size();
            // Scripts are refused: a bundle holds no script assets.
            SceneWriteTarget target{*pending.file, assetObjects, sceneObjects, DeleteLastPathNameComponent(descriptionPath)};
            if (!WriteSceneDescription(scene, assets, target, error))
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
                status = 1;
                break;
            }
            std::vector<Object*> bundled(assetObjects.begin() + firstAsset, assetObjects.end());
            bundled.insert(bundled.end(), sceneObjects.begin() + firstObject, sceneObjects.end());
            FillBundle(*pending.bundle, bundled);
            bundles.push_back(std::move(pending));
        }
        else if (arg == "--meshes")
        {
            std::string value = i + 1 < argc ? argv[++i] : std::string();
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                status = Usage();
                break;
            }
            const std::string descriptionPath = value.substr(equals + 1);
            std::ifstream input(descriptionPath, std::ios::binary);
            std::stringstream text;
            text << input.rdbuf();
            std::vector<MeshDescription> meshes;
            std::string error;
            const std::string fileName = value.substr(0, equals);
            SerializedFileBuilder* file = folder.FindFile(fileName);
            if (file == nullptr)
                file = &folder.AddFile(fileName);
            if (!input || !ParseMeshDescriptions(text.str(), meshes, error) || !AddMeshesToFile(meshes, *file, made, error))
            {
                std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), input ? error.c_str() : "cannot be read");
                status = 1;
            }
        }
        else if (arg == "--builtin-resources")
        {
            if (i + 1 >= argc)
            {
                status = Usage();
                break;
            }
            std::string error;
            if (!AddBuiltinResources(folder.AddFile(argv[++i]), made, error))
            {
                std::fprintf(stderr, "%s\n", error.c_str());
                status = 1;
            }
        }
        else if (arg == "--player-names")
        {
            if (i + 2 >= argc)
            {
                status = Usage();
                break;
            }
            setPlayerNames = true;
            companyName = argv[++i];
            productName = argv[++i];
        }
        else if (arg == "--physics-gravity")
        {
            char tail = 0;
            if (i + 1 >= argc || std::sscanf(argv[++i], "%f,%f,%f%c", &gravity.x, &gravity.y, &gravity.z, &tail) != 3)
            {
                status = Usage();
                break;
            }
            setGravity = true;
        }
        else if (arg == "--resolution-dialog")
        {
            if (i + 1 >= argc || !ParseInt(argv[++i], resolutionDialog) || resolutionDialog < 0 || resolutionDialog > 2)
            {
                status = Usage();
                break;
            }
        }
        else if (arg == "--levels")
        {
            if (i + 1 >= argc)
            {
                status = Usage();
                break;
            }
            setLevels = true;
            std::stringstream list(argv[++i]);
            for (std::string level; std::getline(list, level, ',');)
                if (!level.empty())
                    levels.push_back(level);
        }
        else if (arg == "--version")
        {
            if (i + 1 >= argc || !ParseInt(argv[++i], options.version))
                status = Usage();
        }
        else
        {
            size_t equals = arg.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                status = Usage();
                break;
            }
            SerializedFileBuilder& file = folder.AddFile(arg.substr(0, equals));
            std::string list = arg.substr(equals + 1);
            size_t start = 0;
            while (status == 0 && start < list.size())
            {
                size_t comma = list.find(',', start);
                std::string spec = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                start = comma == std::string::npos ? list.size() : comma + 1;
                size_t at = spec.find('@');
                int classID = 0, localID = 0;
                if (!ParseInt(spec.substr(0, at), classID) || (at != std::string::npos && !ParseInt(spec.substr(at + 1), localID)))
                {
                    status = Usage();
                    break;
                }
                Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
                if (object == nullptr)
                {
                    std::fprintf(stderr, "class %d cannot be produced in this build\n", classID);
                    status = 1;
                    break;
                }
                object->Reset();
                made.push_back(object);
                if (file.AddObject(*object, localID) == 0)
                {
                    std::fprintf(stderr, "local ID %d is used twice in %s\n", localID, file.GetPathName().c_str());
                    status = 1;
                }
                if (object->IsDerivedFrom(ClassID(ScriptMapper)))
                    registries.emplace_back(static_cast<ScriptMapper*>(object), &file);
            }
        }
    }
    for (Object* object : made)
    {
        if (object->IsDerivedFrom(ClassID(MonoManager)))
            scripts.AddToManager(*static_cast<MonoManager*>(object));
        if (setPlayerNames && object->IsDerivedFrom(ClassID(PlayerSettings)))
        {
            static_cast<PlayerSettings*>(object)->companyName = companyName;
            static_cast<PlayerSettings*>(object)->productName = productName;
        }
        if (resolutionDialog >= 0 && object->IsDerivedFrom(ClassID(PlayerSettings)))
            static_cast<PlayerSettings*>(object)->displayResolutionDialog = resolutionDialog;
        if (setGravity && object->IsDerivedFrom(ClassID(PhysicsManager)))
            static_cast<PhysicsManager*>(object)->SetGravity(gravity);
        if (setLevels && object->IsDerivedFrom(ClassID(BuildSettings)))
            static_cast<BuildSettings*>(object)->levels = levels;
    }
    if (status == 0 && !scripts.ApplyPendingFields(sceneObjects, assetObjects))
        status = 1;
    std::string error;
    for (const auto& registry : registries)
        AddSceneShadersToRegistry(*registry.first, assetObjects, folder);
    // The registry's own shaders lie in the data folder's extra resources file, which the player reads
    // as assets: a shader is read when a name finds it, once, and a level's load does not read it again.
    SerializedFileBuilder* extra = registries.empty() ? nullptr : folder.FindFile(kExtraResourcesFile);
    if (!registries.empty() && extra == nullptr)
        extra = &folder.AddFile(kExtraResourcesFile);
    for (const auto& registry : registries)
        if (status == 0 && !AddStandardShadersToRegistry(*registry.first, *extra, made, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
    for (const auto& registry : registries)
        if (status == 0 && !AddTerrainShadersToRegistry(*registry.first, *extra, made, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
    if (status == 0 && !folder.Write(output, options, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    }
    for (PendingBundle& pending : bundles)
    {
        std::vector<uint8_t> bytes;
        if (status != 0)
            break;
        if (!pending.file->Write(bytes, options, &error))
        {
            std::fprintf(stderr, "%s: %s\n", pending.fileName.c_str(), error.c_str());
            status = 1;
            break;
        }
        const std::vector<uint8_t> container = WriteUncompressedBundle({ { pending.file->GetPathName(), bytes } });
        const std::string path = AppendPathName(output, pending.fileName);
        std::error_code folderError;
        std::filesystem::create_directories(DeleteLastPathNameComponent(path), folderError);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
        if (!out)
        {
            std::fprintf(stderr, "%s: cannot be written\n", pending.fileName.c_str());
            status = 1;
        }
    }
    for (Object* object : made)
        DestroySingleObject(object);
    // Destroying a parent takes its children along, so each game object is looked up again first.
    std::vector<int> sceneIDs;
    for (Object* object : sceneObjects)
        sceneIDs.push_back(object->GetInstanceID());
    for (int id : sceneIDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(object, true);
    for (MonoScript* asset : scripts.assets)
        DestroySingleObject(asset);
    for (Object* object : assetObjects)
        DestroySingleObject(object);
    return status;
}
