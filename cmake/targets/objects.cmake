# The object model (objects, game objects, components, transforms, behaviours, managers,
# messages, cloning, the awake-from-load queue) and the constant strings.
nerin_add_library(nerin_objects
  DIRS Runtime/BaseClasses Runtime/GameCode Runtime/Containers
  PUBLIC_DEPS nerin_serialize nerin_interfaces nerin_modules nerin_core)
