# The navigation components (Runtime/NavMesh): the navigation layers, the navigation mesh asset that
# builds the run-time mesh of the navigation core from its stored tile set and answers the script
# queries, the level's settings that hand it to the navigation manager (INavMeshManager), the manager
# with its crowd and height source, and the agent, obstacle and off-mesh link components. It is built on the script bindings
# so that its module row comes after theirs: its script bindings register after the engine's.
nerin_add_library(nerin_navigation
  DIRS Runtime/NavMesh
  MODULE kNavigationModule
  DEPS nerin_bindings nerin_interfaces nerin_player nerin_renderers
  PUBLIC_DEPS nerin_navcore nerin_objects nerin_serialize nerin_modules nerin_core)
