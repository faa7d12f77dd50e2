# Generational slot tables: the one handle scheme of the kits (index plus generation, zero is null).
# Header-only and built on the standard library alone, so that the kits that use no engine library (the
# audio kit) can hold one; the core re-exports it.
nerin_add_library(nerin_handles
  DIRS Runtime/Handles)
