# Animation as far as it is built: keyframe curves and their utilities, the AnimationClip asset with
# its packed rotation curves and the muscle clip of the animation core library, and the curve binder
# (whose targets include renderer materials and skinned renderers' blend shapes).
nerin_add_library(nerin_animation
  DIRS Runtime/Animation
  MODULE kAnimationModule
  DEPS nerin_deformation
  PUBLIC_DEPS nerin_gaitrix nerin_tintcraft nerin_mesh nerin_objects nerin_serialize nerin_core)
