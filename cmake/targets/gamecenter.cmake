# Game Center: the native half of the scripts' Game Center classes over a back-end
# interface, with the back end of a system without the service, and the per-frame callback step.
nerin_add_library(nerin_gamecenter
  DIRS Runtime/GameCenter
  MODULE kGameCenterModule
  DEPS nerin_interfaces nerin_modules
  PUBLIC_DEPS nerin_textures nerin_core)
