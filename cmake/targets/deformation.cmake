# Skinning (Runtime/Filters/Deformation): the skinning records and the CPU skinning loops,
# blend shapes, the SkinnedMeshRenderer with its per-frame skinning, drawing and baking.
nerin_add_library(nerin_deformation
  DIRS Runtime/Filters/Deformation
  MODULE kDeformationModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_filters nerin_mesh nerin_shaders nerin_gfxdevice nerin_objects nerin_modules nerin_core)
