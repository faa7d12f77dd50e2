#pragma once
// The asset bundle module record: the AssetBundle class, and the unused-asset collection, which answers
// the GarbageCollectSharedAssets event of level loading and of the preload manager.

struct EngineModule;
extern const EngineModule kAssetBundlesModule;
