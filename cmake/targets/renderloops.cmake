# Render loops: the render loop driver, the forward, vertex-lit and replacement-shader
# loops with their per-object helpers, the skybox, the render settings and the graphics settings. It sits
# above the lights and renderers; cameras reach it through ICameraRenderLoops (Runtime/Camera).
nerin_add_library(nerin_renderloops
  DIRS Runtime/Camera/RenderLoops
  MODULE kRenderLoopsModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_lights nerin_camera nerin_shaders nerin_textures nerin_gfxdevice nerin_tintcraft nerin_objects nerin_serialize
              nerin_modules nerin_interfaces nerin_core)
