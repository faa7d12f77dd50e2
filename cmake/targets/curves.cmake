# Keyframed curves (Runtime/Curves): the float, vector and quaternion curves with their evaluation caches
# and stored form, and the free functions over them (slopes, key edits, rotation continuity, conversions
# between Euler, quaternion and component curves, cutting and scaling). A value type below every
# library that keeps a curve: animation, audio and particles.
nerin_add_library(nerin_curves
  DIRS Runtime/Curves
  PUBLIC_DEPS nerin_serialize nerin_core)
