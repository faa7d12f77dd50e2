# Lights: the light component and the light manager, shadow culling, the light probes
# asset, the lightmap settings manager and the light probe group.
nerin_add_library(nerin_lights
  DIRS Runtime/Camera/Lighting
  MODULE kLightsModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_camera nerin_textures nerin_gfxdevice nerin_objects nerin_serialize nerin_core)
