#pragma once
// Reading the objects one asset of a bundle depends on (its preload run), in the background through the
// preload manager or at once. The asset is the bundle's main asset for an empty path, else the first
// entry of the path (any case). Main thread.

#include <string>

class AssetBundle;
class PreloadLevelOperation;

// When the asset is not loaded and has a run, queues the reading of its run (an operation of mode
// kLoadAssetBundle); otherwise an operation already done. The caller holds the returned reference.
PreloadLevelOperation* PreloadBundleAsset(AssetBundle& bundle, const std::string& assetPath);
// Reads the same run on the calling thread.
void PreloadBundleAssetSync(AssetBundle& bundle, const std::string& assetPath);
