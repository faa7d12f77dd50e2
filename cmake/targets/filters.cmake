# Renderers: the Renderer base component and the game-object bounds (Runtime/Filters),
# MeshFilter, MeshRenderer with static and dynamic batching and primitive creation, the line builder with
# the line and trail renderers (Runtime/Filters/Misc),
# and the draw utilities; the line and trail renderers have a module record of their own.
nerin_add_library(nerin_filters
  DIRS Runtime/Filters Runtime/Filters/Misc
  MODULE kRenderersModule kLineRenderersModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_camera nerin_interfaces nerin_mesh nerin_shaders nerin_gfxdevice nerin_objects nerin_modules nerin_core)
