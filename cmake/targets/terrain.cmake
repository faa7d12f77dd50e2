# Terrain (Runtime/Terrain): terrain data with its stored splat, detail and
# tree records, the heightmap with its level-of-detail errors and bounds and the terrain height service;
# the ground's drawing: patch meshes and their shared strips, the quad-tree renderer, the
# splat maps with the base map and the splat materials; grass: the detail prototypes with their atlas and
# the detail renderer; the trees' drawing: render records, the tree renderer with its imposters,
# billboard batches and shadow casters, and the Tree component.
nerin_add_library(nerin_terrain
  DIRS Runtime/Terrain
  MODULE kTerrainModule
  DEPS nerin_wind nerin_dynamics nerin_renderloops nerin_lights nerin_textures nerin_player nerin_filters nerin_camera nerin_mesh nerin_shaders
  PUBLIC_DEPS nerin_objects nerin_modules nerin_core)
# Every load of a terrain data computes its base map pixel by pixel: optimised in every configuration, so
# that sanitizer builds load terrains in reasonable time too.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Terrain/SplatDatabase.cpp TARGET_DIRECTORY nerin_terrain PROPERTIES COMPILE_OPTIONS "-O2" SKIP_PRECOMPILE_HEADERS ON)
