# Subsystem 8, texture assets: the texture base, sampling settings, 2D textures, cube maps and the
# built-in generated textures. The texture environments that point at a texture are the shader
# library's TexEnvLink.
nerin_add_library(nerin_textures
  DIRS Runtime/Graphics
  NO_UNITY Runtime/Graphics/CubemapTexture.cpp
  PUBLIC_DEPS nerin_tintcraft nerin_images nerin_gfxdevice nerin_objects nerin_transfer nerin_core)
