# Cameras and culling: the camera component and its utilities, the render manager, the
# renderer core seen by culling, the scene registry and its culling, one-frame renderers, LOD groups and
# their manager; the occlusion kit stands below.
nerin_add_library(nerin_camera
  DIRS Runtime/Camera
  MODULE kCameraModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_occlusionkit nerin_shaders nerin_scripting nerin_textures nerin_gfxdevice nerin_objects nerin_serialize nerin_interfaces nerin_core)
