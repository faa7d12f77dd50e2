# The animation core library (namespace gaitrix): four-wide transform math, allocators and
# position-independent constant blobs, name IDs, value arrays, skeletons and poses, the humanoid body
# model with human poses, retargeting and inverse kinematics, clip data and sampling, muscle clips and their evaluation, blend trees, state machines, controller and avatar data, layer poses and the avatar passes. Pure functions over constants and caller-owned instance data; no engine objects.
nerin_add_library(nerin_gaitrix
  DIRS Runtime/gaitrix/generic Runtime/gaitrix/skeleton Runtime/gaitrix/human Runtime/gaitrix/animation Runtime/gaitrix/statemachine
  PUBLIC_DEPS nerin_serialize nerin_core)
