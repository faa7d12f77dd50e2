# The occlusion kit (Runtime/OcclusionKit): the interface the scene and culling call, and the player's
# kit behind it: the cell visibility block (its validation), the camera query with its visibility region,
# and the baker the data-folder writer runs. It depends on the core alone.
nerin_add_library(nerin_occlusionkit
  DIRS Runtime/OcclusionKit
  PUBLIC_DEPS nerin_core)
