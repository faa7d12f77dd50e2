# The game's native plug-ins, the libraries that scripts call, with their device and render
# events; above the script runtime, whose native-library lookup it serves.
nerin_add_library(nerin_plugins
  DIRS Runtime/Plugins
  MODULE kNativePluginsModule
  DEPS nerin_scripting nerin_platform_linux
  PUBLIC_DEPS nerin_gfxdevice nerin_modules ${CMAKE_DL_LIBS})
