# The Linux input layer (PlatformDependent/Linux/Input): keyboard, mouse, text input and joysticks from
# SDL's events into the input manager and the GUI's event queue, the key maps, and the device services
# of a desktop.
nerin_add_library(nerin_platform_input
  DIRS PlatformDependent/Linux/Input
  MODULE kPlatformInputModule
  DEPS nerin_platform_player SDL2::SDL2
  PUBLIC_DEPS nerin_input nerin_interfaces nerin_modules nerin_core)
