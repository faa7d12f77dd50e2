# The physics components (Runtime/Dynamics): the physics manager with its process-wide kit and scenes,
# rigid bodies, colliders, physic materials and the memory stream of cooked meshes, over the physics kit.
# Colliders size themselves from the renderers' bounds and turn contacts into scripts' Collision objects;
# interactive cloth and skinned cloth (fed by the skinned mesh renderers) ride the kit's soft bodies.
nerin_add_library(nerin_dynamics
  DIRS Runtime/Dynamics
  MODULE kDynamicsModule
  DEPS nerin_filters nerin_deformation nerin_scripting nerin_player nerin_interfaces
  PUBLIC_DEPS nerin_physicskit nerin_objects nerin_modules nerin_core)
