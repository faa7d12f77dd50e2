# The platform layer's parts that serve the object model and the player: the screen manager and the
# installation of the platform's service interfaces.
nerin_add_library(nerin_platform_player
  SOURCES Runtime/Graphics/ScreenManager.cpp PlatformDependent/Linux/PlatformInterfaces.cpp
  DEPS nerin_gfxdevice
  PUBLIC_DEPS nerin_objects nerin_core)
