# Shadows: shadow maps of spot, point and directional lights, directional cascades and the
# screen-space blur of soft shadows, offered to the render loops as the IShadowMaps service.
nerin_add_library(nerin_shadows
  DIRS Runtime/Camera/Shadows
  MODULE kShadowsModule
  DEPS nerin_player nerin_scripting
  PUBLIC_DEPS nerin_lights nerin_camera nerin_shaders nerin_textures nerin_gfxdevice nerin_objects nerin_interfaces nerin_modules nerin_core)
