# Subsystem 3: transfer visitors, cached reading and writing, type trees, safe reading, remapping and
# blobs; serialized files, the file cache, the persistent manager, threaded loading and the awake queue.
nerin_add_library(nerin_serialize
  RECURSE_DIRS Runtime/Serialize
  DEPS nerin_objects
  PUBLIC_DEPS nerin_core)
