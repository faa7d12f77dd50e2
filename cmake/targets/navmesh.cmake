# The navigation components (Runtime/NavMesh): the navigation layers, the navigation mesh asset that
# builds the run-time mesh of the navigation kit from its stored tile set and answers the script
# queries, the level's settings that hand it to the navigation manager, the manager with its crowd and
# height source, and the agent, obstacle and off-mesh link components. Their script bindings are in the
# script bindings' library (Runtime/ExportGenerated).
nerin_add_library(nerin_navmesh
  DIRS Runtime/NavMesh
  MODULE kNavigationModule
  DEPS nerin_interfaces nerin_player nerin_filters
  PUBLIC_DEPS nerin_navigationkit nerin_objects nerin_modules nerin_core)

