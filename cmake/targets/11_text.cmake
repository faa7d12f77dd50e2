# Subsystem 11, text: UTF-16 strings, rich-text formatting, the font asset and its glyph tables, the
# cached text layout into meshes, the text utilities of the GUI and the 3D text mesh component.
nerin_add_library(nerin_text
  DIRS Runtime/Text
  DEPS nerin_player
  PUBLIC_DEPS nerin_interfaces nerin_scripting nerin_mesh nerin_shaders nerin_textures nerin_objects nerin_serialize nerin_transfer nerin_gfxdevice nerin_modules nerin_core)
