# The platform layer's parts that serve the object model and the player (PlatformDependent/Linux/
# PlayerPlatform): the screen managers with the display services of SDL, the player window, full screen
# and the downscaled blit, and the installation of the platform's service interfaces.
nerin_add_library(nerin_platform_player
  DIRS PlatformDependent/Linux/PlayerPlatform
  MODULE kPlatformPlayerModule kCursorsModule
  DEPS nerin_platform_linux nerin_gfxdevice_gl nerin_shaders nerin_textures nerin_player SDL2::SDL2
  PUBLIC_DEPS nerin_gfxdevice nerin_modules nerin_interfaces nerin_core)
