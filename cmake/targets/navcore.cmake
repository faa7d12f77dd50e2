# The navigation core (External/Navigation): the tile-set format with its validation and byte-order
# conversion, the tiled mesh with its links and off-mesh state, and the shared geometry and allocation,
# all under kMemNavigation.
nerin_add_library(nerin_navcore
  DIRS External/Navigation
  PUBLIC_DEPS nerin_core)
