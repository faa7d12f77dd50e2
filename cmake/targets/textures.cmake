# Texture assets: the texture base, sampling settings, 2D textures with their pixel
# operations, cube maps, volume textures, render textures and their temporary pool, and the built-in
# generated textures. The texture environments that point at a texture are the shader library's
# TexEnvLink; the current camera and window rectangle come through the render manager's interface.
nerin_add_library(nerin_textures
  DIRS Runtime/Textures
  MODULE kTexturesModule
  COMPILE_ALONE Runtime/Textures/CubemapTexture.cpp
  DEPS nerin_interfaces
  PUBLIC_DEPS nerin_tintcraft nerin_images nerin_gfxdevice nerin_objects nerin_serialize nerin_core)
