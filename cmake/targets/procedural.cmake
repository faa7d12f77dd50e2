# Procedural materials (Runtime/Procedural): packages, procedural materials with their
# typed inputs and presets, their output textures with baked pixels, and the procedural system (its generator
# thread and queues) that links and renders them with our procedural kit and keeps generated outputs in the
# download cache.
nerin_add_library(nerin_procedural
  DIRS Runtime/Procedural
  MODULE kProceduralMaterialsModule
  DEPS nerin_images nerin_player nerin_proceduralkit nerin_caching
  PUBLIC_DEPS nerin_shaders nerin_textures nerin_modules nerin_objects nerin_serialize nerin_core)
