# Subsystem 4 (start-up, the player loop, level loading) and the loading side of subsystem 13
# (asynchronous operations, the preload manager, level preloading, the resources table and the built-in
# resources). Runtime/Misc is shared, so only these files are taken from it.
nerin_add_library(nerin_startup
  GLOBS Runtime/Misc/AsyncOperation*.cpp Runtime/Misc/PreloadManager*.cpp Runtime/Misc/PreloadLevelOperation*.cpp
        Runtime/Misc/PreloadData*.cpp Runtime/Misc/SaveAndLoadHelper*.cpp Runtime/Misc/PlayerLoop*.cpp
        Runtime/Misc/Player.cpp Runtime/Misc/ResourceManager*.cpp Runtime/Misc/BuiltinResourceManager*.cpp
  PUBLIC_DEPS nerin_player nerin_gfxdevice nerin_objects nerin_serialize nerin_core)
