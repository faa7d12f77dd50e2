# Meshes: the strip builder (External/Tristripper), and the mesh library
# (Runtime/Mesh): vertex data, the Mesh asset with its index buffer and submeshes, its stored
# and packed forms, the strip conversions, the vertex-cache optimizer and the mesh utilities.
nerin_add_library(nerin_tristripper
  DIRS External/Tristripper
  PUBLIC_DEPS nerin_core)

nerin_add_library(nerin_mesh
  DIRS Runtime/Mesh
  MODULE kMeshModule
  PUBLIC_DEPS nerin_tristripper nerin_physics_kit nerin_gfxdevice nerin_objects nerin_serialize nerin_core)
