# Text: UTF-16 strings, rich-text formatting, the font asset and its glyph tables, the
# cached text layout into meshes, the text utilities of the GUI and the 3D text mesh component; the
# dynamic fonts: system font discovery, FreeType faces and glyph rendering, and the glyph cache that
# packs rendered glyphs into each font's texture. FreeType stays private to this library.
nerin_add_library(nerin_text
  DIRS Runtime/Text
  MODULE kTextModule
  DEPS nerin_player Freetype::Freetype
  PUBLIC_DEPS nerin_interfaces nerin_scripting nerin_mesh nerin_shaders nerin_textures nerin_objects nerin_serialize nerin_gfxdevice nerin_modules nerin_core)
