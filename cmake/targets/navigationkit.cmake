# The navigation kit (Runtime/NavigationKit): the tile-set format with its validation and byte-order
# conversion, the tiled mesh with its links and off-mesh state, the queries, the shared geometry and
# allocation, and the crowd's parts (Runtime/NavigationKit/Crowd), all under kMemNavigation.
nerin_add_library(nerin_navigationkit
  DIRS Runtime/NavigationKit Runtime/NavigationKit/Crowd
  PUBLIC_DEPS nerin_core)
