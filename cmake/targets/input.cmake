# Input: the input-event record, the input manager with its axes
# and key names, touch-phase emulation and the declarations of the handheld device services, which each
# platform implements.
nerin_add_library(nerin_input
  DIRS Runtime/Input
  MODULE kInputModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_objects nerin_serialize nerin_interfaces nerin_modules nerin_core)
