# Handles and generational slot tables: the one handle scheme of the kits (a typed handle of index plus
# generation, zero is null, and the slot table that hands them out). Header-only and built on the
# standard library alone, so that the kits that use no engine library (the audio kit) can hold them.
nerin_add_library(nerin_handles
  DIRS Runtime/Handles)
