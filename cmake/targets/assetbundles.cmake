# Asset bundles: the AssetBundle object, mounting bundles from files, memory and web streams, loading
# from them, the background reading of an asset's dependencies, and the unused-asset collection with
# its walk of what managed code reaches.
nerin_add_library(nerin_assetbundles
  DIRS Runtime/AssetBundles
  MODULE kAssetBundlesModule
  DEPS nerin_commonwebplugin nerin_scripting nerin_modules
  PUBLIC_DEPS nerin_player nerin_objects nerin_persistentmanager nerin_core)
