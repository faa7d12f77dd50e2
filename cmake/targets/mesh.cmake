# Meshes (Runtime/Mesh): vertex data, the Mesh asset with its index buffer and submeshes, its stored
# and packed forms, the strip conversions (over the strip builder), the vertex-cache optimizer and the
# mesh utilities.
nerin_add_library(nerin_mesh
  DIRS Runtime/Mesh
  MODULE kMeshModule
  PUBLIC_DEPS nerin_tristripper nerin_physicskit nerin_gfxdevice nerin_objects nerin_persistentmanager nerin_core)
