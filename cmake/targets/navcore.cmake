# The navigation core (External/Navigation): the tile-set format with its validation and byte-order
# conversion, the tiled mesh with its links and off-mesh state, the queries, the shared geometry and
# allocation, and the crowd's parts (External/Navigation/Crowd), all under kMemNavigation.
nerin_add_library(nerin_navcore
  DIRS External/Navigation External/Navigation/Crowd
  PUBLIC_DEPS nerin_core)
