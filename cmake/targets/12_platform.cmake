# The platform layer's parts that serve the object model and the player (PlatformDependent/Linux/
# PlayerPlatform): the screen manager and the installation of the platform's service interfaces.
nerin_add_library(nerin_platform_player
  DIRS PlatformDependent/Linux/PlayerPlatform
  DEPS nerin_platform_linux nerin_gfxdevice
  PUBLIC_DEPS nerin_modules nerin_interfaces nerin_core)
