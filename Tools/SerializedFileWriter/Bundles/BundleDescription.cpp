#include "Tools/SerializedFileWriter/Bundles/BundleDescription.h"

#include <filesystem>
#include <fstream>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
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
}

bool MakeBundle(const std::string& fileName, const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets,
                const std::string& descriptionFolder, std::vector<Object*>& made, std::vector<Object*>& assetObjects,
                std::vector<Object*>& sceneObjects, PendingBundle& out, std::string& error)
{
    out.fileName = fileName;
    out.file.reset(new SerializedFileBuilder("CAB-" + GetLastPathNameComponent(fileName)));
    out.bundle = CreateObjectFromCode<AssetBundle>();
    made.push_back(out.bundle);
    out.file->AddObject(*out.bundle, 1);
    const size_t firstAsset = assetObjects.size();
    const size_t firstObject = sceneObjects.size();
    // No script adder: scripts are refused.
    SceneWriteTarget target{*out.file, assetObjects, sceneObjects, descriptionFolder};
    if (!WriteSceneDescription(scene, assets, target, error))
        return false;
    std::vector<Object*> bundled(assetObjects.begin() + firstAsset, assetObjects.end());
    bundled.insert(bundled.end(), sceneObjects.begin() + firstObject, sceneObjects.end());
    FillBundle(*out.bundle, bundled);
    return true;
}

bool WriteBundleFile(PendingBundle& bundle, const std::string& folder, const SerializedFileWriteOptions& options, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!bundle.file->Write(bytes, options, &error))
    {
        error = bundle.fileName + ": " + error;
        return false;
    }
    const std::vector<uint8_t> container = WriteUncompressedBundle({ { bundle.file->GetPathName(), bytes } });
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
