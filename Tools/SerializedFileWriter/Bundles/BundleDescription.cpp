#include "Tools/SerializedFileWriter/Bundles/BundleDescription.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
void AddContainerEntries(AssetBundle& bundle, Object& object, const AssetBundle::AssetInfo& info)
{
    std::string name = object.GetName();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (const std::string& key : {"assets/" + name, name})
    {
        AssetBundle::AssetInfo entry = info;
        entry.asset = PPtr<Object>(object.GetInstanceID());
        bundle.m_Container.insert(AssetBundle::Container::value_type(NerinStr(key.c_str()), entry));
    }
}

// The bundle's table of contents over the objects made for it: each root game object, then each named
// asset, under "assets/<lower-case name>" and "<lower-case name>", all objects as every entry's preload
// run, the first root as main asset.
void FillBundle(AssetBundle& bundle, const std::vector<Object*>& objects)
{
    // A behaviour finds its script asset when it is read: the assets come first.
    for (Object* object : objects)
        if (object->IsDerivedFrom(ClassID(GameObject)))
        {
            Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
            for (int c = 0; c < go.GetComponentCount(); ++c)
                if (go.GetComponentClassIDAtIndex(c) == ClassID(RiduRerereviz))
                {
                    const PPtr<Object> script(static_cast<RiduRerereviz&>(go.GetComponentAtIndex(c)).GetScript().GetInstanceID());
                    if (script.GetInstanceID() != 0 &&
                        std::find(bundle.m_PreloadTable.begin(), bundle.m_PreloadTable.end(), script) == bundle.m_PreloadTable.end())
                        bundle.m_PreloadTable.push_back(script);
                }
        }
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
    AssetBundle::AssetInfo info;
    info.preloadIndex = 0;
    info.preloadSize = int32_t(bundle.m_PreloadTable.size());
    bool mainSet = false;
    for (Object* object : objects)
    {
        if (!object->IsDerivedFrom(ClassID(GameObject)))
            continue;
        Nerin::GameObject& go = *static_cast<Nerin::GameObject*>(object);
        Transform* transform = go.QueryComponent<Transform>();
        if (transform != nullptr && transform->GetParent() != nullptr)
            continue;
        AddContainerEntries(bundle, go, info);
        if (!mainSet)
        {
            bundle.m_MainAsset = info;
            bundle.m_MainAsset.asset = PPtr<Object>(go.GetInstanceID());
        }
        mainSet = true;
    }
    for (Object* object : objects)
        if (!object->IsDerivedFrom(ClassID(GameObject)) && !object->IsDerivedFrom(ClassID(Component)) && *object->GetName() != 0)
            AddContainerEntries(bundle, *object, info);
}

AssetBundle* MakeBundleObject(SerializedFileBuilder& file, std::vector<Object*>& made)
{
    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    made.push_back(bundle);
    file.AddObject(*bundle, 1);
    return bundle;
}
} // namespace

bool MakeBundle(const std::string& fileName, const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets,
                const std::string& descriptionFolder, std::vector<Object*>& made, std::vector<Object*>& assetObjects,
                std::vector<Object*>& sceneObjects, PendingBundle& out, std::string& error, const SceneScriptAdder& addScript)
{
    out.fileName = fileName;
    out.folder = std::make_unique<DataFolderBuilder>();
    out.files.push_back(&out.folder->AddFile("CAB-" + GetLastPathNameComponent(fileName)));
    SerializedFileBuilder& file = *out.files.back();
    out.bundle = MakeBundleObject(file, made);
    const size_t firstAsset = assetObjects.size();
    const size_t firstObject = sceneObjects.size();
    SceneWriteTarget target{file, assetObjects, sceneObjects, descriptionFolder};
    target.addScript = addScript;
    if (!WriteSceneDescription(scene, assets, target, error))
        return false;
    std::vector<Object*> bundled(assetObjects.begin() + long(firstAsset), assetObjects.end());
    bundled.insert(bundled.end(), sceneObjects.begin() + long(firstObject), sceneObjects.end());
    FillBundle(*out.bundle, bundled);
    return true;
}

bool MakeLevelBundle(const std::string& fileName, const std::string& levelName, const std::vector<SceneObjectDescription>& scene,
                     const SceneAssetsDescription& assets, const std::string& descriptionFolder, std::vector<Object*>& made,
                     std::vector<Object*>& assetObjects, std::vector<Object*>& sceneObjects, PendingBundle& out, std::string& error,
                     const SceneScriptAdder& addScript)
{
    if (levelName.empty())
        return error = "a level bundle's description needs a file name to name its level", false;
    out.fileName = fileName;
    out.folder = std::make_unique<DataFolderBuilder>();
    const std::string level = "BuildPlayer-" + levelName;
    // The level's shared assets first: the player reads them (and the script assets there) before the level.
    out.files.push_back(&out.folder->AddFile(level + ".sharedAssets"));
    out.bundle = MakeBundleObject(*out.files.back(), made);
    out.files.push_back(&out.folder->AddFile(level));
    SceneWriteTarget target{*out.files.back(), assetObjects, sceneObjects, descriptionFolder};
    target.addScript = addScript;
    return WriteSceneDescription(scene, assets, target, error);
}

bool WriteBundleFile(PendingBundle& bundle, const std::string& folder, const SerializedFileWriteOptions& options, bool compressed,
                     std::string& error)
{
    std::vector<BundleFileEntry> entries;
    for (SerializedFileBuilder* file : bundle.files)
    {
        BundleFileEntry entry;
        entry.name = file->GetPathName();
        if (!file->Write(entry.bytes, options, &error))
        {
            error = bundle.fileName + ": " + error;
            return false;
        }
        entries.push_back(std::move(entry));
    }
    const std::vector<uint8_t> container = compressed ? WriteCompressedBundle(entries) : WriteUncompressedBundle(entries);
    if (container.empty())
    {
        error = bundle.fileName + ": the bundle cannot be compressed";
        return false;
    }
    const std::string path = AppendPathName(folder, bundle.fileName);
    std::error_code folderError;
    std::filesystem::create_directories(DeleteLastPathNameComponent(path), folderError);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    if (!out)
    {
        error = bundle.fileName + ": cannot be written";
        return false;
    }
    return true;
}
