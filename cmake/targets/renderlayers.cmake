# Screen-space GUI: the GUI layer and its element registry, GUI text, GUI texture and the
# textured screen quads the cursor and the immediate-mode GUI draw with.
nerin_add_library(nerin_renderlayers
  DIRS Runtime/Camera/RenderLayers
  MODULE kRenderLayersModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_camera nerin_text nerin_shaders nerin_tintcraft nerin_textures nerin_gfxdevice nerin_objects nerin_serialize nerin_modules
              nerin_interfaces nerin_core)
