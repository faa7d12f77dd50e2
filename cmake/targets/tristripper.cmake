# The strip builder (External/Tristripper): triangle lists into strips, for the mesh library.
nerin_add_library(nerin_tristripper
  DIRS External/Tristripper
  PUBLIC_DEPS nerin_core)
