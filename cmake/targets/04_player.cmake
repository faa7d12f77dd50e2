# Subsystem 4, settings and time: the player, build and quality settings, the time manager, engine
# modules and the dynamic-library cache. Runtime/Misc and Runtime/Input are shared with other
# subsystems, so only these files are taken from them.
nerin_add_library(nerin_player
  DIRS Runtime/Modules
  GLOBS Runtime/Input/TimeManager*.cpp Runtime/Misc/PlayerSettings*.cpp Runtime/Misc/BuildSettings*.cpp
        Runtime/Misc/QualitySettings*.cpp
  DEPS nerin_textures nerin_gfxdevice
  PUBLIC_DEPS nerin_objects nerin_serialize nerin_core ${CMAKE_DL_LIBS})
