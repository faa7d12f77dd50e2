# Animation: the AnimationClip asset with its packed rotation curves (the curves themselves are
# Runtime/Curves) and the muscle clip of the animation core library, the curve binder (whose targets
# include renderer materials and skinned renderers' blend shapes), and the legacy Animation component with
# its states, blending, culling, manager and events (which call script methods).
nerin_add_library(nerin_animation
  DIRS Runtime/Animation
  MODULE kAnimationModule
  DEPS nerin_deformation nerin_player
  PUBLIC_DEPS nerin_curves nerin_gaitrix nerin_tintcraft nerin_mesh nerin_camera nerin_filters nerin_scripting nerin_objects nerin_persistentmanager nerin_core)
