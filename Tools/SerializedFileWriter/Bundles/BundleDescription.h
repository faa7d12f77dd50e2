#pragma once
// Asset bundle files written from scene descriptions (--bundle, --level-bundle).
//
// An asset bundle (--bundle) is one serialized file "CAB-<the bundle file's last path component>" holding
// the bundle object (local ID 1), then the description's assets, game objects and script behaviours
// (with script assets of its own, which the game's assemblies resolve when the bundle is mounted). Its
// table of contents lists every root game object, then every named asset, under two keys, both in lower
// case: "assets/<name>" and "<name>", so that AssetBundle.Load finds "Crate" by its name as by its key (and
// LoadAll lists it once for each); each entry's preload run is all the bundle's objects, and the first root
// is the main asset.
//
// A level bundle (--level-bundle) holds the description as a streamed level: the file
// "BuildPlayer-<level>.sharedAssets" with the bundle object, then "BuildPlayer-<level>" with everything the
// description makes, where <level> is the description file's name without its extension. Once the game
// has mounted the bundle, Application.LoadLevel("<level>") loads it.
//
// Bundles are uncompressed ("NerinRaw", which AssetBundle.CreateFromFile mounts) unless they are compressed
// (--compress-bundles: "NerinWeb", LZMA, which downloads and AssetBundle.CreateFromMemory mount).

#include <memory>
#include <string>
#include <vector>

#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

class AssetBundle;

// A bundle file waiting to be written once the data folder is: its serialized files, in the container's
// order, and its bundle object.
struct PendingBundle
{
    std::string fileName;
    // The bundle's files, of a folder of their own, so that references between them resolve.
    std::unique_ptr<DataFolderBuilder> folder;
    std::vector<SerializedFileBuilder*> files;
    AssetBundle* bundle = nullptr;
};

// Makes the bundle `fileName` (a path inside the data folder) of the description, whose relative file
// names are read from `descriptionFolder`: the bundle object goes to `made`, the description's objects
// to `assets` and `sceneObjects` as SceneWriteTarget takes them, its scripts through `addScript` (whose
// script assets belong to the bundle's first file, out.files[0], made before the first script). The
// bundle's behaviours' script assets lead its preload run, so that they are loaded before the behaviours.
// False, with the reason, when an object cannot be made or added.
bool MakeBundle(const std::string& fileName, const std::vector<SceneObjectDescription>& scene, const SceneAssetsDescription& assets,
                const std::string& descriptionFolder, std::vector<Object*>& made, std::vector<Object*>& assetObjects,
                std::vector<Object*>& sceneObjects, PendingBundle& out, std::string& error, const SceneScriptAdder& addScript = SceneScriptAdder());
// The same for a level bundle of the level `levelName`.
bool MakeLevelBundle(const std::string& fileName, const std::string& levelName, const std::vector<SceneObjectDescription>& scene,
                     const SceneAssetsDescription& assets, const std::string& descriptionFolder, std::vector<Object*>& made,
                     std::vector<Object*>& assetObjects, std::vector<Object*>& sceneObjects, PendingBundle& out, std::string& error,
                     const SceneScriptAdder& addScript = SceneScriptAdder());

// Writes the bundle into the data folder `folder`, making the folders its name holds, compressed or not;
// false with "<file name>: <reason>" when it cannot.
bool WriteBundleFile(PendingBundle& bundle, const std::string& folder, const SerializedFileWriteOptions& options, bool compressed,
                     std::string& error);
