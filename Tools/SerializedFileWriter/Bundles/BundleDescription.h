#pragma once
// Asset bundle files written from scene descriptions (--bundle): one serialized file "CAB-<the bundle
// file's last path component>" holding the bundle object (local ID 1), then the description's assets and
// game objects (scripts are refused: a bundle holds no script assets). Every root game object is listed
// under "assets/<its name in lower case>" with all the bundle's objects as its preload run, and the first
// root is the main asset. The container is uncompressed (WriteUncompressedBundle).

#include <memory>
#include <string>
#include <vector>

#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

class AssetBundle;

// A bundle file waiting to be written once the data folder is: its serialized file and bundle object.
struct PendingBundle
{
    std::string fileName;
    std::unique_ptr<SerializedFileBuilder> file;
    AssetBundle* bundle = nullptr;
};

// Makes the bundle `fileName` (a path inside the data folder) of the description, whose relative file
// names are read from `descriptionFolder`: the bundle object goes to `made`, the description's objects
// to `assets` and `sceneObjects` as SceneWriteTarget takes them. False, with the reason, when an object
// cannot be made or added.
bool MakeBundle(const std::string& fileName, const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets,
                const std::string& descriptionFolder, std::vector<Object*>& made, std::vector<Object*>& assetObjects,
                std::vector<Object*>& sceneObjects, PendingBundle& out, std::string& error);

// Writes the bundle into the data folder `folder`, making the folders its name holds; false with
// "<file name>: <reason>" when it cannot.
bool WriteBundleFile(PendingBundle& bundle, const std::string& folder, const SerializedFileWriteOptions& options, std::string& error);
