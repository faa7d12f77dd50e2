# Animation as far as it is built: the keyframe curve and the packed rotation curves of clips.
nerin_add_library(nerin_animation
  DIRS Runtime/Animation
  PUBLIC_DEPS nerin_mesh nerin_core)
