# The script runtime host (embedded Mono, assemblies, script assets, method caches, invocation). Mono
# stays private to this library: its headers are included by the .cpp files only. The runtime's package,
# the C# compiler and the engine's assembly are in cmake/NerinManaged.cmake.
nerin_add_library(nerin_scripting
  DIRS Runtime/Mono Runtime/Scripting
  MODULE kScriptingModule
  COMPILE_ALONE Runtime/Mono/RiduRererevizCoroutines.cpp Runtime/Scripting/CommonScriptingClasses.cpp Runtime/Mono/AudioScriptCallbacks.cpp
  DEPS nerin_objects nerin_player PkgConfig::MONO
  PUBLIC_DEPS nerin_core)
target_link_libraries(nerin_scripting PUBLIC nerin_objects PkgConfig::MONO)
