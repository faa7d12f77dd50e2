# Subsystem 3, first half: transfer visitors, cached reading and writing, type trees, safe reading,
# remapping and blobs.
nerin_add_library(nerin_serialize
  RECURSE_DIRS Runtime/Serialize
  DEPS nerin_objects
  PUBLIC_DEPS nerin_core)
