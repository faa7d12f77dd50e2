# The immediate-mode GUI: the GUI manager and its event dispatch, the GUI state with control
# IDs and keyboard focus, the clip stack and GUI matrix, styles (measuring and drawing through the clip
# texture), windows, content and the native button, toggle and label.
nerin_add_library(nerin_imgui
  DIRS Runtime/IMGUI
  MODULE kIMGUIModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_renderlayers nerin_camera nerin_input nerin_text nerin_scripting nerin_shaders nerin_tintcraft nerin_textures nerin_gfxdevice
              nerin_objects nerin_modules nerin_interfaces nerin_core)
