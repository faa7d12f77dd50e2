# The player: build and quality settings, the time manager, start-up, the player loop and level loading;
# and the loading side of it (asynchronous operations, the preload manager, level preloading, the
# resources table and the built-in resources).
nerin_add_library(nerin_player
  DIRS Runtime/Player
  MODULE kPlayerModule
  DEPS nerin_textures
  PUBLIC_DEPS nerin_gfxdevice nerin_objects nerin_persistentmanager nerin_modules nerin_interfaces nerin_platform_linux nerin_core)
